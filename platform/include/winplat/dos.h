// Drives, DOS services (disk, directory, find first/next) and DOS file access.
#pragma once

#include <winplat/types.h>

// ---------------------------------------------------------------------------
// Drive types
// ---------------------------------------------------------------------------

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// The 16-bit form: drive 0 is A.
UINT WINAPI GetDriveType(int nDrive);
// The 32-bit form: a root such as "C:\" (NULL: the current drive's root).
UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName);

// The platform's own: a drive (0 = A) that winplat.ini names but that could not
// be mapped. Copies "PATH: REASON" into lpBuffer (cut to fit, always ended) and
// returns its full length; 0 when the settings name no such failed drive.
UINT WINAPI winplat_unmapped_drive(int nDrive, LPSTR lpBuffer, UINT cbBuffer);

// ---------------------------------------------------------------------------
// DOS error numbers
// ---------------------------------------------------------------------------

#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3
#endif
#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6
#endif
#ifndef ERROR_INVALID_DRIVE
#define ERROR_INVALID_DRIVE 15
#endif
#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18
#endif

// ---------------------------------------------------------------------------
// DOS services: disks, directories, find first / find next
// ---------------------------------------------------------------------------

// Attribute bits of directory entries and of the find mask.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// The 43-byte record that find first fills and find next continues. The first
// 21 bytes hold the whole state of the search, so a record can be copied,
// nested or abandoned freely.
#pragma pack(push, 1)
typedef struct tagDOSFINDRECORD {
    BYTE reserved[21];  // search state, opaque to the caller
    BYTE attrib;        // _A_* bits of the entry
    WORD wr_time;       // time of last write: hours << 11 | minutes << 5 | seconds / 2
    WORD wr_date;       // date of last write: (year - 1980) << 9 | month << 5 | day
    DWORD size;         // file size in bytes (0 for directories)
    CHAR name[13];      // NUL-terminated upper-case 8.3 name
} DOSFINDRECORD, *PDOSFINDRECORD, FAR* LPDOSFINDRECORD;
#pragma pack(pop)

static_assert(sizeof(DOSFINDRECORD) == 43, "the DOS find record is 43 bytes");
static_assert(offsetof(DOSFINDRECORD, attrib) == 21, "attribute at 21");
static_assert(offsetof(DOSFINDRECORD, wr_time) == 22, "time at 22");
static_assert(offsetof(DOSFINDRECORD, wr_date) == 24, "date at 24");
static_assert(offsetof(DOSFINDRECORD, size) == 26, "size at 26");
static_assert(offsetof(DOSFINDRECORD, name) == 30, "name at 30");

// Select disk (INT 21h 0Eh): makes drive (0 = A) current when it is mapped and
// returns the number of logical drives (at least 5, as DOS counts them).
int WINAPI DosSelectDisk(int nDrive);
// Get current disk (19h): the current drive, 0 = A.
int WINAPI DosGetCurrentDisk(void);
// Change directory (3Bh): 0, or 3 when the path names no directory.
int WINAPI DosChangeDirectory(LPCSTR lpPath);
// Get current directory (47h): drive 0 = default, 1 = A. Writes the path
// without drive and leading backslash ("" for the root) into a 64-byte
// buffer. 0, or 15 for an invalid drive.
int WINAPI DosGetCurrentDirectory(int nDrive, LPSTR lpBuffer64);

// Set / get disk transfer address (1Ah / 2Fh): the find record that the DTA
// forms of find first and find next use.
void WINAPI DosSetDTA(LPVOID lpDta);
LPVOID WINAPI DosGetDTA(void);

// Find first (4Eh) / find next (4Fh) into an explicit record: 0 when an entry
// was found, else 2, 3 (path not found or not accepted) or 18 (no more files).
int WINAPI DosFindFirst(LPCSTR lpPattern, UINT uAttributes, LPDOSFINDRECORD lpRecord);
int WINAPI DosFindNext(LPDOSFINDRECORD lpRecord);
// The same through the disk transfer address.
int WINAPI DosFindFirstDTA(LPCSTR lpPattern, UINT uAttributes);
int WINAPI DosFindNextDTA(void);

// ---------------------------------------------------------------------------
// File access
// ---------------------------------------------------------------------------

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define OFS_MAXPATHNAME 128

typedef struct _OFSTRUCT {
    BYTE cBytes;      // length of the structure
    BYTE fFixedDisk;  // non-zero when the file is on a fixed disk
    WORD nErrCode;    // DOS error number when OpenFile fails
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[OFS_MAXPATHNAME];  // canonical DOS path of the file
} OFSTRUCT, *POFSTRUCT, *NPOFSTRUCT, FAR* LPOFSTRUCT;

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);
HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute);
LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin);
UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);
HFILE WINAPI _lclose(HFILE hFile);
