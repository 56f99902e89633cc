// The metafile viewer shell, built twice from the same sources: as Ostrel, which
// turns the picture by 45 degrees about the centre (VIEWER_ROTATED defined), and
// as Brannic, which draws it upright. Both show pellum.emf at its true size, centred
// in the window, and print it centred on the printable area of the default printer.
#pragma once

#include <windows.h>

#ifdef VIEWER_ROTATED
#define VIEWER_NAME "Ostrel"
#define VIEWER_DESCRIPTION "the picture at its true size, turned by 45 degrees"
#else
#define VIEWER_NAME "Brannic"
#define VIEWER_DESCRIPTION "the picture at its true size, upright"
#endif

// The program name: window class, start of the caption, message box captions and
// the print job's name.
extern const char szAppName[];

// The client area's size as the last WM_SIZE gave it; 0 until then.
extern LONG cxClient;
extern LONG cyClient;

// Registers the window class when there is no previous instance (under Win32 there
// never is) and creates the main window, without showing it: start-up's first two
// steps. 0 when either fails.
HWND CreateViewerWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance);

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Prints the picture on one page of the printer named by WIN.INI's device line;
// nonzero when every step succeeded.
BOOL PrintPicture(HWND hwnd);

// Draws the picture at its true size centred in an area of cx by cy pixels of hdc;
// nothing when the file cannot be opened. hwnd is not used.
void DrawPicture(HWND hwnd, HDC hdc, int cx, int cy);

// The picture's file: "pellum.emf" unless the command line names another.
extern char szPicture[260];

// Takes the picture's file from the command line (the whole line, or the part in
// quotes); an empty line means pellum.emf.
void NamePicture(LPCSTR commandLine);

// Opens the picture as an enhanced metafile: pellum.emf as it is, or the named
// file, an enhanced or Windows metafile by its content. NULL when it cannot be
// shown; for a named file the reason goes to standard error, once.
HENHMETAFILE OpenPictureFile();

// Cuts a printer line ("device,driver,port") in place into its three names; the
// device name may hold blanks. FALSE when any of the three is missing.
BOOL SplitPrinterLine(char* line, char** device, char** driver, char** port);

// The destination rectangles, in logical units (0.01 mm, y upward), of a picture
// frame W wide and H high: Ostrel's, centred on the logical origin, and Brannic's,
// centred in an area Lx by Ly whose bottom-left corner is the origin.
RECT RotatedDestination(LONG W, LONG H);
RECT UprightDestination(LONG Lx, LONG Ly, LONG W, LONG H);

// Ostrel's angle: 3.14159 / 4 radians, a hair under 45 degrees.
#define VIEWER_ANGLE 0.7853975
