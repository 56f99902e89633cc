// GDI: device contexts, drawing objects, text, mapping modes, world transforms,
// and the drawing calls of USER that fill, frame and write into rectangles
// (FillRect, FrameRect, DrawText, system colours).
#pragma once

#include <winplat/types.h>

// ---- Colours -------------------------------------------------------------------

#define CLR_INVALID 0xFFFFFFFF
// The cast to WORD keeps the low 16 bits of i before the tag 0x01 goes into the top byte, so a
// large index cannot spill into the tag: PALETTEINDEX(0x12345) is 0x01002345.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ---- Stock objects -------------------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// A second name for the number 5, so a switch with a case for each name would not compile.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The stock numbers have gaps: 9 names nothing here, and 15 is DEFAULT_PALETTE, defined with the
// palettes further down. Code that walks the range has to expect both.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Object types (GetObjectType).
#define OBJ_PEN 1
// The set goes on in later sections: palettes, bitmaps and memory DCs are 5, 7 and 10, the
// extended pen 11, metafiles and their DC 9, 12 and 13. Check a new number against all of them.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_REGION 8

// Compare this with an unsigned 32-bit result. Where long has 64 bits the literal is the positive
// 4294967295, which equals a DWORD of all ones but not an int holding -1.
#define GDI_ERROR 0xFFFFFFFFL
// Going through LONG_PTR widens -1 to the width of a pointer, so every bit of the handle is set on
// 64-bit targets too, and the value stays distinct from a null handle.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// ---- Pens and brushes ----------------------------------------------------------

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Takes the line style out of an extended pen's style word, whose caps, joins and type sit in
// higher bits: PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x00010201, and the mask leaves 1.
// PS_USERSTYLE and PS_ALTERNATE, further down, fit in the same four bits.
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // only x is used
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

// lbHatch has the width of a pointer, while the hatch of winplat::emr::CreateBrushIndirect has 32
// bits. With 8-byte pointers this struct takes 16 bytes against 12 in the record, so the two are
// converted field by field, not copied as bytes.
typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning follows lbStyle: an HS_ number for BS_HATCHED, a bitmap handle for BS_PATTERN, a
    // pointer to a packed DIB for BS_DIBPATTERNPT. The last two are why it must hold a pointer.
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// ---- Fonts ---------------------------------------------------------------------

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// A zeroed LOGFONT asks for this character set and not for DEFAULT_CHARSET, which is 1 and has to
// be set explicitly.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

