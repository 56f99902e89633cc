// Find first / find next, and the disk transfer address.
//
// The caller's find record holds the whole search state in its 21 reserved
// bytes: the drive, the pattern in 11-character form, the attribute mask, the
// listing slot and its serial, and the index of the next entry. Nothing is
// allocated per search, so an abandoned search costs nothing; a record whose
// listing slot went to another directory, or whose bytes were changed, ends
// with 18.
#include <bit>
#include <cstdint>
#include <cstring>

#include <windows.h>

#include "kernel/dos_internal.h"

namespace wk = winplat::kernel;

namespace {

// Offsets in the reserved bytes.
constexpr int kDrive = 0;     // drive + 1; 0 marks a finished or failed search
constexpr int kPattern = 1;   // 11 bytes
constexpr int kMask = 12;
constexpr int kSlot = 13;
constexpr int kSerial = 14;   // 4 bytes, little-endian
constexpr int kIndex = 18;    // 2 bytes, little-endian
constexpr int kCheck = 20;

constexpr BYTE kMaskedBits = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

// A check of the state bytes that a change of any one of them alters: their
// words, each turned by another number of bits, folded into one byte (a bit
// of a byte lands on a bit of its own in the fold).
BYTE check_byte(const BYTE* r)
{
    uint64_t low = 0, high = 0;
    uint32_t tail = 0;
    std::memcpy(&low, r, 8);
    std::memcpy(&high, r + 8, 8);
    std::memcpy(&tail, r + 16, kCheck - 16);
    uint64_t x = low ^ std::rotl(high, 1) ^ std::rotl(static_cast<uint64_t>(tail), 2) ^ 0x5A;
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    return static_cast<BYTE>(x);
}

struct SearchState {
    int drive;
    wk::FcbName pattern;
    BYTE mask;
    wk::DosListingRef ref;
    unsigned index;
};

// The next entry's index, in a record that holds the rest of the search already.
void store_index(LPDOSFINDRECORD rec, unsigned index)
{
    BYTE* r = rec->reserved;
    r[kIndex] = static_cast<BYTE>(index);
    r[kIndex + 1] = static_cast<BYTE>(index >> 8);
    r[kCheck] = check_byte(r);
}

void store(LPDOSFINDRECORD rec, const SearchState& s)
{
    BYTE* r = rec->reserved;
    r[kDrive] = static_cast<BYTE>(s.drive + 1);
    std::memcpy(r + kPattern, s.pattern.c, 11);
    r[kMask] = s.mask;
    r[kSlot] = static_cast<BYTE>(s.ref.slot);
    for (int i = 0; i < 4; ++i)
        r[kSerial + i] = static_cast<BYTE>(s.ref.serial >> (8 * i));
    store_index(rec, s.index);
}

bool load(const LPDOSFINDRECORD rec, SearchState* s)
{
    const BYTE* r = rec->reserved;
    if (r[kDrive] == 0 || r[kDrive] > wk::kDriveCount || r[kCheck] != check_byte(r))
        return false;
    s->drive = r[kDrive] - 1;
    std::memcpy(s->pattern.c, r + kPattern, 11);
    s->mask = r[kMask];
    s->ref.slot = r[kSlot];
    s->ref.serial = 0;
    for (int i = 0; i < 4; ++i)
        s->ref.serial |= static_cast<uint32_t>(r[kSerial + i]) << (8 * i);
    s->index = r[kIndex] | (r[kIndex + 1] << 8);
    return true;
}

void finish(LPDOSFINDRECORD rec) { std::memset(rec->reserved, 0, sizeof rec->reserved); }

// Steps to the next entry that the pattern and mask let through.
int step(LPDOSFINDRECORD rec, SearchState* s)
{
    const wk::DosListing* listing = wk::dos_listing_at(s->ref);
    // Only a volume label answers a mask of exactly _A_VOLID, and no drive has one.
    if (!listing || s->mask == _A_VOLID) {
        finish(rec);
        return 18;
    }
    const auto& entries = listing->entries;
    // "*.*" lets every name through: only the attributes are looked at.
    bool any_name = std::memcmp(s->pattern.c, "???????????", sizeof s->pattern.c) == 0;
    for (size_t i = s->index; i < entries.size(); ++i) {
        const wk::DosEntry& e = entries[i];
        if ((e.attrib & kMaskedBits & ~s->mask) != 0 || (!any_name && !wk::dos_fcb_match(s->pattern, e.fcb)))
            continue;
        rec->attrib = e.attrib;
        rec->wr_time = e.time;
        rec->wr_date = e.date;
        rec->size = e.size;
        std::memcpy(rec->name, e.name, sizeof rec->name);
        s->index = static_cast<unsigned>(i + 1);
        store_index(rec, s->index);
        return 0;
    }
    finish(rec);
    return 18;
}

BYTE g_default_dta[128];
LPVOID g_dta = g_default_dta;

}  // namespace

namespace winplat::kernel {

void dos_find_reset()
{
    std::memset(g_default_dta, 0, sizeof g_default_dta);
    g_dta = g_default_dta;
}

}  // namespace winplat::kernel

int WINAPI DosFindFirst(LPCSTR lpPattern, UINT uAttributes, LPDOSFINDRECORD lpRecord)
{
    if (!lpRecord)
        return 3;
    finish(lpRecord);
    wk::DosPathParts parts;
    SearchState s{};
    if (wk::dos_split_path(lpPattern, &parts) != 0 || !wk::dos_parse_pattern(parts.last, &s.pattern))
        return 3;
    // A directory that cannot be read for its permissions is denied; any
    // other failure, a missing drive too, is a path not found.
    if (int rc = wk::dos_walk_dirs(parts, wk::DosFreshness::kReload, nullptr, nullptr, &s.ref); rc != 0)
        return rc == 5 ? 5 : 3;
    s.drive = parts.drive;
    s.mask = static_cast<BYTE>(uAttributes);
    s.index = 0;
    store(lpRecord, s);
    return step(lpRecord, &s);
}

int WINAPI DosFindNext(LPDOSFINDRECORD lpRecord)
{
    SearchState s;
    if (!lpRecord || !load(lpRecord, &s))
        return 18;
    return step(lpRecord, &s);
}

void WINAPI DosSetDTA(LPVOID lpDta) { g_dta = lpDta ? lpDta : g_default_dta; }

LPVOID WINAPI DosGetDTA(void) { return g_dta; }

int WINAPI DosFindFirstDTA(LPCSTR lpPattern, UINT uAttributes)
{
    return DosFindFirst(lpPattern, uAttributes, static_cast<LPDOSFINDRECORD>(g_dta));
}

int WINAPI DosFindNextDTA(void) { return DosFindNext(static_cast<LPDOSFINDRECORD>(g_dta)); }
