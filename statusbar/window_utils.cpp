// Window utilities: modal dialogs, number settings and pumping messages
// during long operations.
#include "statusbar_internal.h"

namespace {

// The run-time library's integer conversion: in radix 10 a signed value with
// a leading minus sign, in any other radix the value's 16 bits as an unsigned
// number; digits above 9 in lower case. False for a radix outside 2 to 36.
bool int_to_text(short value, int radix, char* out)
{
    if (radix < 2 || radix > 36)
        return false;
    unsigned magnitude;
    bool negative = false;
    if (radix == 10 && value < 0) {
        negative = true;
        magnitude = static_cast<unsigned>(-static_cast<int>(value));
    } else {
        magnitude = static_cast<WORD>(value);
    }
    char digits[17];
    int count = 0;
    do {
        unsigned d = magnitude % static_cast<unsigned>(radix);
        digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    if (negative)
        *out++ = '-';
    while (count)
        *out++ = digits[--count];
    *out = 0;
    return true;
}

}  // namespace

short RunDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc, LONG initValue)
{
    FARPROC procInstance = MakeProcInstance(dialogProc, appInstance);
    INT_PTR result = DialogBoxParam(instance, templateName, owner, reinterpret_cast<DLGPROC>(procInstance),
                                    static_cast<LPARAM>(initValue));
    FreeProcInstance(procInstance);
    return static_cast<short>(result);
}

BOOL WriteIniInt(LPCSTR section, LPCSTR key, short value, short radix, LPCSTR fileName)
{
    char text[18];
    if (!int_to_text(value, radix, text))
        return 0;
    return WritePrivateProfileString(section, key, text, fileName);
}

short PumpMessages(void)
{
    short result = 1;
    WPARAM quitCode = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            result = 0;
            quitCode = msg.wParam;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The quit belongs to the main loop: put it back for it once the queue is
    // empty, so the program ends when the running handler returns.
    if (result == 0)
        PostQuitMessage(static_cast<int>(quitCode));
    return result;
}