// Pitch takes the low two bits of lfPitchAndFamily and the family the high four, so one of each is
// combined with OR: FIXED_PITCH | FF_MODERN is 0x31. Families are numbers, not flags: mask with
// 0xF0 and compare, since FF_MODERN holds the bits of both FF_ROMAN and FF_SWISS.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means the font is NOT fixed pitch.
#define TMPF_FIXED_PITCH 0x01
// These bits share the byte with an FF_ family in the high four bits and may be set together. A
// proportional TrueType font of the swiss family can report 0x27: 0x01, 0x02 and 0x04 plus
// FF_SWISS.
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Five 32-bit numbers, eight bytes and the face make 60 bytes here and 92 in LOGFONTW. The
// metafile's font record holds the wide form (8 + 4 + 92 = 104, as emf_records.h asserts), so a
// narrow font has its face widened before it is recorded.
typedef struct tagLOGFONTA {
    // The sign selects the measure: negative asks for the height of the characters, positive for
    // that of the cell, which includes internal leading. For 12 points at 96 dots per inch in
    // MM_TEXT, -(12 * 96 / 72) gives -16.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating NUL counts, so a name has at most 31 characters.
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
// Unsuffixed types are bound to the narrow form whatever UNICODE says, in step with the function
// macros after the wide text calls. Wide code has to spell out the W names.
typedef LOGFONTA LOGFONT;
typedef PLOGFONTA PLOGFONT;
typedef LPLOGFONTA LPLOGFONT;

typedef struct tagTEXTMETRICA {
    // The sum of tmAscent and tmDescent. Internal leading lies within it and external leading
    // outside, so with ascent 13, descent 3 and external leading 1 the height is 16 and lines are
    // set 17 apart.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef PTEXTMETRICA PTEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

// ---- Text ----------------------------------------------------------------------

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Centre contains the bit of TA_RIGHT, and TA_BASELINE (24) contains that of TA_BOTTOM (8).
// Testing a single bit confuses them: mask with TA_CENTER or TA_BASELINE first and compare the
// result, which also finds TA_LEFT and TA_TOP, both 0.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// With this flag bits 8 to 15 of the format carry the tab width, and those are the bits of the
// four flags from DT_NOCLIP to DT_CALCRECT and DT_NOPREFIX's neighbours. A width of 4 is 0x0400,
// the very bit of DT_CALCRECT, so such flags cannot be combined with it.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

// ---- Mapping modes and transforms ----------------------------------------------

#define MM_TEXT 1
// From here to MM_TWIPS a unit has a fixed physical size and y grows upwards, so a point below the
// origin has a negative y. In twips, 1440 to the inch, half an inch down is y = -720.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// Both extents are the caller's, but one viewport extent is reduced until the axes have equal
// scale. The window extent therefore has to be set before the viewport extent.
#define MM_ISOTROPIC 7
// Each axis scales on its own: device = (logical - window origin) * viewport extent / window
// extent + viewport origin. With zero origins, a window extent of 100 and a viewport extent of
// 200, 10 maps to 20.
#define MM_ANISOTROPIC 8

#define GM_COMPATIBLE 1
// A DC has to be in this mode before SetWorldTransform or ModifyWorldTransform can change its
// transform.
#define GM_ADVANCED 2

#define MWT_IDENTITY 1
// The given matrix acts before the current one; with MWT_RIGHTMULTIPLY it acts after. If the
// current transform doubles and the given one adds 10, x = 1 becomes (1 + 10) * 2 = 22 by the left
// and 1 * 2 + 10 = 12 by the right.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Points are row vectors: x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. A
// zeroed struct is not the identity but maps everything to the origin; eM11 and eM22 must be 1, as
// the defaults of winplat::emr::Xform have it.
typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;

// ---- Regions and clipping ------------------------------------------------------

#define ERROR 0
// An empty result is a success. Callers that look for failure compare with ERROR, which is 0, and
// not with this value.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// ---- Device capabilities -------------------------------------------------------

#define DRIVERVERSION 0
// These are indexes for GetDeviceCaps, not bits. Several answers are bit sets with prefixes of
// their own below: RC_ for RASTERCAPS, CC_ for CURVECAPS, LC_ for LINECAPS, PC_ for POLYGONALCAPS,
// CP_ for CLIPCAPS and TC_ for TEXTCAPS.
#define TECHNOLOGY 2
// Sizes are in millimetres and HORZRES and VERTRES in pixels, so a resolution needs both: 1920
// pixels over 508 mm give 1920 * 25.4 / 508 = 96 per inch.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// Answers to TECHNOLOGY. They share a prefix, and values, with the DrawText flags: DT_RASPRINTER
// and DT_RIGHT are both 2, and the compiler will not notice a mix-up.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

#define CC_NONE 0
#define LC_NONE 0
#define LC_POLYLINE 2
#define LC_STYLED 32
#define LC_WIDE 16
#define LC_WIDESTYLED 64
#define LC_INTERIORS 128
// The PC_ prefix comes back for palette entry flags further down, where PC_EXPLICIT has the same
// value as PC_RECTANGLE.
#define PC_NONE 0
#define PC_RECTANGLE 2
#define PC_INTERIORS 128
#define CP_RECTANGLE 1
#define TC_CR_ANY 0x00000800
#define TC_SA_DOUBLE 0x00000040
#define TC_UA_ABLE 0x00001000
#define TC_SO_ABLE 0x00002000

// ---- System colours ------------------------------------------------------------

#define COLOR_SCROLLBAR 0
// Index 0 is a real colour, which is why the brush form of an index adds one: without it
// COLOR_SCROLLBAR would turn into a null handle.
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// 25 has no name here, so a table indexed by these numbers needs 31 slots, up to COLOR_MENUBAR,
// with one of them unnamed.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// ---- Objects -------------------------------------------------------------------

HGDIOBJ WINAPI GetStockObject(int fnObject);
// Returns the object that was selected before. Keep it and select it back before deleting your
// own, since an object should not be deleted while a DC still uses it. A region is the exception:
// the result is then a complexity such as SIMPLEREGION, or HGDI_ERROR.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj);
BOOL WINAPI DeleteObject(HGDIOBJ hObject);
int WINAPI GetObjectA(HANDLE hgdiobj, int cbBuffer, LPVOID lpvObject);
DWORD WINAPI GetObjectType(HGDIOBJ h);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT uObjectType);

HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF crColor);
HPEN WINAPI CreatePenIndirect(const LOGPEN* lplgpn);
HBRUSH WINAPI CreateSolidBrush(COLORREF crColor);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lplb);

