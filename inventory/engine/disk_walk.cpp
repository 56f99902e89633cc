// The disk walk: drive and directory records for every folder of the chosen
// drives, and a record for every file with an executable extension, appended
// to the RecordIndex in pre-order.
#include "engine/disk_walk.h"

#include <cstring>

#include "engine/engine_host.h"
#include "kelvane_state.h"

char walkPath[256];
char statusText[80];
char* numberPosition;
short progressCount;
short lastShownProgress;

namespace {

const char kPattern[] = "\\*.*";
const UINT kFindMask = _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH;  // 0x37

// The last 22 bytes of a find record (attribute to name) fill the record's tail.
constexpr size_t kEntryTail = 22;
static_assert(sizeof(DOSFINDRECORD) - offsetof(DOSFINDRECORD, attrib) == kEntryTail, "find record tail");
static_assert(sizeof(FileRecord) - offsetof(FileRecord, attrib) == kEntryTail, "record tail");

// Find first and find next run through the disk transfer address, pointed at
// the level's own record for the call and put back afterwards.
int find_first(const char* pattern, DOSFINDRECORD* find)
{
    LPVOID saved = DosGetDTA();
    DosSetDTA(find);
    int code = DosFindFirstDTA(pattern, kFindMask);
    DosSetDTA(saved);
    return code;
}

int find_next(DOSFINDRECORD* find)
{
    LPVOID saved = DosGetDTA();
    DosSetDTA(find);
    int code = DosFindNextDTA();
    DosSetDTA(saved);
    return code;
}

bool is_dot_entry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool listed_extension(const char* name)
{
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return false;
    for (WORD i = 0; i < extensionCount && i < MAX_EXTENSIONS; ++i) {
        if (std::strcmp(dot + 1, ExtensionList[i]) == 0)
            return true;
    }
    return false;
}

// Directory count in field 0 and executable count in field 1, at every tenth
// folder entry that has not been shown yet.
void refresh_progress(HWND mainWindow)
{
    if (progressCount == lastShownProgress || progressCount % 10 != 0)
        return;
    if (!numberPosition)
        numberPosition = statusText + std::strlen(statusText);
    WriteDecimal(numberPosition, progressCount);
    SetStatusText(mainWindow, statusText, 0);
    std::strcpy(WriteDecimal(numberPosition, listedCount), " Executable files");
    SetStatusText(mainWindow, numberPosition, 1);
    lastShownProgress = progressCount;
}

}  // namespace

char* WriteDecimal(char* buffer, short value)
{
    char digits[6];
    int n = 0;
    // Widened first, so that -32768 has a positive magnitude.
    long magnitude = value < 0 ? -static_cast<long>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = buffer;
    if (value < 0)
        *out++ = '-';
    while (n > 0)
        *out++ = digits[--n];
    *out = '\0';
    return out;
}

short ScanDrives(HWND mainWindow, WORD count, const WORD* drives)
{
    ReleaseRecordStore();
    if (NewArenaBlock(&arenaHead, 0) != 0)
        return -2;
    if (NewRecordIndex() != 0)
        return -2;

    // The root takes the slot the new block has just made current.
    RecordRef root = currentSlot;
    FileRecord* rec = RecordFrom(root);
    rec->attrib = _A_SUBDIR | ATTRIB_ROOTDRIVE;
    std::strcpy(rec->name, "Search");
    AppendRecord(root);

    listedCount = 0;
    progressCount = 0;

    short code = 0;
    for (WORD i = 0; i < count && code == 0; ++i) {
        char letter = static_cast<char>(drives[i] & 0xFF);
        std::strcpy(statusText, "Scanning Disk C:  Directory Count: ");
        statusText[14] = letter;
        SetStatusText(mainWindow, statusText, 0);
        // The bar gets the number with the walk's next refresh.
        numberPosition = statusText + std::strlen(statusText);
        WriteDecimal(numberPosition, progressCount);
        code = ScanDrive(mainWindow, root, letter);
        if (code == ERROR_NO_MORE_FILES)
            code = 0;
    }

    if (CloseRecordIndex() != 0)
        code = -2;
    return code;
}

short ScanDrive(HWND mainWindow, RecordRef root, char letter)
{
    RecordRef slot = TakeRecordSlot();
    if (slot == RECORD_NOMEMORY)
        return -2;
    if (AppendRecord(slot) != 0)
        return -3;
    FileRecord* drive = RecordFrom(slot);
    drive->parent = root;
    drive->attrib = _A_SUBDIR | ATTRIB_ROOTDRIVE;
    drive->name[0] = letter;
    drive->name[1] = ':';

    // The drive and its root stay current: the screening searches from there.
    // A drive that is gone leaves the current drive as it was: walking that
    // one instead would list its files under the vanished drive's letter.
    DosSelectDisk(letter - 'A');
    if (DosGetCurrentDisk() != letter - 'A')
        return ERROR_INVALID_DRIVE;
    DosChangeDirectory("\\");

    walkPath[0] = '\0';
    return WalkDirectory(mainWindow, slot);
}

short WalkDirectory(HWND mainWindow, RecordRef folder)
{
    size_t tail = strnlen(walkPath, sizeof walkPath);
    if (tail + sizeof kPattern > sizeof walkPath)
        return ERROR_PATH_NOT_FOUND;
    std::memcpy(walkPath + tail, kPattern, sizeof kPattern);

    DOSFINDRECORD find;
    short code = static_cast<short>(find_first(walkPath, &find));
    while (code == 0) {
        refresh_progress(mainWindow);
        PumpMessages();
        if (!scanActive)
            return -1;

        RecordRef slot = TakeRecordSlot();
        if (slot == RECORD_NOMEMORY)
            return -2;
        FileRecord* rec = RecordFrom(slot);
        rec->parent = folder;
        rec->kind = KIND_UNREAD;
        std::memcpy(&rec->attrib, &find.attrib, kEntryTail);
        rec->name[sizeof rec->name - 1] = '\0';
        rec->attrib &= 0x3F;

        if (rec->attrib & _A_SUBDIR) {
            ++progressCount;
            if (!is_dot_entry(rec->name)) {
                if (AppendRecord(slot) != 0) {
                    code = -3;
                } else {
                    rec->kind = KIND_FOLDER;
                    size_t name_length = std::strlen(rec->name);
                    short sub;
                    // The subdirectory's path and its search pattern must fit
                    // walkPath; a deeper one is a path DOS would not accept.
                    if (tail + 1 + name_length + sizeof kPattern > sizeof walkPath) {
                        sub = ERROR_PATH_NOT_FOUND;
                    } else {
                        walkPath[tail] = '\\';
                        std::memcpy(walkPath + tail + 1, rec->name, name_length + 1);
                        sub = WalkDirectory(mainWindow, slot);
                    }
                    if (sub == ERROR_NO_MORE_FILES)
                        sub = 0;
                    code = sub;
                    FileRecord* parent = RecordFrom(folder);
                    parent->childCount = static_cast<WORD>(parent->childCount + rec->childCount + 1);
                }
            }
        } else if (listed_extension(rec->name)) {
            if (AppendRecord(slot) != 0) {
                code = -3;
            } else {
                FileRecord* parent = RecordFrom(folder);
                parent->childCount = static_cast<WORD>(parent->childCount + 1);
                ++listedCount;
            }
        }

        if (code == 0)
            code = static_cast<short>(find_next(&find));
    }
    return code;
}
