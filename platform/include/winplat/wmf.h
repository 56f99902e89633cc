// Windows metafiles: the 16-bit picture format, read, played, recorded and turned
// into enhanced metafiles. The records are played through the same GDI calls a
// program makes, on the DC given, with that DC's mapping.
#pragma once

#include <winplat/gdi.h>
#include <winplat/types.h>

WINPLAT_HANDLE_TYPE(HMETAFILE);

// The 16-bit record functions: the low byte names the call, the high byte is the
// usual number of parameter words.
#define META_EOF 0x0000
#define META_SAVEDC 0x001E
#define META_REALIZEPALETTE 0x0035
#define META_SETPALENTRIES 0x0037
#define META_CREATEPALETTE 0x00F7
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_RESTOREDC 0x0127
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_RESIZEPALETTE 0x0139
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_SETLAYOUT 0x0149
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPATTERNBRUSH 0x01F9
#define META_SETBKCOLOR 0x0201
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_OFFSETVIEWPORTORG 0x0211
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_OFFSETCLIPRGN 0x0220
#define META_FILLREGION 0x0228
#define META_SETMAPPERFLAGS 0x0231
#define META_SELECTPALETTE 0x0234
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_SCALEWINDOWEXT 0x0410
#define META_SCALEVIEWPORTEXT 0x0412
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ELLIPSE 0x0418
#define META_FLOODFILL 0x0419
#define META_RECTANGLE 0x041B
#define META_SETPIXEL 0x041F
#define META_FRAMEREGION 0x0429
#define META_ANIMATEPALETTE 0x0436
#define META_TEXTOUT 0x0521
#define META_POLYPOLYGON 0x0538
#define META_EXTFLOODFILL 0x0548
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_ESCAPE 0x0626
#define META_CREATEREGION 0x06FF
#define META_ARC 0x0817
#define META_PIE 0x081A
#define META_CHORD 0x0830
#define META_BITBLT 0x0922
#define META_DIBBITBLT 0x0940
#define META_EXTTEXTOUT 0x0A32
#define META_STRETCHBLT 0x0B23
#define META_DIBSTRETCHBLT 0x0B41
#define META_SETDIBTODEV 0x0D33
#define META_STRETCHDIB 0x0F43

// The escape that carries comments in a metafile.
#define MFCOMMENT 15

// The header at the start of every Windows metafile (18 bytes, packed).
#pragma pack(push, 2)
typedef struct tagMETAHEADER {
    WORD mtType;          // 1 in memory, 2 on disk
    WORD mtHeaderSize;    // in words: 9
    WORD mtVersion;       // 0x0100 or 0x0300
    DWORD mtSize;         // the whole metafile, in words
    WORD mtNoObjects;     // size of the object table
    DWORD mtMaxRecord;    // the largest record, in words
    WORD mtNoParameters;  // unused
} METAHEADER, *PMETAHEADER, *LPMETAHEADER;

typedef struct tagMETARECORD {
    DWORD rdSize;  // in words, this header included
    WORD rdFunction;
    WORD rdParm[1];
} METARECORD, *PMETARECORD, *LPMETARECORD;
#pragma pack(pop)

// A Windows metafile with its intended mapping, for SetWinMetaFileBits: with
// MM_ISOTROPIC or MM_ANISOTROPIC, xExt and yExt are its size in 0.01 mm.
typedef struct tagMETAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
} METAFILEPICT, *LPMETAFILEPICT;

typedef int(CALLBACK* MFENUMPROC)(HDC hdc, HANDLETABLE* lpht, METARECORD* lpMR, int nObj, LPARAM param);

HMETAFILE WINAPI GetMetaFileA(LPCSTR lpszMetaFile);
HMETAFILE WINAPI SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData);
UINT WINAPI GetMetaFileBitsEx(HMETAFILE hmf, UINT cbBuffer, LPVOID lpData);
HMETAFILE WINAPI CopyMetaFileA(HMETAFILE hmfSrc, LPCSTR lpszFile);
BOOL WINAPI DeleteMetaFile(HMETAFILE hmf);
BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf);
BOOL WINAPI PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandletable, LPMETARECORD lpMetaRecord, UINT nHandles);
BOOL WINAPI EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC lpMetaFunc, LPARAM lParam);

// A DC that records the calls made on it as a Windows metafile, in a file
// (lpszFile) or in memory (null).
HDC WINAPI CreateMetaFileA(LPCSTR lpszFile);
HMETAFILE WINAPI CloseMetaFile(HDC hdc);

// The Windows metafile of cbBuffer bytes as an enhanced metafile. hdcRef is the
// reference device (null: the screen); lpmfp, when given, its mapping and size.
HENHMETAFILE WINAPI SetWinMetaFileBits(UINT cbBuffer, const BYTE* lpbBuffer, HDC hdcRef, const METAFILEPICT* lpmfp);

#define GetMetaFile GetMetaFileA
#define CopyMetaFile CopyMetaFileA
#define CreateMetaFile CreateMetaFileA