// The parameters follow the members of LOGFONTA in order. The DWORDs from fdwItalic to
// fdwPitchAndFamily correspond to single bytes there, so values above 255 do not fit.
HFONT WINAPI CreateFontA(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                         DWORD fdwItalic, DWORD fdwUnderline, DWORD fdwStrikeOut, DWORD fdwCharSet,
                         DWORD fdwOutputPrecision, DWORD fdwClipPrecision, DWORD fdwQuality,
                         DWORD fdwPitchAndFamily, LPCSTR lpszFace);
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);

// The right and bottom edges lie outside the region: (0, 0, 10, 10) covers pixels 0 to 9 each way,
// 100 in all.
HRGN WINAPI CreateRectRgn(int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
HRGN WINAPI CreateRectRgnIndirect(const RECT* lprc);
BOOL WINAPI SetRectRgn(HRGN hrgn, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);

// ---- Device contexts -----------------------------------------------------------

int WINAPI SaveDC(HDC hdc);
// A positive nSavedDC is a level that SaveDC returned, a negative one counts back from the latest.
// After three saves, -1 and 3 name the same state, as do -3 and 1. Levels above the restored one
// are dropped. Metafile records store the form that counts back.
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI GetDeviceCaps(HDC hdc, int nIndex);

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF crColor);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF crColor);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int iBkMode);
int WINAPI GetBkMode(HDC hdc);
// Returns the previous flags, and GDI_ERROR on failure, because 0 is a valid set: TA_LEFT with
// TA_TOP.
UINT WINAPI SetTextAlign(HDC hdc, UINT fMode);
UINT WINAPI GetTextAlign(HDC hdc);

int WINAPI IntersectClipRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
// The DC takes a copy, so the caller still owns hrgn and deletes it. The region is in device
// units, whereas IntersectClipRect takes logical ones. A null region removes the clipping.
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
int WINAPI GetClipBox(HDC hdc, LPRECT lprc);

// ---- Mapping modes and transforms ----------------------------------------------

int WINAPI SetMapMode(HDC hdc, int fnMapMode);
int WINAPI GetMapMode(HDC hdc);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint);
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lpPoint);
BOOL WINAPI SetWindowExtEx(HDC hdc, int nXExtent, int nYExtent, LPSIZE lpSize);
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpSize);
BOOL WINAPI SetViewportOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint);
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lpPoint);
BOOL WINAPI SetViewportExtEx(HDC hdc, int nXExtent, int nYExtent, LPSIZE lpSize);
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpSize);
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int nXOffset, int nYOffset, LPPOINT lpPoint);
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int nXOffset, int nYOffset, LPPOINT lpPoint);

int WINAPI SetGraphicsMode(HDC hdc, int iMode);
int WINAPI GetGraphicsMode(HDC hdc);
BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpXform);
BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* lpXform, DWORD iMode);
BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpXform);

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount);
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount);

// ---- Lines and figures ---------------------------------------------------------

DWORD WINAPI MoveTo(HDC hdc, int X, int Y);  // the 16-bit form: old position as MAKELONG(x, y)
BOOL WINAPI MoveToEx(HDC hdc, int X, int Y, LPPOINT lpPoint);
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lpPoint);
// The end point is not drawn but becomes the current position: from (0, 0) to (5, 0) pixels 0 to 4
// are set. Chained calls thus do not draw a joint twice, which matters with R2_XORPEN.
BOOL WINAPI LineTo(HDC hdc, int nXEnd, int nYEnd);
BOOL WINAPI Polyline(HDC hdc, const POINT* lppt, int cPoints);
BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
COLORREF WINAPI SetPixel(HDC hdc, int X, int Y, COLORREF crColor);
COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos);

// ---- Text ----------------------------------------------------------------------

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int cbString, LPSIZE lpSize);
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE lpSize);
int WINAPI GetTextFaceA(HDC hdc, int nCount, LPSTR lpFaceName);
BOOL WINAPI TextOutA(HDC hdc, int nXStart, int nYStart, LPCSTR lpString, int cbString);
BOOL WINAPI ExtTextOutA(HDC hdc, int X, int Y, UINT fuOptions, const RECT* lprc, LPCSTR lpString, UINT cbCount,
                        const INT* lpDx);

// ---- Shapes: regions, clipping, paths, extended pens, hatched brushes, figures --

#define RGN_AND 1
// Taking one axis, with a first source of 0..10 and a second of 5..15: RGN_AND gives 5..10, RGN_OR
// 0..15, RGN_XOR 0..5 and 10..15, RGN_DIFF 0..5. RGN_COPY looks at the first source alone.
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RGN_MIN RGN_AND
#define RGN_MAX RGN_COPY

