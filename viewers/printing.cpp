// Printing the picture: the default printer from WIN.INI's device line, one page
// with the picture centred on its printable area.
#include <cstddef>
#include <cstring>

#include "viewer.h"

BOOL PrintPicture(HWND hwnd)
{
    BOOL success = TRUE;
    char szPrinter[80];
    char *szDevice, *szDriver, *szOutput;

    GetProfileStringA("windows", "device", ",,,", szPrinter, sizeof szPrinter);
    if (!SplitPrinterLine(szPrinter, &szDevice, &szDriver, &szOutput))
        return FALSE;

    HDC hdcPrn = CreateDCA(szDriver, szDevice, szOutput, NULL);
    if (!hdcPrn)
        return FALSE;

    int xPage = GetDeviceCaps(hdcPrn, HORZRES);
    int yPage = GetDeviceCaps(hdcPrn, VERTRES);

    static char szDocName[sizeof VIEWER_NAME ": Printing"];
    strcpy(szDocName, szAppName);
    strcat(szDocName, ": Printing");
    // The three-field DOCINFO: size, document name, output (none: the printer's port).
    DOCINFOA di = {};
    di.cbSize = offsetof(DOCINFOA, lpszDatatype);
    di.lpszDocName = szDocName;
    di.lpszOutput = NULL;

    if (StartDocA(hdcPrn, &di) > 0) {
        if (StartPage(hdcPrn) > 0) {
            DrawPicture(hwnd, hdcPrn, xPage, yPage);
            if (EndPage(hdcPrn) <= 0)
                success = FALSE;
        } else {
            success = FALSE;
        }
        if (EndDoc(hdcPrn) <= 0)
            success = FALSE;
    } else {
        success = FALSE;
    }

    DeleteDC(hdcPrn);
    return success;
}
