// The executable header reader. Every field is fetched through the platform's
// bounds-checked reader over the bytes a read really delivered (the fixed NE
// header and the module-reference table each checked as a whole), so a
// truncated file or an offset past its end reads as "not there" instead of
// stale window contents.
#include "engine/exe_header.h"

#include <algorithm>
#include <cstring>

#include <winplat/byte_reader.h>

#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "kelvane_state.h"

namespace {

constexpr UINT kDosHeaderSize = 64;
constexpr UINT kNeHeaderRead = 512;
constexpr UINT kNeHeaderSize = 0x40;  // the fixed part every field below lies in
constexpr WORD kMzSignature = 0x5A4D;
constexpr WORD kNeSignature = 0x454E;
constexpr UINT kModuleNameMax = sizeof(FileRecord::moduleName) - 1;

// The bytes one read delivered, read through the bounds-checked reader.
using Bytes = winplat::ByteReader;

// A little-endian word of bytes the reader has checked as a whole.
WORD le16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

// _lread gives HFILE_ERROR as a UINT on failure; both count as nothing read.
DWORD read_at(HFILE file, DWORD offset, void* buffer, UINT bytes)
{
    if (offset > 0x7FFFFFFFu || _llseek(file, static_cast<LONG>(offset), 0) != static_cast<LONG>(offset))
        return 0;
    UINT got = _lread(file, buffer, bytes);
    return got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
}

// A reading window: a moveable, zero-filled local block, locked while it lives.
struct Window {
    HLOCAL handle = 0;
    BYTE* data = nullptr;
    DWORD valid = 0;  // bytes the last read delivered

    bool allocate()
    {
        handle = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, EXE_WINDOW_SIZE);
        if (!handle)
            return false;
        data = static_cast<BYTE*>(LocalLock(handle));
        if (!data) {
            LocalFree(handle);
            handle = 0;
        }
        return data != nullptr;
    }
    void fill(HFILE file, DWORD offset, UINT bytes)
    {
        valid = read_at(file, offset, data, bytes);
    }
    Bytes bytes() const { return Bytes(data, valid); }
    ~Window()
    {
        if (handle) {
            LocalUnlock(handle);
            LocalFree(handle);
        }
    }
};

// Closes the file when the reading ends, however it ends.
struct OpenedFile {
    HFILE handle;
    ~OpenedFile() { _lclose(handle); }
};

// Room of the buffer an imported name is taken into: the longest name, its
// NUL and whole 8-byte words behind them for upper_ascii.
constexpr UINT kNameBuffer = 256;
static_assert(kNameBuffer % 8 == 0 && kNameBuffer >= 255 + 1, "whole words hold the longest name and its NUL");

// Upper-cases the ASCII letters of count bytes, eight at a time: the buffer
// holds whole words past the count (bytes above it change only where they are
// ASCII letters). Per byte below 0x80, adding 0x1F sets the top bit from 'a'
// on and adding 0x05 from '{' on; the difference marks the lower-case letters,
// whose 0x20 bit then goes.
void upper_ascii(char* text, UINT count)
{
    constexpr unsigned long long kOnes = 0x0101010101010101ull;
    for (UINT i = 0; i <= count; i += 8) {
        unsigned long long word;
        std::memcpy(&word, text + i, sizeof word);
        const unsigned long long low = word & (0x7F * kOnes);
        const unsigned long long fromA = low + (0x80 - 'a') * kOnes;
        const unsigned long long pastZ = low + (0x80 - 'z' - 1) * kOnes;
        const unsigned long long lower = fromA & ~pastZ & ~word & (0x80 * kOnes);
        word ^= lower >> 2;
        std::memcpy(text + i, &word, sizeof word);
    }
}

// The module name: the first entry of the resident-name table, at most 13
// characters kept. The entry is taken from the header bytes already read when
// it lies inside them, else read from the file (libraries often put the table
// far behind the header).
void read_module_name(HFILE file, const Bytes& header, DWORD headerOffset, WORD tableOffset, FileRecord* record)
{
    BYTE entry[1 + kModuleNameMax];
    DWORD got;
    if (header.has(tableOffset, sizeof(entry))) {
        std::memcpy(entry, header.data() + tableOffset, sizeof(entry));
        got = sizeof(entry);
    } else {
        got = read_at(file, headerOffset + tableOffset, entry, sizeof(entry));
    }
    UINT length = 0;
    if (got > 0) {
        length = entry[0];
        if (length > kModuleNameMax)
            length = kModuleNameMax;
        if (length > got - 1)
            length = got - 1;  // the file ends inside the name
    }
    char name[sizeof record->moduleName];
    std::memcpy(name, entry + 1, length);
    name[length] = '\0';
    AnsiUpper(name);
    if (std::strcmp(name, record->moduleName) != 0)
        ModuleNameChanged();
    std::memcpy(record->moduleName, name, length + 1);
}

enum class NameRead { Taken, Unreadable, NoMemory };