// The two differ where outlines overlap. For two nested squares drawn in the same direction, the
// inner one is crossed twice and stays empty with ALTERNATE, but has winding number 2 and is
// filled with WINDING.
#define ALTERNATE 1
#define WINDING 2

#define RDH_RECTANGLES 1

typedef struct _RGNDATAHEADER {
    DWORD dwSize;    // of this header, 32
    DWORD iType;     // RDH_RECTANGLES
    DWORD nCount;    // rectangles that follow
    DWORD nRgnSize;  // bytes of the rectangles (may be 0)
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

// Buffer stands for nCount RECTs of 16 bytes, so a region of three rectangles takes 32 + 3 * 16 =
// 80 bytes. Compute sizes from the header: sizeof(RGNDATA) also counts the placeholder and its
// padding.
typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

// Raster operations of pens and brushes (SetROP2).
#define R2_BLACK 1
// Each value is one more than a four-bit truth table whose bit number is pen * 2 + destination.
// R2_XORPEN is 7, table 0110: set where exactly one of the two is set. R2_COPYPEN is 13, table
// 1100: set wherever the pen is.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
// The round cap is 0 and cannot be tested with a single AND: mask first, then compare. The same
// holds for PS_JOIN_ROUND and PS_COSMETIC with their own masks.
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

#define OBJ_EXTPEN 11

// The tail holds elpNumEntries style entries. elpHatch is as wide as a pointer, so with 8-byte
// pointers the entries start at offset 28 and a pen with two of them takes 36 bytes.
// winplat::emr::ExtCreatePen has a 32-bit hatch and a bitmap ahead of the style, so the fields are
// moved one by one.
typedef struct tagEXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
} EXTLOGPEN, *PEXTLOGPEN, *LPEXTLOGPEN;

// Point types of GetPath and PolyDraw.
#define PT_CLOSEFIGURE 0x01
// PT_CLOSEFIGURE is a flag that may accompany a line or the last point of a curve; the rest are
// values. Clear it before comparing, and compare for equality, since PT_MOVETO (6) contains the
// bits of both PT_LINETO and PT_BEZIERTO.
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprc);
HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);
// nCount is the size of lpData in bytes, not its number of rectangles.
HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
// Called with a null buffer it returns the bytes needed, so callers ask for the size, allocate,
// and call again.
DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
// hrgnDst has to be an existing region, whose contents are replaced; it may also be one of the
// sources.
int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect);
BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn);
BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int WINAPI OffsetClipRgn(HDC hdc, int x, int y);
// Returns 1 when there is a clip region, 0 when there is none and -1 on failure, not a complexity
// as its neighbours do. hrgn must exist already and receives a copy.
int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);
int WINAPI SetMetaRgn(HDC hdc);
int WINAPI GetMetaRgn(HDC hdc, HRGN hrgn);

BOOL WINAPI BeginPath(HDC hdc);
BOOL WINAPI EndPath(HDC hdc);
BOOL WINAPI AbortPath(HDC hdc);
BOOL WINAPI CloseFigure(HDC hdc);
// Works on a path closed by EndPath and uses it up, as do the stroking calls. To fill and outline
// the same path use StrokeAndFillPath, because a StrokePath after this call finds no path.
BOOL WINAPI FillPath(HDC hdc);
BOOL WINAPI StrokePath(HDC hdc);
BOOL WINAPI StrokeAndFillPath(HDC hdc);
BOOL WINAPI SelectClipPath(HDC hdc, int mode);
BOOL WINAPI FlattenPath(HDC hdc);
BOOL WINAPI WidenPath(HDC hdc);
HRGN WINAPI PathToRegion(HDC hdc);
int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt);

HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                         const DWORD* pstyle);
BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, PFLOAT old);
BOOL WINAPI GetMiterLimit(HDC hdc, PFLOAT plimit);

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
// The points of the polygons lie one after another, and asz gives the count of each: counts 3 and
// 4 take points 0 to 2 and 3 to 6, so apt must hold their sum, 7.
BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);
BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
// Takes a start point and three more for each curve, so two curves need 7 points. PolyBezierTo
// starts at the current position and needs 6.
BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt);
BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt);
BOOL WINAPI PolyDraw(HDC hdc, const POINT* apt, const BYTE* aj, int cpt);
BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The first four numbers are the box of the ellipse. The last four are two points whose rays from
// its centre mark the start and the end; they need not lie on the curve.
BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL WINAPI ArcTo(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL WINAPI Pie(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL WINAPI AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT StartAngle, FLOAT SweepAngle);
int WINAPI SetArcDirection(HDC hdc, int dir);
int WINAPI GetArcDirection(HDC hdc);
int WINAPI SetPolyFillMode(HDC hdc, int mode);
int WINAPI GetPolyFillMode(HDC hdc);
int WINAPI SetROP2(HDC hdc, int rop2);
int WINAPI GetROP2(HDC hdc);
BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color);

