// Basic types, handle types and helper macros of the platform's Windows API.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling-convention and pointer-size words of the Windows sources; they mean nothing here.
#define WINAPI
#define CALLBACK
#define PASCAL
#define APIENTRY
#define FAR
#define NEAR
#define far
#define near
#define _far
#define _near
#define __far
#define __near
#define _export
#define __export
#define CONST const

#ifndef NULL
#define NULL 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef int BOOL;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef FLOAT* PFLOAT;
typedef void VOID;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;

// Pointer-sized, so that pointers travel in messages as they do on Windows.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

// UTF-16 code units, as the wide calls and metafiles hold them.
typedef char16_t WCHAR;
typedef WCHAR *PWSTR, *LPWSTR;
typedef const WCHAR *PCWSTR, *LPCWSTR;
typedef char *PSTR, *NPSTR, *LPSTR;
typedef const char *PCSTR, *LPCSTR;
typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *PBYTE, *LPBYTE;
typedef WORD *PWORD, *LPWORD;
typedef DWORD *PDWORD, *LPDWORD;
typedef LONG *PLONG, *LPLONG;
typedef INT *PINT, *LPINT;
typedef UINT *PUINT, *LPUINT;
typedef BOOL *PBOOL, *LPBOOL;

// The plain names of the 32-bit calls are their ANSI forms.
typedef CHAR TCHAR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;
#define TEXT(s) s

// A handle is a pointer to an incomplete struct whose value is a small integer
// (at most 16 bits: a table index and a generation), so handle types do not mix.
#define WINPLAT_HANDLE_TYPE(name) \
    struct name##__;              \
    typedef struct name##__* name

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
typedef void* HGDIOBJ;

WINPLAT_HANDLE_TYPE(HWND);
WINPLAT_HANDLE_TYPE(HINSTANCE);
typedef HINSTANCE HMODULE;
WINPLAT_HANDLE_TYPE(HTASK);
WINPLAT_HANDLE_TYPE(HGLOBAL);
WINPLAT_HANDLE_TYPE(HLOCAL);
WINPLAT_HANDLE_TYPE(HRSRC);
WINPLAT_HANDLE_TYPE(HMENU);
WINPLAT_HANDLE_TYPE(HACCEL);
WINPLAT_HANDLE_TYPE(HICON);
typedef HICON HCURSOR;
WINPLAT_HANDLE_TYPE(HDC);
WINPLAT_HANDLE_TYPE(HPEN);
WINPLAT_HANDLE_TYPE(HBRUSH);
WINPLAT_HANDLE_TYPE(HFONT);
WINPLAT_HANDLE_TYPE(HBITMAP);
WINPLAT_HANDLE_TYPE(HRGN);
WINPLAT_HANDLE_TYPE(HPALETTE);
WINPLAT_HANDLE_TYPE(HENHMETAFILE);

typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// A procedure address of any signature; void(void) is the type compilers let every
// function pointer be cast to and from without complaint.
typedef void(WINAPI* FARPROC)(void);

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)((DWORD_PTR)(lo) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(hi) & 0xff))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)((DWORD_PTR)(lo) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(hi) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) MAKEINTRESOURCE(i)
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
