// DOS paths of the mapped drives and what they name on the host.
//
// A DOS path is taken apart lexically, then walked name by name through the
// directory listings, so every step goes to an entry that the DOS layer shows:
// nothing outside a drive's directory can be reached. Not accepted (error 3):
// more than 127 characters, a control character, a '/', a name that is no
// valid 8.3 name (wildcards only in search patterns), an empty name between
// two backslashes, ".." above the root, and a directory path deeper than the
// 63 characters that DOS keeps as a current directory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>

#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"

namespace winplat::kernel {

namespace {

constexpr size_t kMaxPathInput = 127;

size_t joined_length(const std::vector<std::string>& dirs)
{
    size_t n = 0;
    for (const std::string& d : dirs)
        n += d.size() + 1;
    return n == 0 ? 0 : n - 1;
}

// Applies one name of a directory path; false when it is not accepted.
bool push_name(std::vector<std::string>* dirs, std::string_view name)
{
    if (name == ".")
        return true;
    if (name == "..") {
        if (dirs->empty())
            return false;
        dirs->pop_back();
        return true;
    }
    std::string upper;
    if (!dos_parse_name(name, &upper))
        return false;
    dirs->push_back(std::move(upper));
    return true;
}

// A directory on the way that cannot be read: access denied when the volume
// says so, else the path is not found.
int unreadable_directory(int volume_error) { return volume_error == 5 ? 5 : 3; }

}  // namespace

int dos_split_path(const char* path, DosPathParts* parts)
{
    *parts = DosPathParts{};
    if (!path)
        return 3;
    size_t len = strnlen(path, kMaxPathInput + 1);
    if (len > kMaxPathInput || len == 0)
        return 3;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == '/')
            return 3;
    }
    std::string_view rest(path, len);
    if (len >= 2 && path[1] == ':') {
        char letter = static_cast<char>(path[0] & ~0x20);
        if (letter < 'A' || letter > 'Z')
            return 3;
        parts->drive = letter - 'A';
        rest.remove_prefix(2);
    } else {
        parts->drive = dos_current_drive();
    }
    const DosDrive* drive = dos_drive(parts->drive);
    if (!drive)
        return 15;
    if (!rest.empty() && rest[0] == '\\') {
        rest.remove_prefix(1);
    } else {
        std::string_view cwd = drive->cwd;
        while (!cwd.empty()) {
            size_t sep = cwd.find('\\');
            parts->dirs.emplace_back(cwd.substr(0, sep));
            cwd = sep == std::string_view::npos ? std::string_view() : cwd.substr(sep + 1);
        }
    }
    while (true) {
        size_t sep = rest.find('\\');
        if (sep == std::string_view::npos) {
            parts->last = std::string(rest);
            break;
        }
        std::string_view name = rest.substr(0, sep);
        if (name.empty() || !push_name(&parts->dirs, name))
            return 3;
        rest.remove_prefix(sep + 1);
    }
    if (joined_length(parts->dirs) > kMaxDirPath)
        return 3;
    return 0;
}

int dos_fold_dots(DosPathParts* parts)
{
    if (parts->last == "." || parts->last == "..") {
        if (!push_name(&parts->dirs, parts->last))
            return 3;
        parts->last.clear();
    }
    return 0;
}

int dos_walk_dirs(const DosPathParts& parts, DosFreshness last, std::string* host_dir, std::string* dos_dir,
                  DosListingRef* ref, std::string* volume_dir, DosWalkTrail* trail)
{
    const DosDrive* drive = dos_drive(parts.drive);
    if (!drive)
        return 15;
    if (joined_length(parts.dirs) > kMaxDirPath)
        return 3;
    std::string host = drive->host_root;
    std::string path;  // in the volume
    std::string dos = std::string(1, static_cast<char>('A' + parts.drive)) + ":";
    DosFreshness first = parts.dirs.empty() ? last : DosFreshness::kCachedOk;
    DosListingRef r;
    int error = 0;
    const DosListing* listing = dos_listing(*drive, host, path, nullptr, nullptr, first, &r, &error);
    if (!listing)
        return unreadable_directory(error);
    if (trail) {
        trail->levels.clear();
        trail->levels.push_back({r, listing->read_stamp, path, std::string()});
    }
    for (size_t i = 0; i < parts.dirs.size(); ++i) {
        const DosEntry* e = dos_lookup(*listing, parts.dirs[i]);
        if (!e || !(e->attrib & 0x10))
            return 3;
        if (host != "/")
            host += '/';
        host += e->host_name;
        if (!path.empty())
            path += '/';
        path += e->host_name;
        dos += '\\';
        dos += e->name;
        listing = dos_listing(*drive, host, path, listing, e, i + 1 == parts.dirs.size() ? last : DosFreshness::kCachedOk,
                              &r, &error);
        if (!listing)
            return unreadable_directory(error);
        if (trail)
            trail->levels.push_back({r, listing->read_stamp, path, e->host_name});
    }
    if (parts.dirs.empty())
        dos += '\\';
    if (host_dir)
        *host_dir = std::move(host);
    if (volume_dir)
        *volume_dir = std::move(path);
    if (dos_dir)
        *dos_dir = std::move(dos);
    if (ref)
        *ref = r;
    return 0;
}