// ---- Drawing calls of USER -----------------------------------------------------

DWORD WINAPI GetSysColor(int nIndex);
// The brush belongs to the system, so callers do not delete it.
HBRUSH WINAPI GetSysColorBrush(int nIndex);
// hbr may also be a system colour index plus one, (HBRUSH)(COLOR_WINDOW + 1).
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc);
BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc);
// With DT_CALCRECT, lpRect is changed to fit the text and nothing is drawn, hence the non-const
// pointer. An nCount of -1 means the string ends at its NUL.
int WINAPI DrawTextA(HDC hDC, LPCSTR lpString, int nCount, LPRECT lpRect, UINT uFormat);

// ---- Bitmaps, blits, palettes and wide text ------------------------------------

#define OBJ_PAL 5
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// DIB compressions and colour-table usage.
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_JPEG 4
#define BI_PNG 5
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indexes into the DC's palette instead of RGBQUADs: 512 bytes
// for 256 colours, not 1024. Code that finds the bits behind the table has to know the usage.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// Blue comes first, the reverse of COLORREF and PALETTEENTRY. Read as a little-endian DWORD, pure
// red is 0x00FF0000 here and 0x000000FF as a COLORREF, so a conversion swaps the two bytes.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

// Twelve bytes against the 40 of BITMAPINFOHEADER. Both begin with their own size, which is how a
// reader tells them apart; the colour table behind this one consists of RGBTRIPLEs.
typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER;

// Rows of an uncompressed bitmap are padded to 4 bytes: (biWidth * biBitCount + 31) / 32 * 4. Five
// pixels of 24 bits are 120 bits, which gives 16 bytes a row.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 stands for the full table at 8 bits or fewer: 256 entries for 8 bits, 16 for 4.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

// Raster operations: the truth table of pattern, source and destination in bits
// 16..23, as the old system encoded them.
#define SRCCOPY 0x00CC0020
// Bit number pattern * 4 + source * 2 + destination of the table is the result for those inputs.
// So pattern alone is F0, source CC and destination AA, and others follow by combining them: CC |
// AA is EE here, CC & AA is 88, CC ^ AA is 66.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// Moves the table of back from bits 16..23 to 24..31 and drops its other bits, while fore is kept
// whole and so must have a zero top byte. MAKEROP4(SRCCOPY, PATCOPY) is 0xF0CC0020. MaskBlt
// applies fore where the mask is 1 and back where it is 0.
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// The four bytes fit the 32-bit op of an alpha blend record. On a little-endian machine a constant
// alpha of 128 with AC_SRC_ALPHA reads as 0x01800000. With AC_SRC_ALPHA the source's colours must
// already be multiplied by their alpha.
typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

// palNumEntries entries of 4 bytes follow the two words, so a palette of 256 takes 4 + 256 * 4 =
// 1028 bytes; the declared array holds just the first.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define DEFAULT_PALETTE 15

// Rows in lpvBits are padded to 2 bytes, not to the 4 of a DIB: a monochrome row of 10 pixels
// takes 2 bytes here and 4 there.
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cPlanes, UINT cBitsPerPel, const VOID* lpvBits);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT iUsage, VOID** ppvBits, HANDLE hSection,
                                DWORD dwOffset);
HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* lpbmih, DWORD fdwInit, const VOID* lpbInit,
                              const BITMAPINFO* lpbmi, UINT fuUsage);
// A new memory DC holds a monochrome bitmap of one pixel. Select a real bitmap before drawing, and
// pass the original DC to CreateCompatibleBitmap, since the memory DC would yield a monochrome
// one. It is released with DeleteDC.
HDC WINAPI CreateCompatibleDC(HDC hdc);
int WINAPI GetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, LPVOID lpvBits, LPBITMAPINFO lpbi,
                     UINT uUsage);

int WINAPI SetStretchBltMode(HDC hdc, int iStretchMode);
int WINAPI GetStretchBltMode(HDC hdc);

BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                   DWORD dwRop);
BOOL WINAPI StretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest,
                       HDC hdcSrc, int nXOriginSrc, int nYOriginSrc, int nWidthSrc, int nHeightSrc, DWORD dwRop);
