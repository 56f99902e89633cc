// Directory listings as DOS sees them, in a small cache of slots.
//
// A listing gives each entry a drive's volume shows its 8.3 name (or alias),
// attribute byte, packed time and date and size, sorted by 8.3 name. The volume
// reads the directory and says whether a cached listing still holds (a folder
// watches its directories; an image or archive never changes).
//
// The cache holds kSlots listings and gives the least recently used slot to a
// new directory; searches and path lookups touch the listings they use, so the
// directories of a walk in progress (the searched one and its parents) stay.
// A listing is keyed by its host path (below the image file's path for an image
// or archive drive) and kept with the volume that read it; another volume at the
// same path reads it again.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include <winplat/dos.h>

#include "kernel/dos_internal.h"

namespace winplat::kernel {

namespace {

constexpr int kSlots = 256;  // a find record keeps the slot in one byte
constexpr size_t kMaxEntries = 65535;        // a find record counts entries in 16 bits

struct Slot {
    DosListing listing;
    bool used = false;
    uint32_t serial = 0;
    uint64_t last_use = 0;
    uint64_t volume = 0;  // the id of the volume that read the listing
};

struct ListingCache {
    std::vector<Slot> slots;
    std::unordered_map<std::string, int> by_path;
    uint64_t clock = 0;
    uint32_t next_serial = 1;
};

ListingCache g_cache;
// Counts the reads of listings; never reset, so a stamp is never given twice.
uint64_t g_read_stamps = 0;
// Counts every read, emptied slot and reset of the cache; never reset either.
uint64_t g_cache_changes = 0;

DosEntry dot_entry(const char* name, uint16_t time, uint16_t date)
{
    DosEntry e;
    e.host_name = name;
    DosShortName forms = dos_short_name_of(name);
    std::memcpy(e.name, forms.name, sizeof e.name);
    e.fcb = forms.fcb;
    e.key = forms.key;
    e.attrib = _A_SUBDIR;
    e.size = 0;
    e.time = time;
    e.date = date;
    return e;
}

// Puts the entries read from a directory into the listing with their 8.3
// names, in DOS order, after "." and ".." below the root.
void arrange(DosListing* listing, VolumeListing* read)
{
    std::vector<std::string_view> hosts;
    hosts.reserve(read->entries.size());
    for (const VolumeEntry& v : read->entries)
        hosts.push_back(v.name);
    std::vector<DosShortName> names;
    std::vector<uint32_t> order;
    dos_name_directory(hosts, &names, &order);

    uint16_t dot_time = read->self.dos_time, dot_date = read->self.dos_date;
    if (dot_date == 0)
        dos_pack_time(read->self.mtime, &dot_time, &dot_date);
    listing->entries.clear();
    listing->entries.reserve(std::min(order.size() + 2, kMaxEntries));
    if (!listing->is_root) {
        listing->entries.push_back(dot_entry(".", dot_time, dot_date));
        listing->entries.push_back(dot_entry("..", dot_time, dot_date));
    }
    listing->first_named = listing->entries.size();
    // The entries of one directory mostly share their second: the last
    // conversion is kept for the next entry.
    int64_t packed_seconds = 0;
    uint16_t packed_time = 0, packed_date = 0;
    bool packed = false;
    for (uint32_t index : order) {
        if (listing->entries.size() == kMaxEntries)
            break;
        VolumeEntry& v = read->entries[index];
        const DosShortName& name = names[index];
        DosEntry& e = listing->entries.emplace_back();
        e.host_name = std::move(v.name);
        std::memcpy(e.name, name.name, sizeof e.name);
        e.fcb = name.fcb;
        e.key = name.key;
        e.attrib = static_cast<uint8_t>(v.is_dir ? _A_SUBDIR | (v.attrib & (_A_HIDDEN | _A_SYSTEM))
                                                 : (v.attrib & ~(_A_SUBDIR | 0x08)));
        e.size = v.is_dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(v.size, 0xFFFFFFFFu));
        if (v.dos_date != 0) {
            e.time = v.dos_time;
            e.date = v.dos_date;
        } else {
            if (!packed || v.mtime != packed_seconds) {
                dos_pack_time(v.mtime, &packed_time, &packed_date);
                packed_seconds = v.mtime;
                packed = true;
            }
            e.time = packed_time;
            e.date = packed_date;
        }
    }
}

// Reads the listing of slot's directory from the drive's volume; 0, or the
// DOS error the volume gave.
int read_listing(int slot_index, const DosDrive& drive, const VolumePlace& place)
{
    Slot* slot = &g_cache.slots[slot_index];
    DosListing& listing = slot->listing;
    listing.state.reset();  // gives the directory back before it is read again
    VolumeListing read;
    if (int rc = drive.volume->read_directory(place, &read); rc != 0)
        return rc;
    arrange(&listing, &read);
    listing.state = std::move(read.state);
    listing.read_stamp = ++g_read_stamps;
    ++g_cache_changes;
    slot->volume = drive.volume->id();
    return 0;
}

// Empties a slot, giving back what its volume kept.
void clear_slot(int index)
{
    g_cache.slots[index] = Slot{};
    ++g_cache_changes;
}

int take_slot(const std::string& host_path)
{
    if (g_cache.slots.empty())
        g_cache.slots.resize(kSlots);
    int victim = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (!g_cache.slots[i].used) {
            victim = i;
            break;
        }
        if (g_cache.slots[i].last_use < g_cache.slots[victim].last_use)
            victim = i;
    }
    Slot& s = g_cache.slots[victim];
    if (s.used)
        g_cache.by_path.erase(s.listing.host_path);
    clear_slot(victim);
    s.used = true;
    s.serial = g_cache.next_serial++;
    if (g_cache.next_serial == 0)
        g_cache.next_serial = 1;
    s.listing.host_path = host_path;
    g_cache.by_path[host_path] = victim;
    return victim;
}