// Takes the imported name at position p from the start of the module-reference
// table: window 1 covers 0..4095, window 2 (loaded on first need) 4096..8191.
// A name that starts in one window and runs past it is completed from the next
// window or, past window 2, from the file.
NameRead take_name(HFILE file, DWORD tableOffset, DWORD p, Window& first, Window& second, char* name)
{
    if (p >= 2 * EXE_WINDOW_SIZE)
        return NameRead::Unreadable;
    auto ensure_second = [&]() {
        if (second.data)
            return true;
        if (!second.allocate())
            return false;
        second.fill(file, tableOffset + EXE_WINDOW_SIZE, EXE_WINDOW_SIZE);
        return true;
    };
    if (p >= EXE_WINDOW_SIZE && !ensure_second())
        return NameRead::NoMemory;

    // Most names lie whole inside the bytes window 1 holds.
    if (p < first.valid && first.valid - p - 1 >= first.data[p]) {
        const BYTE length = first.data[p];
        std::memcpy(name, first.data + p + 1, length);
        name[length] = '\0';
        upper_ascii(name, length);
        return NameRead::Taken;
    }

    BYTE length;
    const Window& start = p < EXE_WINDOW_SIZE ? first : second;
    if (!start.bytes().u8_at(p % EXE_WINDOW_SIZE, &length))
        return NameRead::Unreadable;

    // The name's bytes [from, end) in up to three pieces: the part in window 1,
    // the part in window 2 and the part behind both, each checked as a whole.
    const DWORD from = p + 1;
    const DWORD end = from + length;
    const BYTE* piece;
    DWORD at = from;
    if (at < EXE_WINDOW_SIZE) {
        const DWORD upto = end < EXE_WINDOW_SIZE ? end : EXE_WINDOW_SIZE;
        if (!first.bytes().bytes_at(at, upto - at, &piece))
            return NameRead::Unreadable;
        std::memcpy(name, piece, upto - at);
        at = upto;
    }
    if (at < end && at < 2 * EXE_WINDOW_SIZE) {
        const DWORD upto = end < 2 * EXE_WINDOW_SIZE ? end : 2 * EXE_WINDOW_SIZE;
        if (!ensure_second())
            return NameRead::NoMemory;
        if (!second.bytes().bytes_at(at - EXE_WINDOW_SIZE, upto - at, &piece))
            return NameRead::Unreadable;
        std::memcpy(name + (at - from), piece, upto - at);
        at = upto;
    }
    if (at < end) {
        const UINT rest = end - at;
        if (read_at(file, tableOffset + at, name + (at - from), rest) != rest)
            return NameRead::Unreadable;
    }
    name[length] = '\0';
    upper_ascii(name, length);
    return NameRead::Taken;
}

}  // namespace

HFILE OpenFileChecked(LPCSTR path, UINT mode, WORD* errorOut)
{
    OFSTRUCT ofs = {};
    HFILE file = OpenFile(path, &ofs, mode);
    if (file == HFILE_ERROR) {
        *errorOut = ofs.nErrCode;
        return 0;
    }
    *errorOut = 0;
    return file;
}

short ReadExeHeader(WORD recordNumber, WORD pass)
{
    FileRecord* record = RecordAt(recordNumber);
    if (!record)
        return 0;
    record->missingCount = 0;
    record->kind = KIND_FOLDER;

    char path[256];
    BuildPath(record, path, sizeof(path));
    WORD error;
    HFILE handle = OpenFileChecked(path, OF_READ, &error);
    if (!handle)
        return -10;
    OpenedFile file{handle};

    Window first, second;
    if (!first.allocate())
        return -2;

    // The MS-DOS header, and the sign that a new-format header follows.
    first.fill(handle, 0, kDosHeaderSize);
    WORD signature, relocations;
    DWORD neOffset;
    Bytes dos = first.bytes();
    if (dos.size() < kDosHeaderSize || !dos.u16_at(0x00, &signature) || signature != kMzSignature ||
        !dos.u16_at(0x18, &relocations) || relocations < 0x40 || !dos.u32_at(0x3C, &neOffset))
        return 0;

    // The NE header; one shorter than its fixed part is no NE header.
    first.fill(handle, neOffset, kNeHeaderRead);
    Bytes ne = first.bytes();
    const BYTE* fixed;
    if (!ne.bytes_at(0, kNeHeaderSize, &fixed) || le16(fixed + 0x00) != kNeSignature)
        return 0;
    const BYTE target = fixed[0x36];
    const BYTE appFlags = fixed[0x0D];
    const WORD moduleRefs = le16(fixed + 0x1E);
    const WORD residentNames = le16(fixed + 0x26);
    const WORD moduleRefTable = le16(fixed + 0x28);

    WORD kind = KIND_FOLDER;
    if (target & 0x02)
        kind = KIND_WINDOWS;
    else if (target & 0x01)
        kind = KIND_OS2;
    if (appFlags & 0x80)
        kind |= KIND_LIBRARY;
    record->kind = kind;

    read_module_name(handle, ne, neOffset, residentNames, record);

    if ((kind & 0xFF) != KIND_WINDOWS || moduleRefs == 0)
        return 0;
    ++listedCount;

    const DWORD tableOffset = neOffset + moduleRefTable;
    first.fill(handle, tableOffset, EXE_WINDOW_SIZE);
    // The table itself is read from window 1 only: the entries it holds whole
    // are checked at once.
    const WORD held = static_cast<WORD>(std::min<DWORD>(moduleRefs, first.valid / 2));
    const BYTE* entries;
    if (!first.bytes().array_at(0, held, 2, &entries))
        return 0;
    char name[kNameBuffer];
    for (WORD i = 0; i < moduleRefs; ++i) {
        if (i == held) {
            record->missingCount = 0;
            return 0;
        }
        const WORD entry = le16(entries + 2 * i);
        const DWORD p = static_cast<DWORD>(moduleRefs) * 2 + entry;
        switch (take_name(handle, tableOffset, p, first, second, name)) {
        case NameRead::NoMemory:
            return -2;
        case NameRead::Unreadable:
            // This import and the ones behind it are not processed; what the
            // earlier ones did to the tables stays.
            record->missingCount = 0;
            return 0;
        case NameRead::Taken:
            break;
        }
        ResolveReference(name, recordNumber, pass);
    }
    return 0;
}
