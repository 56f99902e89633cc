// Start-up, the window class and the window procedure of the viewers. Messages and
// commands are looked up in constant tables of {number, handler} rows, searched
// from the first row; what has no row goes to DefWindowProcA.
#include "viewer.h"

#include "viewer_ids.h"

// The extern declaration in viewer.h gives this array external linkage; a const defined here
// without it would stay private to this source.
const char szAppName[] = VIEWER_NAME;
LONG cxClient = 0;
LONG cyClient = 0;

namespace {

typedef LRESULT (*Handler)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

struct Row {
    UINT number;
    Handler handler;
};

// Adjacent literals join at compile time, giving "Brannic: the picture at its true size, upright"
// in the upright build.
const char kCaption[] = VIEWER_NAME ": " VIEWER_DESCRIPTION;
const char kAboutText[] = "Enhanced Metafile Demo Program\n"
                          "Draws pellum.emf at its real size and prints it in the middle of the page.";
const char kPrintError[] = "Error encountered during printing";

LRESULT OnCreate(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT OnSize(HWND, UINT, WPARAM, LPARAM lParam)
{
    // WM_SIZE packs the client width in the low word and the height in the high word: lParam
    // 0x01900258 gives 600 by 400.
    cxClient = LOWORD(lParam);
    cyClient = HIWORD(lParam);
    return 0;
}

LRESULT OnPaint(HWND hwnd, UINT, WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
    // EndPaint must follow even when nothing was drawn.
    HDC hdc = BeginPaint(hwnd, &ps);
    DrawPicture(hwnd, hdc, cxClient, cyClient);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnPrint(HWND hwnd, UINT, WPARAM, LPARAM)
{
    // PrintPicture runs inside this handler, so the hourglass has to be set before the call. The
    // ShowCursor pair must stay balanced, as the display count outlives the command.
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
    ShowCursor(TRUE);
    BOOL printed = PrintPicture(hwnd);
    ShowCursor(FALSE);
    SetCursor(LoadCursorA(NULL, IDC_ARROW));
    // The box waits for an answer, so it comes after the arrow is back.
    if (!printed)
        MessageBoxA(hwnd, kPrintError, szAppName, MB_OK | MB_ICONINFORMATION);
    return 0;
}

LRESULT OnExit(HWND hwnd, UINT, WPARAM, LPARAM)
{
    // WM_CLOSE has no row in MessageTable, so DefWindowProcA destroys the window; OnDestroy then
    // posts the quit message that ends WinMain's loop.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    return 0;
}

LRESULT OnAbout(HWND hwnd, UINT, WPARAM, LPARAM)
{
    MessageBoxA(hwnd, kAboutText, szAppName, MB_OK | MB_ICONINFORMATION);
    return 0;
}

const Row CommandTable[] = {
    {IDM_PRINT, OnPrint},
    {IDM_EXIT, OnExit},
    {IDM_ABOUT, OnAbout},
};

// The whole wParam is the command: a notification code in the high word is no menu command.
LRESULT OnCommand(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const Row& row : CommandTable)
        if (wParam == row.number)
            return row.handler(hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT OnDestroy(HWND, UINT, WPARAM, LPARAM)
{
    PostQuitMessage(0);
    return 0;
}

const Row MessageTable[] = {
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_PAINT, OnPaint},
    {WM_COMMAND, OnCommand},
    {WM_DESTROY, OnDestroy},
};

}  // namespace

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const Row& row : MessageTable)
        if (message == row.number)
            return row.handler(hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateViewerWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance)
{
    if (!hPrevInstance) {
        WNDCLASSA wndclass = {};
        // The picture is centred, so a change of either dimension moves all of it and the whole
        // client area must be repainted.
        wndclass.style = CS_HREDRAW | CS_VREDRAW;
        wndclass.lpfnWndProc = WndProc;
        wndclass.cbClsExtra = 0;
        wndclass.cbWndExtra = 0;
        wndclass.hInstance = hInstance;
        wndclass.hIcon = LoadIconA(NULL, IDI_APPLICATION);
        wndclass.hCursor = LoadCursorA(NULL, IDC_ARROW);
        wndclass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wndclass.lpszMenuName = "EMF";
        wndclass.lpszClassName = szAppName;
        if (!RegisterClassA(&wndclass))
            return NULL;
    }
    return CreateWindowExA(0, szAppName, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, NULL, NULL, hInstance, NULL);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    // The name must be settled before UpdateWindow, which sends the first WM_PAINT straight to the
    // window procedure, ahead of the loop.
    NamePicture(lpCmdLine);
#ifdef WINPLAT_MESSAGES_32
    // The platform packs messages the 32-bit way for this program.
    winplat_set_message_convention(WINPLAT_MESSAGES_32);
#endif
    HWND hwnd = CreateViewerWindow(hInstance, hPrevInstance);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // WM_QUIT carries the value given to PostQuitMessage, so a normal close returns 0, while a
    // failed start returns 1.
    return static_cast<int>(msg.wParam);
}
