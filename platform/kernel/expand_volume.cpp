// The expand option of a drive: files compressed for setup programs (SZDD and
// KWAJ, as COMMDLG.DL_) are shown under the name they expand to, with their
// expanded size and contents, through libmspack.
//
// Only names whose extension ends in '_' or '$' are looked into, when their
// directory is listed: their header names the expanded name (SZDD keeps the
// last character that the '_' replaced, KWAJ may keep the whole name) and
// size. A file whose header cannot be read, or whose expanded name is taken in
// its directory, keeps its own name and bytes. Opening an expanded file
// expands it into memory at once, up to kMaxExpanded bytes; a file that
// expands beyond its header's length or that limit, or whose data is damaged,
// gives a read fault.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <mspack.h>

#include "kernel/volume.h"

namespace winplat::kernel {

namespace {

constexpr size_t kMaxExpanded = 32u << 20;

// ---------------------------------------------------------------- libmspack's file system

// libmspack reads the compressed file from a volume file and writes the
// expanded bytes into memory; it names the two "in" and "out".
struct StreamFile {
    VolumeFile* in = nullptr;  // reading, or nullptr when writing
    std::string* out = nullptr;
    size_t limit = 0;
    uint64_t pos = 0;
};

struct StreamSystem {
    mspack_system sys;  // first, so that libmspack's pointer is ours
    VolumeFile* in = nullptr;
    std::string* out = nullptr;
    size_t limit = 0;
};

mspack_file* stream_open(mspack_system* self, const char* name, int mode)
{
    auto* s = reinterpret_cast<StreamSystem*>(self);
    auto* f = new StreamFile;
    if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(name, "in") == 0) {
        f->in = s->in;
    } else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(name, "out") == 0 && s->out) {
        f->out = s->out;
        f->limit = s->limit;
    } else {
        delete f;
        return nullptr;
    }
    return reinterpret_cast<mspack_file*>(f);
}

void stream_close(mspack_file* file) { delete reinterpret_cast<StreamFile*>(file); }

int stream_read(mspack_file* file, void* buffer, int bytes)
{
    auto* f = reinterpret_cast<StreamFile*>(file);
    if (!f->in || bytes < 0)
        return -1;
    size_t done = 0;
    if (f->in->read_at(f->pos, buffer, static_cast<size_t>(bytes), &done) != 0)
        return -1;
    f->pos += done;
    return static_cast<int>(done);
}

int stream_write(mspack_file* file, void* buffer, int bytes)
{
    auto* f = reinterpret_cast<StreamFile*>(file);
    if (!f->out || bytes < 0 || f->out->size() + static_cast<size_t>(bytes) > f->limit)
        return -1;
    f->out->append(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
    return bytes;
}

int stream_seek(mspack_file* file, off_t offset, int mode)
{
    auto* f = reinterpret_cast<StreamFile*>(file);
    if (!f->in)
        return -1;
    int64_t base = mode == MSPACK_SYS_SEEK_CUR ? static_cast<int64_t>(f->pos)
                   : mode == MSPACK_SYS_SEEK_END ? static_cast<int64_t>(f->in->size())
                                                 : 0;
    if (base + offset < 0)
        return -1;
    f->pos = static_cast<uint64_t>(base + offset);
    return 0;
}

off_t stream_tell(mspack_file* file) { return static_cast<off_t>(reinterpret_cast<StreamFile*>(file)->pos); }

void stream_message(mspack_file*, const char*, ...) {}

void* stream_alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }

void stream_free(void* p) { std::free(p); }

void stream_copy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

StreamSystem stream_system(VolumeFile* in, std::string* out, size_t limit)
{
    StreamSystem s;
    s.sys = mspack_system{stream_open,  stream_close, stream_read,  stream_write, stream_seek,
                          stream_tell,  stream_message, stream_alloc, stream_free,  stream_copy, nullptr};
    s.in = in;
    s.out = out;
    s.limit = limit;
    return s;
}

// ---------------------------------------------------------------- headers

enum class Packing { kSzdd, kKwaj };

struct Packed {
    Packing packing = Packing::kSzdd;
    std::string name;  // the expanded name
    uint64_t size = 0;
};

// The compressed file's format, expanded name and size; false when it is none.
bool read_header(VolumeFile* file, const std::string& name, Packed* out)
{
    char magic[8];
    size_t got = 0;
    if (file->read_at(0, magic, sizeof magic, &got) != 0 || got != sizeof magic)
        return false;
    StreamSystem s = stream_system(file, nullptr, 0);
    if (std::memcmp(magic, "SZDD", 4) == 0) {
        msszdd_decompressor* d = mspack_create_szdd_decompressor(&s.sys);
        if (!d)
            return false;
        msszddd_header* h = d->open(d, const_cast<char*>("in"));
        bool ok = h && h->length >= 0;
        if (ok) {
            out->packing = Packing::kSzdd;
            out->size = static_cast<uint64_t>(h->length);
            out->name = name;
            char missing = h->missing_char;
            if (missing && missing != ' ')
                out->name.back() = missing;
            else
                out->name.pop_back();
            if (!out->name.empty() && out->name.back() == '.')
                out->name.pop_back();
            d->close(d, h);
        }
        mspack_destroy_szdd_decompressor(d);
        return ok && !out->name.empty();
    }
    if (std::memcmp(magic, "KWAJ", 4) == 0) {
        mskwaj_decompressor* d = mspack_create_kwaj_decompressor(&s.sys);
        if (!d)
            return false;
        mskwajd_header* h = d->open(d, const_cast<char*>("in"));
        bool ok = h && h->length > 0;  // without its length no listing can give a size
        if (ok) {
            out->packing = Packing::kKwaj;
            out->size = static_cast<uint64_t>(h->length);
            out->name = h->filename && *h->filename ? h->filename : name.substr(0, name.size() - 1);
            while (!out->name.empty() && out->name.back() == '.')
                out->name.pop_back();
            d->close(d, h);
        }
        mspack_destroy_kwaj_decompressor(d);
        return ok && !out->name.empty();
    }
    return false;
}

