// Archives and CD images through libarchive: ISO 9660 (with Joliet and Rock
// Ridge), ZIP, 7-Zip, cabinet, tar and its compressed forms.
//
// The archive's headers are read once, when the volume is opened, into an index
// of directories; members are named by their position in the archive. Data is
// read on demand through a few readers that move forward through the archive:
// a member is read by the reader nearest before it, which skips ahead; when
// every reader has passed it, the least recently used one starts again. An
// open file takes the first kHeld bytes of its member when it is opened and serves reads inside them from memory; a read past them
// goes on from where the reader stands in that member, and one behind it reads
// the member again from its start. So a member is decompressed once per open
// unless a read goes back behind what is held, and an open file never holds
// more than kHeld bytes whatever size its member declares.
//
// Not shown: members whose path is absolute or climbs with "..", links,
// devices, and a second member of a path already taken (the first one stays).
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include "kernel/volume.h"

namespace winplat::kernel {

namespace {

// libarchive is loaded with dlopen the first time an archive drive is used,
// so that programs without one do not load it and what it pulls in (libxml2
// and ICU among them).
struct LibArchive {
    decltype(&::archive_read_free) read_free = nullptr;
    decltype(&::archive_read_next_header) read_next_header = nullptr;
    decltype(&::archive_read_data) read_data = nullptr;
    decltype(&::archive_entry_size_is_set) entry_size_is_set = nullptr;
    decltype(&::archive_entry_size) entry_size = nullptr;
    decltype(&::archive_entry_mtime) entry_mtime = nullptr;
    decltype(&::archive_read_support_format_iso9660) read_support_format_iso9660 = nullptr;
    decltype(&::archive_read_support_format_zip) read_support_format_zip = nullptr;
    decltype(&::archive_read_support_format_7zip) read_support_format_7zip = nullptr;
    decltype(&::archive_read_support_format_cab) read_support_format_cab = nullptr;
    decltype(&::archive_read_support_format_tar) read_support_format_tar = nullptr;
    decltype(&::archive_format) format = nullptr;
    decltype(&::archive_read_support_filter_all) read_support_filter_all = nullptr;
    decltype(&::archive_read_open_filename) read_open_filename = nullptr;
    decltype(&::archive_read_new) read_new = nullptr;
    decltype(&::archive_error_string) error_string = nullptr;
    decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8 = nullptr;
    decltype(&::archive_entry_pathname) entry_pathname = nullptr;
    decltype(&::archive_entry_is_encrypted) entry_is_encrypted = nullptr;
    decltype(&::archive_entry_filetype) entry_filetype = nullptr;
};

// The library's functions; nullptr, and the reason in *error, when it cannot be loaded.
const LibArchive* load_libarchive(std::string* error)
{
    static LibArchive table;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void* handle = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = std::string("libarchive cannot be loaded: ") + (why ? why : "libarchive.so.13");
        } else {
            LibArchive t;
            bool ok = true;
            auto take = [&](auto& field, const char* name) {
                field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(dlsym(handle, name));
                if (!field)
                    failure = std::string("libarchive lacks ") + name;
                return field != nullptr;
            };
            ok = ok && take(t.read_free, "archive_read_free");
            ok = ok && take(t.read_next_header, "archive_read_next_header");
            ok = ok && take(t.read_data, "archive_read_data");
            ok = ok && take(t.entry_size_is_set, "archive_entry_size_is_set");
            ok = ok && take(t.entry_size, "archive_entry_size");
            ok = ok && take(t.entry_mtime, "archive_entry_mtime");
            ok = ok && take(t.read_support_format_iso9660, "archive_read_support_format_iso9660");
            ok = ok && take(t.read_support_format_zip, "archive_read_support_format_zip");
            ok = ok && take(t.read_support_format_7zip, "archive_read_support_format_7zip");
            ok = ok && take(t.read_support_format_cab, "archive_read_support_format_cab");
            ok = ok && take(t.read_support_format_tar, "archive_read_support_format_tar");
            ok = ok && take(t.format, "archive_format");
            ok = ok && take(t.read_support_filter_all, "archive_read_support_filter_all");
            ok = ok && take(t.read_open_filename, "archive_read_open_filename");
            ok = ok && take(t.read_new, "archive_read_new");
            ok = ok && take(t.error_string, "archive_error_string");
            ok = ok && take(t.entry_pathname_utf8, "archive_entry_pathname_utf8");
            ok = ok && take(t.entry_pathname, "archive_entry_pathname");
            ok = ok && take(t.entry_is_encrypted, "archive_entry_is_encrypted");
            ok = ok && take(t.entry_filetype, "archive_entry_filetype");
            if (ok)
                table = t;
            else
                dlclose(handle);
        }
    }
    if (!failure.empty()) {
        *error = failure;
        return nullptr;
    }
    return &table;
}