BOOL WINAPI PatBlt(HDC hdc, int nXLeft, int nYLeft, int nWidth, int nHeight, DWORD dwRop);
BOOL WINAPI MaskBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                    HBITMAP hbmMask, int xMask, int yMask, DWORD dwRop);
// lpPoint holds three corners, the images of the source's upper left, upper right and lower left.
// The fourth is second + third - first: (0, 0), (10, 2) and (3, 8) put it at (13, 10).
BOOL WINAPI PlgBlt(HDC hdcDest, const POINT* lpPoint, HDC hdcSrc, int nXSrc, int nYSrc, int nWidth, int nHeight,
                   HBITMAP hbmMask, int xMask, int yMask);
BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                       int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                           int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);
int WINAPI StretchDIBits(HDC hdc, int XDest, int YDest, int nDestWidth, int nDestHeight, int XSrc, int YSrc,
                         int nSrcWidth, int nSrcHeight, const VOID* lpBits, const BITMAPINFO* lpBitsInfo,
                         UINT iUsage, DWORD dwRop);
int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, DWORD dwWidth, DWORD dwHeight, int XSrc, int YSrc,
                             UINT uStartScan, UINT cScanLines, const VOID* lpvBits, const BITMAPINFO* lpbmi,
                             UINT fuColorUse);

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbmp);
HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage);
HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL hglbDIBPacked, UINT fuColorSpec);

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lplgpl);
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL bForceBackground);
UINT WINAPI RealizePalette(HDC hdc);
UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF crColor);
UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStartIndex, UINT nEntries, LPPALETTEENTRY lppe);
COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF crColor);

#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000
// lpDx then holds a pair of advances, x and y, for each character, so the array has twice cbCount
// entries.
#define ETO_PDY 0x2000

typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;   // tenths of a degree, counter-clockwise: the baseline's angle
    LONG lfOrientation;  // tenths of a degree: each character's angle
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

typedef struct tagPOLYTEXTA {
    int x;
    int y;
    UINT n;
    LPCSTR lpstr;
    UINT uiFlags;
    RECT rcl;
    int* pdx;
} POLYTEXTA, *PPOLYTEXTA, *LPPOLYTEXTA;

typedef struct tagPOLYTEXTW {
    int x;
    int y;
    UINT n;
    LPCWSTR lpstr;
    UINT uiFlags;
    RECT rcl;
    int* pdx;
} POLYTEXTW, *PPOLYTEXTW, *LPPOLYTEXTW;

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
HFONT WINAPI CreateFontW(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                         DWORD fdwItalic, DWORD fdwUnderline, DWORD fdwStrikeOut, DWORD fdwCharSet,
                         DWORD fdwOutputPrecision, DWORD fdwClipPrecision, DWORD fdwQuality,
                         DWORD fdwPitchAndFamily, LPCWSTR lpszFace);
BOOL WINAPI TextOutW(HDC hdc, int nXStart, int nYStart, LPCWSTR lpString, int cchString);
// cbCount counts UTF-16 units, not bytes, and lpDx, when given, has one advance for each unit
// unless ETO_PDY doubles them.
BOOL WINAPI ExtTextOutW(HDC hdc, int X, int Y, UINT fuOptions, const RECT* lprc, LPCWSTR lpString, UINT cbCount,
                        const INT* lpDx);
BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int cbString, LPSIZE lpSize);
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize);
BOOL WINAPI PolyTextOutA(HDC hdc, const POLYTEXTA* pptxt, int cStrings);
BOOL WINAPI PolyTextOutW(HDC hdc, const POLYTEXTW* pptxt, int cStrings);
int WINAPI SetTextCharacterExtra(HDC hdc, int nCharExtra);
int WINAPI GetTextCharacterExtra(HDC hdc);
// nBreakExtra is the total to spread over nBreakCount break characters, not the amount for each:
// 12 over 3 widens each by 4. The setting stays in the DC, so reset it with zeros after the line.
BOOL WINAPI SetTextJustification(HDC hdc, int nBreakExtra, int nBreakCount);

// Macros ignore namespaces, so CreateFont, ExtTextOut and PolyTextOut are also replaced inside
// winplat::emr. Include this header ahead of emf_records.h, so that the layouts' definitions and
// their uses are renamed alike.
#define GetObject GetObjectA
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define GetTextMetrics GetTextMetricsA
#define GetTextExtentPoint GetTextExtentPointA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextFace GetTextFaceA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define PolyTextOut PolyTextOutA
#define DrawText DrawTextA

// ---- Enhanced metafiles: reading, playing and recording ------------------------

typedef RECT RECTL, *PRECTL, *LPRECTL;
// An alias, not a struct of its own: a RECTL or POINTL can be passed where a RECT or POINT is
// wanted, but functions cannot be overloaded on the difference.
typedef POINT POINTL, *PPOINTL, *LPPOINTL;
typedef SIZE SIZEL, *PSIZEL, *LPSIZEL;