// Expands a compressed file into out; 0 or 30.
int expand(VolumeFile* file, const Packed& packed, std::string* out)
{
    size_t limit = static_cast<size_t>(std::min<uint64_t>(packed.size, kMaxExpanded));
    if (packed.size > kMaxExpanded)
        return kDosReadFault;
    StreamSystem s = stream_system(file, out, limit);
    int rc = MSPACK_ERR_OPEN;
    if (packed.packing == Packing::kSzdd) {
        if (msszdd_decompressor* d = mspack_create_szdd_decompressor(&s.sys)) {
            if (msszddd_header* h = d->open(d, const_cast<char*>("in"))) {
                rc = d->extract(d, h, const_cast<char*>("out"));
                d->close(d, h);
            }
            mspack_destroy_szdd_decompressor(d);
        }
    } else if (mskwaj_decompressor* d = mspack_create_kwaj_decompressor(&s.sys)) {
        if (mskwajd_header* h = d->open(d, const_cast<char*>("in"))) {
            rc = d->extract(d, h, const_cast<char*>("out"));
            d->close(d, h);
        }
        mspack_destroy_kwaj_decompressor(d);
    }
    return rc == MSPACK_ERR_OK && out->size() == packed.size ? 0 : kDosReadFault;
}

bool packed_name(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot + 1 < name.size() && (name.back() == '_' || name.back() == '$');
}

class MemoryFile final : public VolumeFile {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    int read_at(uint64_t offset, void* out, size_t want, size_t* done) override
    {
        *done = offset < bytes_.size() ? std::min<size_t>(want, bytes_.size() - static_cast<size_t>(offset)) : 0;
        if (*done)
            std::memcpy(out, bytes_.data() + offset, *done);
        return 0;
    }

private:
    std::string bytes_;
};

// Shows the inner volume's packed files expanded. Read-only: what it shows
// under an expanded name is not a file that could be written.
class ExpandVolume final : public Volume {
public:
    explicit ExpandVolume(std::shared_ptr<Volume> inner) : inner_(std::move(inner)) {}

    std::vector<std::string> notes() const override { return inner_->notes(); }

    void begin_lookup() override { inner_->begin_lookup(); }

    int read_directory(const VolumePlace& place, VolumeListing* out) override
    {
        int rc = inner_->read_directory(place, out);
        if (rc != 0)
            return rc;
        std::set<std::string> taken;
        for (const VolumeEntry& e : out->entries)
            taken.insert(upper(e.name));
        std::string prefix = place.path.empty() ? "" : place.path + "/";
        for (VolumeEntry& e : out->entries) {
            if (e.is_dir || !packed_name(e.name))
                continue;
            std::unique_ptr<VolumeFile> file;
            Packed packed;
            std::string path = prefix + e.name;
            if (inner_->open_file(VolumeItem{path, out->state.get(), e.name}, VolumeOpen::kRead, &file) != 0 ||
                !read_header(file.get(), e.name, &packed) || !taken.insert(upper(packed.name)).second)
                continue;
            expanded_[prefix + packed.name] = {e.name, packed};
            e.name = packed.name;
            e.size = packed.size;
        }
        return 0;
    }

    bool current(const VolumeDirectory* state, const VolumePlace& place, bool recheck) override
    {
        return inner_->current(state, place, recheck);
    }
    bool current_until_change(const VolumeDirectory* state) const override
    {
        return inner_->current_until_change(state);
    }
    uint64_t changes() const override { return inner_->changes(); }

    int open_file(const VolumeItem& item, VolumeOpen mode, std::unique_ptr<VolumeFile>* out) override
    {
        if (mode != VolumeOpen::kRead)
            return kDosAccessDenied;
        auto it = expanded_.find(item.path);
        if (it == expanded_.end())
            return inner_->open_file(item, mode, out);
        const std::string& packed_leaf = it->second.first;
        std::string packed_path = item.path.substr(0, item.path.size() - item.leaf.size()) + packed_leaf;
        std::unique_ptr<VolumeFile> packed;
        int rc = inner_->open_file(VolumeItem{packed_path, item.dir, packed_leaf}, VolumeOpen::kRead, &packed);
        if (rc != 0)
            return rc;
        std::string bytes;
        rc = expand(packed.get(), it->second.second, &bytes);
        if (rc != 0)
            return rc;
        *out = std::make_unique<MemoryFile>(std::move(bytes));
        return 0;
    }

    bool holds_unshown(const VolumeItem& item) override { return inner_->holds_unshown(item); }

private:
    static std::string upper(std::string s)
    {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    }

    std::shared_ptr<Volume> inner_;
    // Expanded paths of the listed directories: the compressed file's name in
    // the same directory, and its header.
    std::map<std::string, std::pair<std::string, Packed>> expanded_;
};

}  // namespace

std::shared_ptr<Volume> expanding_volume(std::shared_ptr<Volume> inner)
{
    return std::make_shared<ExpandVolume>(std::move(inner));
}

}  // namespace winplat::kernel
