// The dialog manager: dialog windows made from templates, laid out in dialog
// units of their font, the modal dialog loop, DefDlgProc, and the dialog
// keyboard (Tab, arrows, Enter, Esc and mnemonics).
//
// A dialog's procedure sees each message first. TRUE means it handled the
// message, and the result is the DWL_MSGRESULT value (for the messages whose
// answer is the procedure's return value, that value itself); FALSE leaves the
// message to the dialog manager's default processing, then DefWindowProc.
//
// A modal dialog runs its own nested loop with its owner disabled. EndDialog
// hides the dialog at once (when its loop is the innermost one it enables the
// owner first, so the owner becomes active again) and ends the loop; the
// window is destroyed once its loop has returned, and DialogBoxParam then
// returns the result.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "user/control_proc.h"
#include "user/dialog_internal.h"

namespace winplat::user {

namespace {

// Turns a dialog template into a window with its controls, then drives it through messages, keys
// and the exported calls. CreateDialogParamA and DialogBoxParamA both load a template and pass it
// to create_dialog; the modal call then gives the window to run_dialog, which shows it and runs
// the loop. Both share one DialogState attached to the window, through which EndDialog,
// DefDlgProcA and MapDialogRect find the procedure, the result and the font units. Sending a
// message can run a dialog procedure that destroys the window, so the creation, loop and message
// paths look the state up again by handle before they go on using it.
constexpr char kDialogClass[] = "#32770";

// Owned by the window through its control pointer. It is attached after CreateWindowExA returns,
// so messages sent during that call find no state and get plain window processing.
struct DialogState : Window::ControlState {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;            // the template's font, or the system font
    bool own_font = false;           // made from the template: deleted with the dialog
    // Measured once at creation; MapDialogRect scales with it later, so it has to match the units
    // the controls were laid out with.
    SIZE base{8, 16};                // dialog base units of the font, pixels
    bool modal = false;
    // Points at a local variable of run_dialog, which must clear it before that variable goes out
    // of scope.
    ModalLoop* loop = nullptr;       // the loop running the dialog, while it runs
    int depth = 0;                   // modal_depth() inside that loop
    HWND owner = nullptr;
    // Recorded before the loop starts, so that EndDialog does not enable an owner that was already
    // disabled beforehand.
    bool owner_was_enabled = false;  // the loop disabled the owner
    // Can be set before any loop exists, when the procedure calls EndDialog from WM_INITDIALOG;
    // run_dialog then skips the loop.
    bool ended = false;              // EndDialog was called
    INT_PTR result = 0;
    HWND saved_focus = nullptr;      // the focus control when the dialog was last deactivated
    // Meaningful only while has_def is true; 0 can therefore be a real id.
    WORD def_id = 0;                 // DM_SETDEFID / the template's default push button
    bool has_def = false;