#define ENHMETA_SIGNATURE 0x464D4520
// Set in an object index, this bit marks a stock object whose number is in the low bits:
// 0x80000005 selects NULL_BRUSH. Test it before using the index on the handle table, where it
// would lie far outside.
#define ENHMETA_STOCK_OBJECT 0x80000000

#define OBJ_ENHMETADC 12
#define OBJ_METAFILE 9
#define OBJ_ENHMETAFILE 13
#define MWT_SET 4

#define EMR_HEADER 1
#define EMR_POLYBEZIER 2
#define EMR_POLYGON 3
#define EMR_POLYLINE 4
#define EMR_POLYBEZIERTO 5
#define EMR_POLYLINETO 6
#define EMR_POLYPOLYLINE 7
#define EMR_POLYPOLYGON 8
#define EMR_SETWINDOWEXTEX 9
#define EMR_SETWINDOWORGEX 10
#define EMR_SETVIEWPORTEXTEX 11
#define EMR_SETVIEWPORTORGEX 12
#define EMR_SETBRUSHORGEX 13
#define EMR_EOF 14
#define EMR_SETPIXELV 15
#define EMR_SETMAPPERFLAGS 16
#define EMR_SETMAPMODE 17
#define EMR_SETBKMODE 18
#define EMR_SETPOLYFILLMODE 19
#define EMR_SETROP2 20
#define EMR_SETSTRETCHBLTMODE 21
#define EMR_SETTEXTALIGN 22
#define EMR_SETCOLORADJUSTMENT 23
#define EMR_SETTEXTCOLOR 24
#define EMR_SETBKCOLOR 25
#define EMR_OFFSETCLIPRGN 26
#define EMR_MOVETOEX 27
#define EMR_SETMETARGN 28
#define EMR_EXCLUDECLIPRECT 29
#define EMR_INTERSECTCLIPRECT 30
#define EMR_SCALEVIEWPORTEXTEX 31
#define EMR_SCALEWINDOWEXTEX 32
#define EMR_SAVEDC 33
#define EMR_RESTOREDC 34
#define EMR_SETWORLDTRANSFORM 35
#define EMR_MODIFYWORLDTRANSFORM 36
#define EMR_SELECTOBJECT 37
#define EMR_CREATEPEN 38
#define EMR_CREATEBRUSHINDIRECT 39
#define EMR_DELETEOBJECT 40
#define EMR_ANGLEARC 41
#define EMR_ELLIPSE 42
#define EMR_RECTANGLE 43
#define EMR_ROUNDRECT 44
#define EMR_ARC 45
#define EMR_CHORD 46
#define EMR_PIE 47
#define EMR_SELECTPALETTE 48
#define EMR_CREATEPALETTE 49
#define EMR_SETPALETTEENTRIES 50
#define EMR_RESIZEPALETTE 51
#define EMR_REALIZEPALETTE 52
#define EMR_EXTFLOODFILL 53
#define EMR_LINETO 54
#define EMR_ARCTO 55
#define EMR_POLYDRAW 56
#define EMR_SETARCDIRECTION 57
#define EMR_SETMITERLIMIT 58
#define EMR_BEGINPATH 59
#define EMR_ENDPATH 60
#define EMR_CLOSEFIGURE 61
#define EMR_FILLPATH 62
#define EMR_STROKEANDFILLPATH 63
#define EMR_STROKEPATH 64
#define EMR_FLATTENPATH 65
#define EMR_WIDENPATH 66
#define EMR_SELECTCLIPPATH 67
#define EMR_ABORTPATH 68
#define EMR_GDICOMMENT 70
#define EMR_FILLRGN 71
#define EMR_FRAMERGN 72
#define EMR_INVERTRGN 73
#define EMR_PAINTRGN 74
#define EMR_EXTSELECTCLIPRGN 75
#define EMR_BITBLT 76
#define EMR_STRETCHBLT 77
#define EMR_MASKBLT 78
#define EMR_PLGBLT 79
#define EMR_SETDIBITSTODEVICE 80
#define EMR_STRETCHDIBITS 81
#define EMR_EXTCREATEFONTINDIRECTW 82
#define EMR_EXTTEXTOUTA 83
#define EMR_EXTTEXTOUTW 84
// The 16-bit forms store a point in 4 bytes instead of 8. Up to EMR_POLYPOLYGON16 each number is
// its 32-bit form's plus 83, as 2 and 85 are; EMR_POLYDRAW16 breaks the pattern, 56 against 92.
#define EMR_POLYBEZIER16 85
#define EMR_POLYGON16 86
#define EMR_POLYLINE16 87
#define EMR_POLYBEZIERTO16 88
#define EMR_POLYLINETO16 89
#define EMR_POLYPOLYLINE16 90
#define EMR_POLYPOLYGON16 91
#define EMR_POLYDRAW16 92
#define EMR_CREATEMONOBRUSH 93
#define EMR_CREATEDIBPATTERNBRUSHPT 94
#define EMR_EXTCREATEPEN 95
#define EMR_POLYTEXTOUTA 96
#define EMR_POLYTEXTOUTW 97
#define EMR_SMALLTEXTOUT 108
#define EMR_ALPHABLEND 114
#define EMR_TRANSPARENTBLT 116
#define EMR_SETTEXTJUSTIFICATION 120