void drop_slot(int index)
{
    Slot& s = g_cache.slots[index];
    g_cache.by_path.erase(s.listing.host_path);
    clear_slot(index);
}

}  // namespace

const DosListing* dos_listing(const DosDrive& drive, const std::string& host_path, const std::string& volume_path,
                              const DosListing* parent, const DosEntry* via, DosFreshness freshness, DosListingRef* ref,
                              int* error)
{
    bool is_root = parent == nullptr;
    // Every path lookup starts at a drive's root: the volume looks for changes
    // there, once for the whole path.
    if (is_root)
        drive.volume->begin_lookup();
    VolumePlace place{volume_path, parent ? parent->state.get() : nullptr, via ? &via->host_name : nullptr};
    int index;
    auto it = g_cache.by_path.find(host_path);
    bool need_read = true;
    if (it != g_cache.by_path.end()) {
        index = it->second;
        const Slot& cached = g_cache.slots[index];
        need_read = cached.volume != drive.volume->id() || cached.listing.is_root != is_root ||
                    !drive.volume->current(cached.listing.state.get(), place, freshness == DosFreshness::kReload);
    } else {
        index = take_slot(host_path);
    }
    Slot& slot = g_cache.slots[index];
    if (need_read) {
        slot.listing.is_root = is_root;
        if (int rc = read_listing(index, drive, place); rc != 0) {
            drop_slot(index);
            if (error)
                *error = rc;
            return nullptr;
        }
    }
    slot.last_use = ++g_cache.clock;
    if (ref) {
        ref->slot = index;
        ref->serial = slot.serial;
    }
    return &slot.listing;
}

const DosListing* dos_listing_at(const DosListingRef& ref)
{
    if (ref.slot < 0 || ref.slot >= static_cast<int>(g_cache.slots.size()))
        return nullptr;
    Slot& slot = g_cache.slots[ref.slot];
    if (!slot.used || slot.serial != ref.serial)
        return nullptr;
    slot.last_use = ++g_cache.clock;
    return &slot.listing;
}

bool dos_trail_holds(const DosDrive& drive, DosWalkTrail* trail)
{
    if (trail->levels.empty())
        return false;
    drive.volume->begin_lookup();  // as a walk from the root does
    if (trail->quiet && trail->cache_changes == g_cache_changes && trail->volume_changes == drive.volume->changes()) {
        // Nothing was read or dropped and nothing changed on the volume since
        // the last full check: each listing is as it was, and is used again.
        for (const DosWalkTrail::Level& level : trail->levels)
            g_cache.slots[level.ref.slot].last_use = ++g_cache.clock;
        return true;
    }
    trail->quiet = false;
    bool quiet = true;
    const DosListing* parent = nullptr;
    for (const DosWalkTrail::Level& level : trail->levels) {
        const DosListing* listing = dos_listing_at(level.ref);
        if (!listing || listing->read_stamp != level.read_stamp || listing->is_root != (parent == nullptr))
            return false;
        VolumePlace place{level.volume_path, parent ? parent->state.get() : nullptr,
                          parent ? &level.host_name : nullptr};
        if (!drive.volume->current(listing->state.get(), place, false))
            return false;
        quiet = quiet && drive.volume->current_until_change(listing->state.get());
        parent = listing;
    }
    trail->quiet = quiet;
    trail->cache_changes = g_cache_changes;
    trail->volume_changes = drive.volume->changes();
    return true;
}

namespace {

// A key as one 128-bit number, so that comparing two takes no branch.
unsigned __int128 key_value(const DosNameKey& k) { return static_cast<unsigned __int128>(k.hi) << 64 | k.lo; }

}  // namespace

const DosEntry* dos_lookup(const DosListing& listing, const std::string& name83)
{
    if (name83.size() > 12 || listing.entries.size() <= listing.first_named)
        return nullptr;
    const DosNameKey key = dos_name_key(name83);
    const unsigned __int128 wanted = key_value(key);
    // A binary search whose steps choose without branching: a directory's
    // names give the branch predictor nothing to learn.
    const DosEntry* base = listing.entries.data() + listing.first_named;
    size_t n = listing.entries.size() - listing.first_named;
    while (n > 1) {
        const size_t half = n / 2;
        base = key_value(base[half - 1].key) < wanted ? base + half : base;
        n -= half;
    }
    return base->key == key ? base : nullptr;
}

void dos_pack_time(int64_t unix_seconds, uint16_t* time, uint16_t* date)
{
    time_t t = static_cast<time_t>(unix_seconds);
    struct tm tm;
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
        *time = 0;
        *date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    if (tm.tm_year > 207) {
        *time = (23 << 11) | (59 << 5) | 29;
        *date = (127 << 9) | (12 << 5) | 31;  // 2107-12-31 23:59:58
        return;
    }
    *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

void dos_listings_forget(const std::string& root)
{
    std::string below = root + "/";
    for (int i = 0; i < static_cast<int>(g_cache.slots.size()); ++i) {
        const std::string& path = g_cache.slots[i].listing.host_path;
        if (g_cache.slots[i].used && (path == root || path.compare(0, below.size(), below) == 0))
            drop_slot(i);
    }
}

void dos_listings_reset()
{
    g_cache = ListingCache{};
    ++g_cache_changes;
    folder_volumes_reset();
}

}  // namespace winplat::kernel