// The loaded library; only called once load_libarchive succeeded.
const LibArchive& la()
{
    std::string ignored;
    return *load_libarchive(&ignored);
}

constexpr size_t kHeld = 1 << 20;
constexpr size_t kBlock = 64 * 1024;
// Readers kept open at once: a scan that goes through the archive in order
// while it looks up modules elsewhere in it keeps one for each.
constexpr size_t kCursors = 4;

struct Member {
    size_t ordinal = 0;  // position among the archive's headers
    uint64_t size = 0;
    bool encrypted = false;
};

// Splits a member path into its names; false for an absolute path or "..".
bool split_member_path(const char* path, std::vector<std::string>* names)
{
    names->clear();
    if (!path || !*path || path[0] == '/' || path[0] == '\\')
        return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty() || name == ".")
            continue;
        if (name == ".." || name.find('\\') != std::string_view::npos)
            return false;
        names->emplace_back(name);
    }
    return !names->empty();
}

std::string join(const std::vector<std::string>& names, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += '/';
        out += names[i];
    }
    return out;
}

std::string damaged(struct archive* a)
{
    const char* why = la().error_string(a);
    return std::string("damaged archive: ") + (why ? why : "unreadable header");
}

// Why a file that no enabled reader takes is refused.
constexpr const char* kNotAnImage = "no disk image or archive of a kind read here";

// A reader at the start of the archive; nullptr and the reason in *error.
// Only the formats a drive is read from are enabled: libarchive's others
// take any file (its mtree reader a text file, its empty-file reader an empty one).
struct archive* open_reader(const std::string& path, ArchiveFormat format, std::string* error)
{
    struct archive* a = la().read_new();
    if (!a) {
        *error = "not enough memory";
        return nullptr;
    }
    la().read_support_filter_all(a);
    la().read_support_format_iso9660(a);
    if (format == ArchiveFormat::kAny) {
        la().read_support_format_zip(a);
        la().read_support_format_7zip(a);
        la().read_support_format_cab(a);
        la().read_support_format_tar(a);
    }
    if (la().read_open_filename(a, path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        const char* why = la().error_string(a);
        // What libarchive says when no reader recognises the file.
        if (why && std::strcmp(why, "Unrecognized archive format") == 0)
            *error = format == ArchiveFormat::kCdImage ? "damaged CD image: unreadable volume descriptors"
                                                       : kNotAnImage;
        else
            *error = damaged(a);
        la().read_free(a);
        return nullptr;
    }
    return a;
}

class ArchiveVolume final : public Volume, public std::enable_shared_from_this<ArchiveVolume> {
public:
    ArchiveVolume(std::string path, ArchiveFormat format) : path_(std::move(path)), format_(format) { dirs_[""]; }
    ~ArchiveVolume() override
    {
        for (Cursor& c : cursors_)
            close_cursor(&c);
    }

