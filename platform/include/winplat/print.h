// Printer device contexts and print jobs: CreateDC for a printer and the document
// and page calls. The pages of a document are drawn as PDF; the job goes to a CUPS
// queue, or to a file when the port (or the document's output) names one.
#pragma once

#include <winplat/types.h>

typedef struct _devicemodeA DEVMODEA;  // never read: printers take their defaults

typedef struct _DOCINFOA {
    int cbSize;            // the three-field form ends after lpszOutput
    LPCSTR lpszDocName;    // the job's title
    LPCSTR lpszOutput;     // a file to write instead of the port, or NULL
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFOA, *LPDOCINFOA;
typedef DOCINFOA DOCINFO;
typedef LPDOCINFOA LPDOCINFO;

#define SP_ERROR (-1)

// driver is accepted as any name; device names the CUPS queue; port "FILE:/path" or
// an absolute path sends the document to that file instead.
HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort, const DEVMODEA* pdm);
int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi);
int WINAPI StartPage(HDC hdc);
int WINAPI EndPage(HDC hdc);
int WINAPI EndDoc(HDC hdc);
int WINAPI AbortDoc(HDC hdc);

#define CreateDC CreateDCA
#define StartDoc StartDocA