namespace {

// The directory the last absolute path went through. A scan opens a
// directory's files one after another: the next path in the same directory,
// written the same way, takes the walk's result once its trail still holds,
// instead of splitting the path and looking each name up again.
struct LastDirectory {
    bool valid = false;
    std::string text;  // the path as written, up to and with its last backslash
    int drive = 0;
    uint64_t volume = 0;  // the id of the drive's volume then
    std::string host, dos, in_volume;
    DosListingRef ref;
    DosWalkTrail trail;
    size_t next = 0;  // the listing's entry behind the one found last
    uint64_t token = 0;  // different for every directory the last path went through
};

LastDirectory g_last;
uint64_t g_last_tokens = 0;

// Where the last name of an absolute path starts ("C:\A\F.EXE": 5), or 0 when
// the path is not absolute or its last name could be more than a name. A last
// name with a character that no name holds is refused by the check of the name,
// as the check of the whole path would refuse it.
size_t last_name_at(const char* path, size_t len)
{
    if (len < 4 || path[1] != ':' || path[2] != '\\')
        return 0;
    size_t at = len;
    while (at > 0 && path[at - 1] != '\\')
        --at;
    std::string_view last(path + at, len - at);
    if (last.empty() || last == "." || last == "..")
        return 0;
    return at;
}

// Joins a directory's path and a name with sep between them, unless the
// directory's path already ends in it (a root) or is empty.
void join(std::string* out, std::string_view dir, char sep, std::string_view name)
{
    const size_t with_sep = !dir.empty() && dir.back() != sep ? 1 : 0;
    out->resize(dir.size() + with_sep + name.size());  // in the room it kept: one call, no allocation
    char* p = out->data();
    std::memcpy(p, dir.data(), dir.size());
    if (with_sep)
        p[dir.size()] = sep;
    std::memcpy(p + dir.size() + with_sep, name.data(), name.size());
}

// What an answer tells of entry e of a directory's listing, but its paths.
void answer_entry_facts(const DosEntry& e, const DosListing& listing, DosResolved* out)
{
    out->leaf = e.host_name;
    out->exists = true;
    out->is_dir = e.attrib & 0x10;
    out->attrib = e.attrib;
    out->dir = out->is_dir ? nullptr : listing.state.get();
}

// The answer for entry e of a directory's listing.
void answer_entry(const DosEntry& e, const DosListing& listing, const std::string& dos, const std::string& in_volume,
                  DosResolved* out)
{
    answer_entry_facts(e, listing, out);
    join(&out->dos, dos, '\\', e.name);
    join(&out->volume_path, in_volume, '/', out->leaf);
}

void answer_drive(int drive_index, const std::string& host, DosResolved* out)
{
    out->drive = drive_index;
    out->volume = dos_drive(drive_index)->volume.get();
    out->host_dir = host;
    out->written_for = 0;
}

// The answer for entry e of the last path's directory: the directory's parts
// are written only when the answer before was not in it.
void answer_in_last(const DosEntry& e, const DosListing& listing, DosResolved* out)
{
    out->drive = g_last.drive;
    out->volume = dos_drive(g_last.drive)->volume.get();
    if (out->written_for != g_last.token) {
        out->host_dir = g_last.host;
        join(&out->dos, g_last.dos, '\\', "");
        out->dos_name_at = out->dos.size();
        join(&out->volume_path, g_last.in_volume, '/', "");
        out->volume_name_at = out->volume_path.size();
        out->written_for = g_last.token;
    }
    answer_entry_facts(e, listing, out);
    out->dos.resize(out->dos_name_at);
    out->dos.append(e.name);
    out->volume_path.resize(out->volume_name_at);
    out->volume_path.append(out->leaf);
}

// The entry a directory's listing gives for name (or the place where it
// would be), as dos_resolve answers; the index of the entry found in *found_at.
int resolve_in(int drive_index, const std::string& name, const std::string& host, const std::string& dos,
               const std::string& in_volume, const DosListingRef& ref, DosResolved* out, size_t* found_at = nullptr)
{
    answer_drive(drive_index, host, out);
    if (name.empty()) {
        out->names_dir_itself = true;
        out->volume_path = in_volume;
        out->dos = dos;
        out->exists = true;
        out->is_dir = true;
        out->attrib = 0x10;
        return 0;
    }
    const DosListing* listing = dos_listing_at(ref);
    const DosEntry* e = listing ? dos_lookup(*listing, name) : nullptr;
    if (e) {
        answer_entry(*e, *listing, dos, in_volume, out);
        if (found_at)
            *found_at = static_cast<size_t>(e - listing->entries.data());
        return 0;
    }
    // An entry of exactly this name that the listing does not show (a link
    // out of the drive, a device) must not be reached by creating it.
    const VolumeDirectory* dir = listing ? listing->state.get() : nullptr;
    std::string where;
    join(&where, in_volume, '/', name);
    if (out->volume->holds_unshown(VolumeItem{where, dir, name}))
        return 5;
    out->leaf = name;
    join(&out->dos, dos, '\\', name);
    join(&out->volume_path, in_volume, '/', out->leaf);
    out->dir = dir;
    return 0;
}

// The entry among the few behind the one found last whose 8.3 name is exactly
// the bytes of leaf: a program that goes through a directory's files in their
// listed order finds each one there, without parsing the name or searching.
const DosEntry* entry_behind_last(const DosListing& listing, std::string_view leaf)
{
    constexpr size_t kLookAhead = 4;
    if (leaf.size() >= sizeof(DosEntry::name))
        return nullptr;
    const size_t end = std::min(listing.entries.size(), g_last.next + kLookAhead);
    for (size_t i = std::max(g_last.next, listing.first_named); i < end; ++i) {
        const DosEntry& e = listing.entries[i];
        if (std::memcmp(e.name, leaf.data(), leaf.size()) == 0 && e.name[leaf.size()] == '\0') {
            g_last.next = i + 1;
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

std::string dos_host_path(const DosResolved& r)
{
    if (r.names_dir_itself)
        return r.host_dir;
    std::string host;
    join(&host, r.host_dir, '/', r.leaf);
    return host;
}

int dos_resolve(const char* path, DosResolved* out)
{
    out->clear();
    size_t len = path ? strnlen(path, kMaxPathInput + 1) : 0;
    size_t at = len <= kMaxPathInput ? last_name_at(path, len) : 0;
    if (at != 0 && g_last.valid && g_last.text.size() == at && g_last.text.compare(0, at, path, at) == 0) {
        const DosDrive* drive = dos_drive(g_last.drive);
        if (drive && drive->volume->id() == g_last.volume && dos_trail_holds(*drive, &g_last.trail)) {
            const std::string_view leaf(path + at, len - at);
            const DosListing* listing = dos_listing_at(g_last.ref);
            if (const DosEntry* e = listing ? entry_behind_last(*listing, leaf) : nullptr) {
                answer_in_last(*e, *listing, out);
                return 0;
            }
            std::string name;
            if (!dos_parse_name(leaf, &name))
                return 3;
            size_t found_at = SIZE_MAX;
            int rc = resolve_in(g_last.drive, name, g_last.host, g_last.dos, g_last.in_volume, g_last.ref, out, &found_at);
            if (found_at != SIZE_MAX)
                g_last.next = found_at + 1;
            return rc;
        }
    }

    DosPathParts parts;
    int rc = dos_split_path(path, &parts);
    if (rc == 0)
        rc = dos_fold_dots(&parts);
    if (rc != 0)
        return rc;
    std::string name;
    if (!parts.last.empty() && !dos_parse_name(parts.last, &name))
        return 3;
    std::string host, dos, in_volume;
    DosListingRef ref;
    DosWalkTrail trail;
    rc = dos_walk_dirs(parts, DosFreshness::kCachedOk, &host, &dos, &ref, &in_volume, at != 0 ? &trail : nullptr);
    if (rc != 0)
        return rc;
    if (at != 0) {
        g_last.valid = true;
        g_last.text.assign(path, at);
        g_last.drive = parts.drive;
        g_last.volume = dos_drive(parts.drive)->volume->id();
        g_last.host = host;
        g_last.dos = dos;
        g_last.in_volume = in_volume;
        g_last.ref = ref;
        g_last.trail = std::move(trail);
        g_last.next = 0;
        g_last.token = ++g_last_tokens;
    }
    size_t found_at = SIZE_MAX;
    rc = resolve_in(parts.drive, name, host, dos, in_volume, ref, out, &found_at);
    if (at != 0 && found_at != SIZE_MAX)
        g_last.next = found_at + 1;
    return rc;
}

int resolve_dos_path(const char* dos_path, bool must_exist, std::string* host_path)
{
    DosResolved r;
    int rc = dos_resolve(dos_path, &r);
    if (rc != 0)
        return rc;
    if (must_exist && !r.exists)
        return 2;
    if (host_path)
        *host_path = dos_host_path(r);
    return 0;
}

int canonical_dos_path(const char* dos_path, std::string* out)
{
    DosResolved r;
    int rc = dos_resolve(dos_path, &r);
    if (rc != 0)
        return rc;
    if (out)
        *out = std::move(r.dos);
    return 0;
}

}  // namespace winplat::kernel