    // Reads every header once; false with the reason when the archive cannot be read.
    bool index(std::string* error)
    {
        struct archive* a = open_reader(path_, format_, error);
        if (!a)
            return false;
        std::vector<std::string> names;
        std::set<std::string> taken;
        for (size_t ordinal = 0;; ++ordinal) {
            struct archive_entry* e = nullptr;
            int rc = la().read_next_header(a, &e);
            if (rc == ARCHIVE_EOF) {
                // The tar reader takes a file that starts with an empty block (zeros)
                // as an archive's end: a blank disk or a CD image cut short.
                if (ordinal == 0 && (la().format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR) {
                    *error = kNotAnImage;
                    la().read_free(a);
                    return false;
                }
                break;
            }
            if (rc < ARCHIVE_WARN) {
                *error = damaged(a);
                la().read_free(a);
                return false;
            }
            const char* path = la().entry_pathname_utf8(e);
            if (!path)
                path = la().entry_pathname(e);
            if (!split_member_path(path, &names)) {
                // An entry for the root itself ("./") is no member to speak of.
                if (path && std::strspn(path, "./") != std::strlen(path))
                    notes_.push_back(std::string("member ") + path +
                                     " is left out: its path is absolute or leads out of the archive");
                continue;
            }
            mode_t type = la().entry_filetype(e);
            bool is_dir = type == AE_IFDIR;
            if (!is_dir && type != AE_IFREG)
                continue;
            // Each directory on the way, made when the member is the first to name it.
            for (size_t depth = 1; depth < names.size() + (is_dir ? 1 : 0); ++depth)
                add_dir(names, depth, la().entry_mtime(e));
            if (is_dir)
                continue;
            std::string full = join(names, names.size());
            if (!taken.insert(full).second || dirs_.count(full)) {
                notes_.push_back("member " + full + " is left out: an earlier member has its path");
                continue;
            }
            VolumeEntry v;
            v.name = names.back();
            v.attrib = 0x21;  // read-only, archive
            v.size = la().entry_size_is_set(e) && la().entry_size(e) > 0
                         ? static_cast<uint64_t>(la().entry_size(e))
                         : 0;
            v.mtime = la().entry_mtime(e);
            dirs_[join(names, names.size() - 1)].push_back(v);
            members_[full] = Member{ordinal, v.size, la().entry_is_encrypted(e) != 0};
        }
        la().read_free(a);
        // A file and a directory of one path: the directory stays.
        for (auto& [dir, entries] : dirs_) {
            std::string prefix = dir.empty() ? "" : dir + "/";
            std::vector<VolumeEntry> kept;
            for (VolumeEntry& v : entries)
                if (v.is_dir || !dirs_.count(prefix + v.name))
                    kept.push_back(std::move(v));
            entries = std::move(kept);
        }
        return true;
    }

    int list(const std::string& dir, std::vector<VolumeEntry>* out) override
    {
        auto it = dirs_.find(dir);
        if (it == dirs_.end())
            return kDosPathNotFound;
        *out = it->second;
        return 0;
    }

    int open(const std::string& path, std::unique_ptr<VolumeFile>* out) override;
    std::vector<std::string> notes() const override { return notes_; }

    // Reads member ordinal's data at offset, at most want bytes, with the
    // reader that stands nearest before it. 0 or 30.
    int read_member(size_t ordinal, uint64_t offset, uint8_t* out, size_t want, size_t* done)
    {
        *done = 0;
        Cursor* c = cursor_for(ordinal, offset);
        if (!c)
            return kDosReadFault;
        c->last_use = ++clock_;
        std::vector<uint8_t> skip;
        while (c->data_pos < offset) {
            skip.resize(kBlock);
            size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, offset - c->data_pos));
            la_ssize_t got = la().read_data(c->reader, skip.data(), n);
            if (got < 0)
                return fail_read(c);
            if (got == 0)
                return 0;
            c->data_pos += static_cast<uint64_t>(got);
        }
        while (*done < want) {
            la_ssize_t got = la().read_data(c->reader, out + *done, want - *done);
            if (got < 0)
                return fail_read(c);
            if (got == 0)
                break;
            *done += static_cast<size_t>(got);
            c->data_pos += static_cast<uint64_t>(got);
        }
        return 0;
    }

private:
    void add_dir(const std::vector<std::string>& names, size_t depth, int64_t mtime)
    {
        std::string full = join(names, depth);
        if (dirs_.count(full))
            return;
        dirs_[full];
        VolumeEntry v;
        v.name = names[depth - 1];
        v.is_dir = true;
        v.mtime = mtime;
        dirs_[join(names, depth - 1)].push_back(v);
    }

    // A reader moving forward through the archive.
    struct Cursor {
        struct archive* reader = nullptr;
        size_t next_ordinal = 0;  // the header it reads next
        uint64_t data_pos = 0;    // its position in the data of member next_ordinal - 1
        uint64_t last_use = 0;
    };