// The first record of every enhanced metafile. Files written before the two
// extensions end after szlMillimeters (88 bytes) or after bOpenGL (100 bytes).
typedef struct tagENHMETAHEADER {
    DWORD iType;
    // Decides which of the later members exist: compare it with 88, 100 and 108 before reading
    // past szlMillimeters. The signature lies at offset 40, nBytes at 48 and nRecords at 52, the
    // places emf_records.h names for writers.
    DWORD nSize;
    RECTL rclBounds;  // device units of the reference device, inclusive
    RECTL rclFrame;   // 0.01 mm, inclusive
    DWORD dSignature;
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    // Counts the slots of the handle table including slot 0, which is reserved for the metafile
    // itself, so a picture that needs three objects at once has 4.
    WORD nHandles;
    WORD sReserved;
    DWORD nDescription;
    DWORD offDescription;
    DWORD nPalEntries;
    SIZEL szlDevice;       // reference device, pixels
    SIZEL szlMillimeters;  // reference device, millimetres
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZEL szlMicrometers;
} ENHMETAHEADER, *PENHMETAHEADER, *LPENHMETAHEADER;

// nSize includes the 8 bytes of type and size and is a multiple of 4, so the next record begins
// nSize bytes after this one. dParm stands for the rest: an EMR_RECTANGLE has 24 bytes and thus 4
// entries.
typedef struct tagENHMETARECORD {
    DWORD iType;
    DWORD nSize;
    DWORD dParm[1];
} ENHMETARECORD, *PENHMETARECORD, *LPENHMETARECORD;

typedef struct tagHANDLETABLE {
    HGDIOBJ objectHandle[1];
} HANDLETABLE, *PHANDLETABLE, *LPHANDLETABLE;

// Called once for each record in file order; returning 0 stops the enumeration. A callback that
// wants the record drawn passes lpht and nHandles on to PlayEnhMetaFileRecord, which keeps created
// objects in that table for later records.
typedef int(CALLBACK* ENHMFENUMPROC)(HDC hdc, HANDLETABLE* lpht, const ENHMETARECORD* lpmr, int nHandles,
                                     LPARAM data);

HENHMETAFILE WINAPI GetEnhMetaFileA(LPCSTR lpszMetaFile);
HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpszMetaFile);
UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT cbBuffer, LPENHMETAHEADER lpemh);
// A null buffer asks for the size in bytes, so callers query, allocate and call again.
UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hemf, UINT cbBuffer, LPBYTE lpbBuffer);
HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT cbBuffer, const BYTE* lpData);
HENHMETAFILE WINAPI CopyEnhMetaFileA(HENHMETAFILE hemfSrc, LPCSTR lpszFile);
BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hemf);
BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* lpRect);
BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hemf, ENHMFENUMPROC lpEnhMetaFunc, LPVOID lpData,
                            const RECT* lpRect);
BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandletable, const ENHMETARECORD* lpEnhMetaRecord,
                                  UINT nHandles);

// A DC that records every drawing call into a metafile, in a file (lpFilename) or in
// memory (null). lpRect is the picture frame in 0.01 mm; null: the bounds of what
// was drawn. lpDescription: the program's name, a NUL, the picture's name, two NULs.
HDC WINAPI CreateEnhMetaFileA(HDC hdcRef, LPCSTR lpFilename, const RECT* lpRect, LPCSTR lpDescription);
HDC WINAPI CreateEnhMetaFileW(HDC hdcRef, LPCWSTR lpFilename, const RECT* lpRect, LPCWSTR lpDescription);
// Ends the recording and the DC with it; hdc must not be used afterwards. The caller owns the
// returned metafile and releases it with DeleteEnhMetaFile.
HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc);

#define GetEnhMetaFile GetEnhMetaFileA
#define CopyEnhMetaFile CopyEnhMetaFileA
#define CreateEnhMetaFile CreateEnhMetaFileA