    ~DialogState() override
    {
        // The stock system font is not deleted here: own_font is set only for a font made by
        // make_template_font.
        if (own_font && font)
            DeleteObject(font);
        // A dialog destroyed while its loop runs ends that loop.
        if (loop)
            end_modal_loop(*loop, result);
    }
};

DialogState* dialog_of(HWND hwnd) { return state_of<DialogState>(hwnd); }

LRESULT CALLBACK dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefDlgProcA(hwnd, msg, wp, lp);
}

// With a message the control can answer for that very key; with null it describes its kind in
// general.
UINT dialog_code(HWND control, const MSG* msg)
{
    return static_cast<UINT>(
        send(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// Accepts both codes because DM_SETDEFID switches a button between the default and the ordinary
// style.
bool is_push_button(HWND control)
{
    return window_from(control) && (dialog_code(control, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// Looks at the control's own style bits, not at its parents. That lets create_dialog choose the
// first focus control while the dialog itself is still hidden.
bool can_take_focus(const Window* c)
{
    return c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

// Returns a copy, because messages sent while walking the list may create or destroy children. A
// handle in the copy can go stale, so users check it with window_from.
std::vector<HWND> controls_of(HWND dialog)
{
    Window* w = window_from(dialog);
    return w ? w->children : std::vector<HWND>{};
}

// Sends WM_COMMAND for a button id as its click would, when the button (if
// there is one) is enabled.
void press(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing control passes this test, so Esc and Enter still reach the procedure of a dialog
    // that has no such button.
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    WPARAM wp;
    LPARAM lp;
    pack_command(id, control, BN_CLICKED, &wp, &lp);
    send(dialog, WM_COMMAND, wp, lp);
}

// Asks by message, so the dialog procedure can answer in place of the stored id. The flag in the
// high word tells a default id of 0 from no default at all.
int default_id(HWND dialog)
{
    LRESULT r = send(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(r) == DC_HASDEFID)
        return LOWORD(r);
    return IDOK;
}

// The control a mnemonic letter names, from the focus onward; Windows goes
// round the dialog starting after the focus control.
bool press_mnemonic(HWND dialog, int ch)
{
    ch = toupper(ch & 0xFF);
    // text_mnemonic returns 0 for text without a mnemonic, so a zero character would match such a
    // control.
    if (!ch)
        return false;
    std::vector<HWND> kids = controls_of(dialog);
    if (kids.empty())
        return false;
    // Stays 0 when the focus is not on a direct child. With five children and the focus on index
    // 3, the order tried is 4, 0, 1, 2, 3: the focus control comes last.
    size_t start = 0;
    HWND focus = GetFocus();
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == focus)
            start = i + 1;
    for (size_t n = 0; n < kids.size(); ++n) {
        HWND c = kids[(start + n) % kids.size()];
        Window* cw = window_from(c);
        if (!can_take_focus(cw))
            continue;
        UINT code = dialog_code(c, nullptr);
        // The text of other kinds, such as what a user typed in an edit box, is not a label and
        // must not be searched for a mnemonic.
        if (!(code & (DLGC_BUTTON | DLGC_STATIC | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        bool static_kind = (code & DLGC_STATIC) != 0;
        // The class name is checked too, because the bit of SS_NOPREFIX belongs to the static
        // class and can mean something else in another class.
        if (static_kind && cw->cls && strcasecmp(cw->cls->name.c_str(), "static") == 0 && (cw->style & SS_NOPREFIX))
            continue;
        if (text_mnemonic(cw->text.c_str()) != ch)
            continue;
        // The search runs to the end of the list without wrapping. The letter counts as used even
        // if no later control can take the focus.
        if (static_kind) {
            // A label's mnemonic moves to the control after it.
            auto it = std::find(kids.begin(), kids.end(), c);
            for (++it; it != kids.end(); ++it) {
                Window* next = window_from(*it);
                if (can_take_focus(next) && !(dialog_code(*it, nullptr) & DLGC_STATIC)) {
                    dialog_set_focus(dialog, *it);
                    break;
                }
            }
            return true;
        }
        // A push button is clicked where it is, without moving the focus; other buttons below get
        // the focus first and then the click.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            send(c, BM_CLICK, 0, 0);
            return true;
        }
        dialog_set_focus(dialog, c);
        send(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Default processing
// ---------------------------------------------------------------------------
LRESULT on_erasebkgnd(HWND hwnd, DialogState&, UINT, WPARAM wp, LPARAM)
{
    auto dc = reinterpret_cast<HDC>(wp);
    if (!dc)
        return 0;
    // A 16-bit program gets one colour message with the kind packed beside the handle, others a
    // message of their own for dialogs. Sending it to the dialog itself lets its procedure pick
    // the brush.
    HBRUSH brush;
    if (speaks_16bit())
        brush = reinterpret_cast<HBRUSH>(
            send(hwnd, WM_CTLCOLOR, wp, MAKELPARAM(handle_value(hwnd), CTLCOLOR_DLG)));
    else
        brush = reinterpret_cast<HBRUSH>(send(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_WINDOW);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    return 1;
}

LRESULT on_close(HWND hwnd, DialogState&, UINT, WPARAM, LPARAM)
{
    // Closing acts like Esc: it sends the Cancel command and leaves ending the dialog to the
    // procedure. A disabled Cancel button therefore blocks closing too.
    press(hwnd, IDCANCEL);
    return 0;
}

LRESULT on_activate(HWND hwnd, DialogState& d, UINT, WPARAM wp, LPARAM lp)
{
    // On deactivation a focus outside the dialog leaves the earlier saved control in place.
    if (activate_state(wp, lp) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (IsChild(hwnd, f))
            d.saved_focus = f;
        return 0;
    }
    if (IsIconic(hwnd))
        return 0;
    // The saved control may have been destroyed, hidden or disabled while the dialog was inactive,
    // so it is checked again before it gets the focus.
    Window* saved = window_from(d.saved_focus);
    if (saved && IsChild(hwnd, d.saved_focus) && can_take_focus(saved)) {
        dialog_set_focus(hwnd, d.saved_focus);
        return 0;
    }
    // With nothing to restore, a focus already inside the dialog stays where it is; otherwise the
    // dialog window takes it.
    HWND f = GetFocus();
    if (f != hwnd && !IsChild(hwnd, f))
        SetFocus(hwnd);
    return 0;
}

LRESULT on_getfont(HWND, DialogState& d, UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(d.font); }

LRESULT on_getdefid(HWND, DialogState& d, UINT, WPARAM, LPARAM)
{
    return d.has_def ? MAKELRESULT(d.def_id, DC_HASDEFID) : 0;
}

LRESULT on_setdefid(HWND hwnd, DialogState& d, UINT, WPARAM wp, LPARAM)
{
    // The old button has to be found before def_id is overwritten. An id with no push button
    // behind it is still stored; only the style messages are skipped.
    HWND old = d.has_def ? GetDlgItem(hwnd, d.def_id) : nullptr;
    d.def_id = static_cast<WORD>(wp);
    d.has_def = true;
    HWND now = GetDlgItem(hwnd, d.def_id);
    if (old && old != now && is_push_button(old))
        send(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (now && is_push_button(now))
        send(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return TRUE;
}

LRESULT on_nextdlgctl(HWND hwnd, DialogState&, UINT, WPARAM wp, LPARAM lp)
{
    // A nonzero low word makes wp the handle of the control to focus; otherwise wp is a direction,
    // nonzero meaning the previous tab stop.
    HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd, GetFocus(), wp != 0);
    if (target && IsChild(hwnd, target))
        dialog_set_focus(hwnd, target);
    return 0;
}

// Consulted once the dialog procedure has declined a message. A row's handler gives the final
// answer: DefDlgProcA does not pass that message on to DefWindowProcA.
constexpr MessageRow<DialogState> kDialogTable[] = {
    {WM_ERASEBKGND, on_erasebkgnd},
    {WM_CLOSE, on_close},
    {WM_ACTIVATE, on_activate},
    {WM_GETFONT, on_getfont},
    {DM_GETDEFID, on_getdefid},
    {DM_SETDEFID, on_setdefid},
    {WM_NEXTDLGCTL, on_nextdlgctl},
};

// Messages whose answer is the procedure's own return value, not DWL_MSGRESULT.
bool returns_directly(UINT msg)
{
    switch (msg) {
    case WM_CTLCOLOR:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    // create_dialog reads this answer to decide whether it sets the first focus.
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

bool dialog_filter(MSG* msg, void*)
{
    // Each dialog gets its own keyboard handling, also the dialogs of an outer
    // loop that stay usable while a later one runs.
    Window* w = window_from(msg->hwnd);
    // Controls nested in a child dialog are handled by the top-level dialog, so Tab and the
    // mnemonics work on that dialog's children.
    Window* top = w ? top_level_of(w) : nullptr;
    if (!top || !dialog_of(top->handle))
        return false;
    return IsDialogMessageA(top->handle, msg) != 0;
}

// Dialog units to pixels, rounded as MulDiv rounds (MapDialogRect gives the same).
int to_pixels(int units, int base, int divisor)
{
    long long v = static_cast<long long>(units) * base;
    // Integer division cuts toward zero, so the sign is handled apart and halves round away from
    // zero. 50 units at base 7 and divisor 4 give 350 / 4 = 87.5, hence 88; -50 gives -88.
    v = v >= 0 ? (v + divisor / 2) / divisor : -((-v + divisor / 2) / divisor);
    return static_cast<int>(std::clamp<long long>(v, -32767, 32767));
}

// An ordinal 12 becomes the text "#12", the usual written form of a resource number, so the
// control can still find the resource.
std::string control_text(const kernel::ResourceName& text)
{
    if (text.is_ordinal)
        return "#" + std::to_string(text.ordinal);
    return text.name;
}

HFONT make_template_font(const kernel::DialogTemplate& tmpl)
{
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    // A negative height asks for the character height without internal leading. 8 points at 96 dpi
    // give 8 * 96 / 72 = 10.67, rounded to 11, so -11 is passed; a point size of 0 counts as 8.
    int height = -MulDiv(tmpl.point_size ? tmpl.point_size : 8, dpi, 72);
    // Dialog fonts of the Windows 3.1 look are bold.
    return CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, tmpl.face.c_str());
}

}  // namespace

void register_dialog_class()
{
    WNDCLASSA wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = dialog_class_proc;
    // Reserves the DWL_ slots; DefDlgProcA writes DWL_MSGRESULT for each message it gives to a
    // procedure. No background brush is set, as on_erasebkgnd paints the background.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClassA(&wc);
}

bool is_dialog(HWND hwnd) { return dialog_of(hwnd) != nullptr; }

SIZE font_base_units(HFONT font)
{
    SIZE base{8, 16};
    HDC dc = GetDC(nullptr);
    if (!dc)
        return base;
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    SIZE extent{};
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (GetTextMetricsA(dc, &tm) && GetTextExtentPoint32A(dc, kAlphabet, 52, &extent)) {
        // Dividing by 26 gives twice the average letter width, and adding 1 before halving rounds
        // it. An extent of 390 gives 15, then 16 / 2 = 8. The minimum of 1 keeps a dialog from
        // collapsing to zero size.
        base.cx = std::max<LONG>(1, (extent.cx / 26 + 1) / 2);
        base.cy = std::max<LONG>(1, tm.tmHeight);
    }
    // The font must not stay selected in the DC, since its owner may delete it later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return base;
}

void dialog_set_focus(HWND dialog, HWND control)
{
    // Stale handles and windows outside the dialog are ignored, so callers may pass a control that
    // an earlier message has destroyed.
    if (!window_from(control) || (control != dialog && !IsChild(dialog, control)))
        return;
    SetFocus(control);
}

int text_mnemonic(const char* text)
{
    if (!text)
        return 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '&')
            continue;
        // A doubled ampersand is a literal one and is skipped as a pair: "Save && &Exit" gives E.
        // An ampersand at the very end gives 0.
        if (p[1] == '&') {
            ++p;
            continue;
        }
        return p[1] ? toupper(static_cast<unsigned char>(p[1])) : 0;
    }
    return 0;
}

HBRUSH control_brush(HWND control, HDC dc, int kind)
{
    Window* w = window_from(control);
    // For a window without WS_CHILD the parent is not asked, and the default colours below apply.
    HWND parent = w && (w->style & WS_CHILD) ? w->parent : nullptr;
    HBRUSH brush = nullptr;
    if (parent && window_from(parent)) {
        if (speaks_16bit()) {
            brush = reinterpret_cast<HBRUSH>(send(parent, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                                                  MAKELPARAM(handle_value(control), kind)));
        } else {
            UINT msg = kind == CTLCOLOR_BTN      ? WM_CTLCOLORBTN
                       : kind == CTLCOLOR_STATIC ? WM_CTLCOLORSTATIC
                       : kind == CTLCOLOR_DLG    ? WM_CTLCOLORDLG
                                                 : WM_CTLCOLORSTATIC;
            brush = reinterpret_cast<HBRUSH>(
                send(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
        }
    }
    // Text and background colours are set together with the fallback brush so that they match.
    // When the parent supplies a brush, the colours it set in the DC are left alone.
    if (!brush) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        brush = GetSysColorBrush(COLOR_WINDOW);
    }
    return brush;
}

void notify_parent(HWND control, int code)
{
    Window* w = window_from(control);
    if (!w || !(w->style & WS_CHILD) || !window_from(w->parent))
        return;
    WPARAM wp;
    LPARAM lp;
    pack_command(static_cast<int>(w->id), control, code, &wp, &lp);
    // The parent handles this before the call returns and may destroy the control, so a caller
    // must check the control again before using it.
    send(w->parent, WM_COMMAND, wp, lp);
}

HWND create_dialog(const kernel::DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal)
{
    ensure_started();
    DWORD style = tmpl.style;
    DWORD ex_style = 0;
    if (style & DS_MODALFRAME)
        ex_style |= WS_EX_DLGMODALFRAME;
    if ((style & WS_CHILD) && !owner)
        return nullptr;

    // Until the state is attached, this function owns the font and deletes it on each failure;
    // afterwards the DialogState destructor does.
    HFONT font = nullptr;
    bool own_font = false;
    if (tmpl.has_font) {
        font = make_template_font(tmpl);
        own_font = font != nullptr;
    }
    if (!font)
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SIZE base = font_base_units(font);

    HMENU menu = nullptr;
    if (!tmpl.menu.empty() && !(style & WS_CHILD))
        menu = LoadMenuA(instance, tmpl.menu.is_ordinal ? MAKEINTRESOURCE(tmpl.menu.ordinal) : tmpl.menu.name.c_str());

    // The template gives the client area, in dialog units, relative to the owner's client area.
    int cx = std::max(0, to_pixels(tmpl.cx, base.cx, 4));
    // A base unit is 4 horizontal or 8 vertical dialog units: with an 8 by 16 base, 100 by 40
    // units become 200 by 80 pixels.
    int cy = std::max(0, to_pixels(tmpl.cy, base.cy, 8));
    RECT r{0, 0, cx, cy};
    AdjustWindowRectEx(&r, style, menu != nullptr, ex_style);
    int ww = r.right - r.left, wh = r.bottom - r.top;
    RECT screen = screen_rect();
    int x, y;
    if (style & DS_CENTER) {
        x = screen.left + ((screen.right - screen.left) - ww) / 2;
        y = screen.top + ((screen.bottom - screen.top) - wh) / 2;
    } else {
        POINT origin{to_pixels(tmpl.x, base.cx, 4), to_pixels(tmpl.y, base.cy, 8)};
        if (owner && !(style & DS_ABSALIGN))
            ClientToScreen(owner, &origin);
        // AdjustWindowRectEx made left and top negative by the frame size, so adding them puts the
        // client area, not the frame, at the origin. With a 3 pixel border and origin 100, x is
        // 97.
        x = origin.x + r.left;
        y = origin.y + r.top;
    }
    if (!(style & WS_CHILD)) {
        // Dialogs are kept on the screen.
        x = std::max<int>(screen.left, std::min<int>(x, screen.right - ww));
        // The lower bound is applied last, so a dialog larger than the screen keeps its top left
        // corner visible. At a height of 500 on a 480 line screen, min gives -20 and max brings it
        // back to 0.
        y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - wh));
    }

    const char* cls = tmpl.class_name.empty() ? kDialogClass : tmpl.class_name.c_str();
    // Created hidden whatever the template says, so that it does not appear before its controls
    // exist and WM_INITDIALOG has run.
    HWND hwnd = CreateWindowExA(ex_style, cls, tmpl.caption.c_str(), style & ~WS_VISIBLE, x, y, ww, wh, owner, menu,
                                instance, nullptr);
    Window* w = window_from(hwnd);
    if (!w) {
        if (own_font)
            DeleteObject(font);
        return nullptr;
    }
    DialogState* d = new_state<DialogState>();
    if (!d) {
        DestroyWindow(hwnd);
        if (own_font)
            DeleteObject(font);
        return nullptr;
    }
    w->control.reset(d);
    d->proc = proc;
    d->font = font;
    d->own_font = own_font;
    d->base = base;
    d->modal = modal;
    d->owner = owner;
    if (proc)
        remember_proc(reinterpret_cast<WNDPROC>(proc));

    // Sent after the state is attached, so the dialog procedure sees the message too.
    if (tmpl.has_font)
        send(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const kernel::DialogControl& c : tmpl.controls) {
        // Messages sent while the previous control was made may have reached the procedure, which
        // can destroy the dialog.
        if (!window_from(hwnd))
            return nullptr;
        std::string text = control_text(c.text);
        int px = to_pixels(c.x, base.cx, 4), py = to_pixels(c.y, base.cy, 8);
        int pw = std::max(0, to_pixels(c.cx, base.cx, 4)), ph = std::max(0, to_pixels(c.cy, base.cy, 8));
        HWND ctl = CreateWindowExA(0, c.class_name.c_str(), text.c_str(), (c.style | WS_CHILD) & ~WS_POPUP, px, py,
                                   pw, ph, hwnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.id)), instance,
                                   nullptr);
        // One control that cannot be created fails the whole dialog. Destroying the window also
        // releases the font through its state.
        if (!ctl) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        if (tmpl.has_font)
            send(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button in the template wins. An id the procedure has already set
        // with DM_SETDEFID during creation is kept as well.
        if ((d = dialog_of(hwnd)) && !d->has_def && strcasecmp(c.class_name.c_str(), "button") == 0 &&
            (c.style & 0x0F) == BS_DEFPUSHBUTTON) {
            d->def_id = c.id;
            d->has_def = true;
        }
    }
    if (!window_from(hwnd))
        return nullptr;

    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT answer = send(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog in WM_INITDIALOG, so the old pointer must not be
    // used.
    d = dialog_of(hwnd);
    if (!d)
        return nullptr;
    // TRUE: the dialog manager sets the focus to the control it offered;
    // FALSE: the procedure has set it (or wants none).
    if (answer && !d->ended && window_from(first) && IsChild(hwnd, first))
        dialog_set_focus(hwnd, first);
    // A modal dialog is left hidden for run_dialog to show, so one that ends itself in
    // WM_INITDIALOG does not flash up.
    if (!modal && (style & WS_VISIBLE) && window_from(hwnd))
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return window_from(hwnd) ? hwnd : nullptr;
}

INT_PTR run_dialog(HWND hwnd, HWND owner)
{
    DialogState* d = dialog_of(hwnd);
    if (!d)
        return -1;
    INT_PTR result = d->result;
    if (!d->ended) {
        d->owner_was_enabled = owner && IsWindowEnabled(owner);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        ModalLoop loop;
        // Showing the window sends messages, and the procedure may already have ended or destroyed
        // the dialog in them; entering the loop then would be wrong.
        if ((d = dialog_of(hwnd)) && !d->ended) {
            d->loop = &loop;
            // The loop is not entered yet, hence the added 1. An outer dialog at depth 1 that is
            // ended while a loop at depth 2 runs fails the comparison in EndDialog, and its owner
            // stays disabled for now.
            d->depth = modal_depth() + 1;
            run_modal_loop(loop, owner, dialog_filter, nullptr);
            // DestroyWindow below runs the DialogState destructor, which would otherwise end a
            // loop that has already returned.
            if ((d = dialog_of(hwnd)))
                d->loop = nullptr;
        } else if (d) {
            loop.result = d->result;
        }
        result = loop.result;
    }
    if (window_from(hwnd))
        DestroyWindow(hwnd);
    // Applies when destroying the dialog has left no active window; an owner that is hidden or
    // still disabled is not activated.
    if (owner && IsWindow(owner) && IsWindowVisible(owner) && IsWindowEnabled(owner) && !GetActiveWindow())
        SetActiveWindow(owner);
    return result;
}

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

namespace {

// The loop disables the owner, so a control passed as parent is replaced by its top-level window.
// The desktop and stale handles count as no owner.
HWND owner_window(HWND parent)
{
    Window* w = window_from(parent);
    if (!w || parent == desktop_window())
        return nullptr;
    return top_level_of(w)->handle;
}

}  // namespace

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    ensure_started();
    if (!name)
        return -1;
    auto tmpl = kernel::load_dialog_template(kernel::resource_name_from(name));
    if (!tmpl)
        return -1;
    HWND owner = owner_window(parent);
    HWND hwnd = create_dialog(tmpl.value(), instance, owner, proc, param, true);
    // Also taken when the procedure destroyed the dialog during WM_INITDIALOG, so no loop is run
    // for it.
    if (!hwnd)
        return -1;
    return run_dialog(hwnd, owner);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    ensure_started();
    if (!name)
        return nullptr;
    auto tmpl = kernel::load_dialog_template(kernel::resource_name_from(name));
    if (!tmpl)
        return nullptr;
    // A child dialog keeps the very parent it was given, while others are owned by its top-level
    // window. Without a valid parent create_dialog refuses a child dialog.
    HWND owner = (tmpl.value().style & WS_CHILD) ? (window_from(parent) ? parent : nullptr) : owner_window(parent);
    return create_dialog(tmpl.value(), instance, owner, proc, param, false);
}

BOOL WINAPI EndDialog(HWND hwnd, INT_PTR result)
{
    DialogState* d = dialog_of(hwnd);
    if (!d)
        return FALSE;
    d->result = result;
    bool first = !d->ended;
    d->ended = true;
    // For a modeless dialog, or a modal one still in WM_INITDIALOG, the result is just stored:
    // nothing is hidden or destroyed here.
    if (!d->loop)
        return TRUE;
    end_modal_loop(*d->loop, result);
    // A repeated call replaces the result but must not enable the owner or hide the window a
    // second time.
    if (!first)
        return TRUE;
    // The innermost dialog gives the owner back before it disappears, so that
    // the owner (not some other window) becomes active.
    if (d->depth == modal_depth() && d->owner_was_enabled && IsWindow(d->owner))
        EnableWindow(d->owner, TRUE);
    if (window_from(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    DialogState* d = dialog_of(hwnd);
    if (!d)
        return DefWindowProcA(hwnd, msg, wp, lp);
    if (d->proc) {
        // Cleared so that a value left by an earlier message is not returned. Since messages the
        // procedure sends to its own dialog clear it as well, the procedure should set its result
        // last, just before returning TRUE.
        SetWindowLongA(hwnd, DWL_MSGRESULT, 0);
        INT_PTR handled = d->proc(hwnd, msg, wp, lp);
        // The slot went with the window, so a result stored there can no longer be read.
        if (!window_from(hwnd))
            return returns_directly(msg) ? handled : 0;
        if (handled)
            return returns_directly(msg) ? handled : GetWindowLongA(hwnd, DWL_MSGRESULT);
        d = dialog_of(hwnd);
        if (!d)
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
    // Reached without a procedure or after it returned FALSE; the 0 tells create_dialog to leave
    // the focus alone.
    if (msg == WM_INITDIALOG)
        return 0;
    if (const MessageRow<DialogState>* row = find_row(kDialogTable, msg))
        return row->handler(hwnd, *d, msg, wp, lp);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// TRUE means the message was used as a dialog key or has been translated and dispatched here, so
// the caller must not dispatch it again.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog_of(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = dialog_code(msg->hwnd, msg);
        if (code & DLGC_WANTMESSAGE)
            break;
        HWND focus = GetFocus();
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            // This break leaves just the inner switch. The key then goes on to the dispatch at the
            // end, and the control receives the Tab itself.
            if (code & DLGC_WANTTAB)
                break;
            if (HWND next = GetNextDlgTabItem(dialog, focus, shift))
                dialog_set_focus(dialog, next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                break;
            // GetNextDlgGroupItem returns the same control when its group has no other usable one;
            // the key is still consumed.
            if (focus && IsChild(dialog, focus))
                if (HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                    next && next != focus)
                    dialog_set_focus(dialog, next);
            return TRUE;
        case VK_RETURN:
            // A focused push button wins over the dialog's default button.
            press(dialog, focus && IsChild(dialog, focus) && is_push_button(focus) ? GetDlgCtrlID(focus)
                                                                                  : default_id(dialog));
            return TRUE;
        case VK_ESCAPE: press(dialog, IDCANCEL); return TRUE;
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = dialog_code(msg->hwnd, msg);
        // A bare letter works as a mnemonic only where the control does not want characters.
        // WM_SYSCHAR below has no such test, so Alt with the letter also works from an edit box.
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        if (press_mnemonic(dialog, static_cast<int>(msg->wParam)))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (press_mnemonic(dialog, static_cast<int>(msg->wParam)))
            return TRUE;
        break;
    default: break;
    }
    // Keys consumed above do not get here, so no WM_CHAR is made from them.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Controls of a dialog
// ---------------------------------------------------------------------------
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Leaves an empty string for the caller when the control does not exist.
    buffer[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(GetWindowTextA(c, buffer, size)) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    // Stays FALSE until the whole text has been accepted, which lets the caller tell a real 0 from
    // a failure.
    if (translated)
        *translated = FALSE;
    char text[64];
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    GetWindowTextA(c, text, sizeof text);
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    // A minus sign is accepted for signed reads alone; a plus sign is refused in both cases by the
    // digit test.
    if (is_signed && *p == '-') {
        negative = true;
        ++p;
    }
    if (!isdigit(static_cast<unsigned char>(*p)))
        return 0;
    unsigned long long v = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Checked after each digit, so v is at most 32 bits wide before the next multiplication
        // and cannot overflow its 64 bits.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    while (*p == ' ')
        ++p;
    if (*p)
        return 0;
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (is_signed && v > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    if (is_signed)
        snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogState* d = dialog_of(dialog);
    if (!d || !rect)
        return FALSE;
    // With an 8 by 16 base the rectangle 4, 8, 40, 16 becomes 8, 16, 80, 32.
    rect->left = MulDiv(rect->left, d->base.cx, 4);
    rect->right = MulDiv(rect->right, d->base.cx, 4);
    rect->top = MulDiv(rect->top, d->base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, d->base.cy, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void)
{
    ensure_started();
    // These are the units of the system font; a dialog with its own font can have others, which
    // MapDialogRect takes into account.
    SIZE base = font_base_units(nullptr);
    return MAKELONG(base.cx, base.cy);
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = controls_of(dialog);
    if (kids.empty())
        return nullptr;
    auto stop = [](HWND h) {
        Window* c = window_from(h);
        return can_take_focus(c) && (c->style & WS_TABSTOP);
    };
    int n = static_cast<int>(kids.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == control)
            at = i;
    // A null control, or one that is not a direct child, starts the search at the first child, or
    // at the last one when going backward.
    if (at < 0) {
        for (int k = 0; k < n; ++k) {
            HWND h = kids[previous ? n - 1 - k : k];
            if (stop(h))
                return h;
        }
        return nullptr;
    }
    for (int k = 1; k <= n; ++k) {
        // The second modulo repairs a negative remainder: going back from index 0 of 5 gives -1,
        // then 4. The final step, k = n, comes back to the starting control.
        HWND h = kids[((at + (previous ? -k : k)) % n + n) % n];
        if (stop(h))
            return h;
    }
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = controls_of(dialog);
    int n = static_cast<int>(kids.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == control)
            at = i;
    if (at < 0)
        return n ? GetNextDlgTabItem(dialog, nullptr, previous) : nullptr;
    auto group_start = [&](int i) {
        Window* c = window_from(kids[i]);
        return c && (c->style & WS_GROUP);
    };
    // A group runs from a control with WS_GROUP up to the next such control; children before the
    // first one form a group of their own.
    int first = at;
    while (first > 0 && !group_start(first))
        --first;
    int last = at + 1;
    while (last < n && !group_start(last))
        ++last;
    int size = last - first;
    for (int k = 1; k < size; ++k) {
        // Wraps inside the group. With a group at 3 to 5, going forward from 4 gives 3 + 2 % 3 =
        // 5, and from 5 it gives 3 + 3 % 3 = 3.
        int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
        if (can_take_focus(window_from(kids[i])))
            return kids[i];
    }
    return control;
}