    // A cursor in member ordinal's data at or before offset: one already there,
    // else the one nearest before the member moved forward to it, else the
    // least recently used one started again. nullptr when the archive fails.
    Cursor* cursor_for(size_t ordinal, uint64_t offset)
    {
        Cursor* best = nullptr;
        for (Cursor& c : cursors_) {
            if (c.reader && c.next_ordinal == ordinal + 1 && c.data_pos <= offset)
                return &c;
            if (c.reader && c.next_ordinal <= ordinal && (!best || c.next_ordinal > best->next_ordinal))
                best = &c;
        }
        if (!best) {
            best = &cursors_[0];
            for (Cursor& c : cursors_)
                if (c.last_use < best->last_use)
                    best = &c;
            close_cursor(best);
            std::string error;
            best->reader = open_reader(path_, format_, &error);
            if (!best->reader)
                return nullptr;
        }
        while (best->next_ordinal <= ordinal) {
            struct archive_entry* e = nullptr;
            if (la().read_next_header(best->reader, &e) < ARCHIVE_WARN) {
                close_cursor(best);
                return nullptr;
            }
            ++best->next_ordinal;
        }
        best->data_pos = 0;
        return best;
    }

    int fail_read(Cursor* c)
    {
        close_cursor(c);
        return kDosReadFault;
    }

    static void close_cursor(Cursor* c)
    {
        if (c->reader)
            la().read_free(c->reader);
        *c = Cursor{};
    }

    std::string path_;
    ArchiveFormat format_;
    std::map<std::string, std::vector<VolumeEntry>> dirs_;  // by path, "" the root
    std::map<std::string, Member> members_;                 // files by path
    std::vector<std::string> notes_;                        // members left out, and why
    Cursor cursors_[kCursors];  // started when data is first read
    uint64_t clock_ = 0;        // counts reads, for the least recently used cursor
};

class ArchiveFile final : public VolumeFile {
public:
    ArchiveFile(std::shared_ptr<ArchiveVolume> volume, const Member& m) : volume_(std::move(volume)), member_(m) {}

    // Takes the first bytes of the member. 0 or 30.
    int take_head()
    {
        held_.resize(static_cast<size_t>(std::min<uint64_t>(member_.size, kHeld)));
        size_t got = 0;
        int rc = volume_->read_member(member_.ordinal, 0, held_.data(), held_.size(), &got);
        held_.resize(got);
        return rc;
    }

    uint64_t size() const override { return member_.size; }

    int read_at(uint64_t offset, void* out, size_t want, size_t* done) override
    {
        *done = 0;
        if (offset >= member_.size)
            return 0;
        want = static_cast<size_t>(std::min<uint64_t>(want, member_.size - offset));
        auto* bytes = static_cast<uint8_t*>(out);
        if (offset < held_.size()) {
            size_t n = std::min<size_t>(want, held_.size() - static_cast<size_t>(offset));
            std::memcpy(bytes, held_.data() + offset, n);
            *done = n;
            offset += n;
            if (n == want || held_.size() < kHeld)
                return 0;  // all asked for, or the member ended inside what is held
        }
        size_t more = 0;
        int rc = volume_->read_member(member_.ordinal, offset, bytes + *done, want - *done, &more);
        *done += more;
        return rc;
    }

private:
    std::shared_ptr<ArchiveVolume> volume_;
    Member member_;
    std::vector<uint8_t> held_;
};

int ArchiveVolume::open(const std::string& path, std::unique_ptr<VolumeFile>* out)
{
    auto it = members_.find(path);
    if (it == members_.end())
        return dirs_.count(path) ? kDosAccessDenied : kDosFileNotFound;
    if (it->second.encrypted)
        return kDosAccessDenied;
    auto file = std::make_unique<ArchiveFile>(shared_from_this(), it->second);
    int rc = file->take_head();
    if (rc != 0)
        return rc;
    *out = std::move(file);
    return 0;
}

}  // namespace

std::shared_ptr<Volume> open_archive_volume(const std::string& path, std::string* error, ArchiveFormat format)
{
    if (!load_libarchive(error))
        return nullptr;
    auto volume = std::make_shared<ArchiveVolume>(path, format);
    if (!volume->index(error))
        return nullptr;
    return volume;
}

}  // namespace winplat::kernel
