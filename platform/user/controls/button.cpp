// The button control: push buttons (the default one with its thick frame),
// check boxes, radio buttons and group boxes, in the Windows 3.1 look.
//
// A click is a press inside and a release inside: the button captures the
// mouse on the press, looks pressed while the mouse is over it, and sends
// BN_CLICKED to its parent when released over it. Space does the same from the
// keyboard. Inside a dialog the focused push button shows as the default one;
// when the focus leaves the push buttons, the dialog's default button (DM_GETDEFID)
// gets its look back.
#include "user/control_proc.h"
#include "user/dialog_internal.h"

namespace winplat::user {

namespace {

// Created by control_proc on WM_NCCREATE and owned by the Window record. A message sent to another
// window can end in this button's destruction, which frees the state, so a reference held across
// such a call may be stale.
struct ButtonState : Window::ControlState {
    HFONT font = nullptr;   // WM_SETFONT; the system font when none
    bool pushed = false;    // drawn pressed (BM_SETSTATE, mouse or space held)
    bool tracking = false;  // the left button went down on us and has the capture
    // Kept apart from tracking so that releasing the space bar clicks only when the space bar
    // began the press.
    bool space = false;     // pressed by the space bar
    bool focus = false;
    int check = BST_UNCHECKED;
};

// Gives nullptr for a dead window and for controls of another kind, so it also serves as the test
// for "is this a button".
ButtonState* button_of(HWND hwnd) { return state_of<ButtonState>(hwnd); }

// The low four style bits hold one number, not flags, so compare the result with ==.
DWORD type_of(const Window* w) { return w->style & 0x0F; }

bool push_type(const Window* w) { return type_of(w) == BS_PUSHBUTTON || type_of(w) == BS_DEFPUSHBUTTON; }

// No erase is asked for: WM_ERASEBKGND does nothing here, and the push button and check box
// drawing fill their whole client area.
void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Changes the low four style bits and keeps the rest. Nothing is repainted when the type is
// already right, which avoids flicker as the focus moves.
void set_type(HWND hwnd, DWORD type)
{
    Window* w = window_from(hwnd);
    if (w && type_of(w) != type) {
        w->style = (w->style & ~0x0Ful) | type;
        repaint(hwnd);
    }
}

// The dialog this button is a child of, or nullptr. The default-button look is handed around only
// when there is one.
Window* parent_dialog(const Window* w)
{
    if (!(w->style & WS_CHILD) || !is_dialog(w->parent))
        return nullptr;
    return window_from(w->parent);
}

// The common end of a mouse click, a space bar press and BM_CLICK. The check state changes first
// and the parent is told last, so a parent that asks for the state while handling BN_CLICKED reads
// the new one.
void click(HWND hwnd)
{
    Window* w = window_from(hwnd);
    ButtonState* b = button_of(hwnd);
    if (!w || !b)
        return;
    switch (type_of(w)) {
    // A checked or indeterminate box becomes unchecked; an unchecked one becomes checked.
    case BS_AUTOCHECKBOX: b->check = b->check ? BST_UNCHECKED : BST_CHECKED; repaint(hwnd); break;
    // Goes 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: b->check = (b->check + 1) % 3; repaint(hwnd); break;
    case BS_AUTORADIOBUTTON:
        // Works on a copy of the child list because the messages sent could change the original,
        // and looks each handle up again. A sibling must share this button's window procedure;
        // without that test the style bits of another control kind could be taken for a button
        // type.
        if (Window* p = window_from(w->parent)) {
            // The other auto radio buttons of the group go off.
            for (HWND c : std::vector<HWND>(p->children))
                if (Window* cw = window_from(c); c != hwnd && cw && cw->proc == w->proc &&
                                                 type_of(cw) == BS_AUTORADIOBUTTON)
                    send(c, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        b->check = BST_CHECKED;
        repaint(hwnd);
        break;
    default: break;
    }
    // Stays the last step because the parent may destroy the button while handling it.
    notify_parent(hwnd, BN_CLICKED);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void hline(HDC dc, int x0, int x1, int y, HBRUSH brush)
{
    RECT r{x0, y, x1, y + 1};
    if (x1 > x0)
        FillRect(dc, &r, brush);
}

void vline(HDC dc, int x, int y0, int y1, HBRUSH brush)
{
    RECT r{x, y0, x + 1, y1};
    if (y1 > y0)
        FillRect(dc, &r, brush);
}

// The label drawn in area; its focus rectangle, around the text, stays inside
// focus_limit.
void draw_label(HDC dc, Window* w, RECT area, RECT focus_limit, UINT format, bool focus)
{
    // Transparent mode keeps the face or background already painted behind the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextA(dc, w->text.c_str(), -1, &area, format);
    if (!focus || w->text.empty())
        return;
    // DT_CALCRECT yields only the text's size, so the centring is repeated by hand. Text 40 wide
    // in an area from 0 to 100 gives left 30 and right 70, and the focus rectangle then spans 28
    // to 72 before it is cut to focus_limit.
    RECT t = area;
    DrawTextA(dc, w->text.c_str(), -1, &t, (format & ~(DT_CENTER | DT_VCENTER)) | DT_CALCRECT);
    int tw = t.right - t.left, th = t.bottom - t.top;
    RECT f = area;
    if (format & DT_CENTER)
        f.left = area.left + ((area.right - area.left) - tw) / 2;
    f.right = f.left + tw;
    if (format & DT_VCENTER)
        f.top = area.top + ((area.bottom - area.top) - th) / 2;
    f.bottom = f.top + th;
    InflateRect(&f, 2, 1);
    IntersectRect(&f, &f, &focus_limit);
    DrawFocusRect(dc, &f);
}

void draw_label(HDC dc, Window* w, RECT area, UINT format, bool focus)
{
    draw_label(dc, w, area, area, format, focus);
}

// Paints from the outside in: parent background, frame, face, 3D edges, then the label. r must be
// the client rectangle, since its right and bottom are used as width and height.
void draw_push(HDC dc, HWND hwnd, Window* w, ButtonState* b, RECT r)
{
    int width = r.right, height = r.bottom;
    // This fill remains visible at the four corner pixels that the frame leaves out.
    FillRect(dc, &r, control_brush(hwnd, dc, CTLCOLOR_BTN));
    if (width < 2 || height < 2)
        return;
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    // The black frame with its corners left out; two pixels for the default button.
    hline(dc, 1, width - 1, 0, frame);
    // For a width of 10 the horizontal lines cover x 1 to 8, and the vertical lines likewise stop
    // short of the corners.
    hline(dc, 1, width - 1, height - 1, frame);
    vline(dc, 0, 1, height - 1, frame);
    vline(dc, width - 1, 1, height - 1, frame);
    int border = 1;
    // The second ring needs more than 4 pixels each way, so that some face is left inside it.
    if (type_of(w) == BS_DEFPUSHBUTTON && width > 4 && height > 4) {
        RECT inner{1, 1, width - 1, height - 1};
        FrameRect(dc, &inner, frame);
        border = 2;
    }
    // A default button of 60x20 has its face from (2,2) to (58,18); a plain one from (1,1) to
    // (59,19).
    RECT face{border, border, width - border, height - border};
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT), shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    RECT label = face;
    // A pressed button has one shadow line at the top and left and its label moves one pixel right
    // and down; a raised one has edges two pixels thick.
    if (b->pushed) {
        hline(dc, face.left, face.right, face.top, shadow);
        vline(dc, face.left, face.top, face.bottom, shadow);
        OffsetRect(&label, 1, 1);
    } else {
        // The second pass is one pixel further in. For a face from x 2 to 58 the first light line
        // covers 2 to 56 and the shadow column stands at 57, so light and shadow meet on a
        // diagonal.
        for (int i = 0; i < 2; ++i) {
            hline(dc, face.left, face.right - i - 1, face.top + i, light);
            vline(dc, face.left + i, face.top, face.bottom - i - 1, light);
            hline(dc, face.left + i, face.right, face.bottom - 1 - i, shadow);
            vline(dc, face.right - 1 - i, face.top + i, face.bottom, shadow);
        }
    }
    // The text is centred in the whole face, so that a button no taller than
    // its font keeps the mnemonic's underline; the focus rectangle keeps clear
    // of the 3D edges.
    RECT text = label;
    InflateRect(&text, -2, 0);
    InflateRect(&label, -2, -2);
    HGDIOBJ old = SelectObject(dc, control_font(hwnd));
    draw_label(dc, w, text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, b->focus);
    SelectObject(dc, old);
}

// Paints just the frame and a strip behind the caption; the inside of the box is left as it is.
void draw_group(HDC dc, HWND hwnd, Window* w, RECT r)
{
    HBRUSH brush = control_brush(hwnd, dc, CTLCOLOR_STATIC);
    HGDIOBJ old = SelectObject(dc, control_font(hwnd));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The frame starts at half the text height so that its top line runs through the middle of the
    // caption.
    RECT box{0, tm.tmHeight / 2, r.right, r.bottom};
    FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (!w->text.empty()) {
        RECT t{0, 0, r.right, tm.tmHeight};
        DrawTextA(dc, w->text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        int tw = t.right - t.left;
        // Wipes the frame line behind the caption before the text is drawn. A caption 50 wide
        // clears x 6 to 60, with the text starting at 8; the right end stays 2 pixels inside the
        // control.
        RECT back{6, 0, std::min<int>(6 + tw + 4, r.right - 2), tm.tmHeight};
        FillRect(dc, &back, brush);
        RECT text{8, 0, back.right, tm.tmHeight};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        DrawTextA(dc, w->text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE);
    }
    SelectObject(dc, old);
}

void draw_check(HDC dc, HWND hwnd, Window* w, ButtonState* b, RECT r)
{
    FillRect(dc, &r, control_brush(hwnd, dc, CTLCOLOR_BTN));
    constexpr int kBox = 12;
    bool radio = type_of(w) == BS_RADIOBUTTON || type_of(w) == BS_AUTORADIOBUTTON;
    // Centres the box vertically: a client height of 20 puts it from y 4 to 16.
    int top = (r.bottom - kBox) / 2;
    bool left_text = (w->style & BS_LEFTTEXT) != 0;
    int bx = left_text ? r.right - kBox : 0;
    RECT box{bx, top, bx + kBox, top + kBox};
    // While pressed, the inside takes the button colour instead of the window colour.
    FillRect(dc, &box, GetSysColorBrush(b->pushed ? COLOR_BTNFACE : COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (b->check) {
        HDC d = dc;
        COLORREF ink = GetSysColor(b->check == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        if (radio) {
            // Three pixels off each side of the 12-pixel box leave a 6x6 mark.
            RECT dot{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
            HBRUSH brush = CreateSolidBrush(ink);
            FillRect(d, &dot, brush);
            DeleteObject(brush);
        } else {
            // Draws both diagonals at once, from pixel 1 to 10, so the frame is not overdrawn.
            for (int i = 1; i < kBox - 1; ++i) {
                SetPixel(d, box.left + i, box.top + i, ink);
                SetPixel(d, box.right - 1 - i, box.top + i, ink);
            }
        }
    }
    // Keeps 4 pixels between box and text. In a client 100 wide the label runs from 16 to 100, or
    // from 0 to 84 with the box on the right.
    RECT label = left_text ? RECT{0, 0, bx - 4, r.bottom} : RECT{kBox + 4, 0, r.right, r.bottom};
    HGDIOBJ old = SelectObject(dc, control_font(hwnd));
    draw_label(dc, w, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, b->focus);
    SelectObject(dc, old);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
LRESULT on_paint(HWND hwnd, ButtonState& b, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    switch (type_of(w)) {
    case BS_GROUPBOX: draw_group(dc, hwnd, w, r); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: draw_check(dc, hwnd, w, &b, r); break;
    default: draw_push(dc, hwnd, w, &b, r); break;
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// Also handles the double-click message, so the second press of a quick pair pushes the button
// again. Focus is moved first because that can run other code; the capture is taken once the
// button is known to have survived.
LRESULT on_buttondown(HWND hwnd, ButtonState&, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    if (type_of(w) == BS_GROUPBOX)
        return 0;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    ButtonState* still = button_of(hwnd);  // the focus change may have destroyed the button
    if (!still)
        return 0;
    SetCapture(hwnd);
    still->tracking = true;
    if (!still->pushed) {
        still->pushed = true;
        repaint(hwnd);
    }
    return 0;
}

// While the button is held, only the look follows the mouse. The capture brings in positions
// outside the client area, and these are read as signed, so a point left of or above the button is
// negative and counts as outside.
LRESULT on_mousemove(HWND hwnd, ButtonState& b, UINT, WPARAM, LPARAM lp)
{
    if (!b.tracking)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != 0;
    if (inside != b.pushed) {
        b.pushed = inside;
        repaint(hwnd);
    }
    return 0;
}

LRESULT on_buttonup(HWND hwnd, ButtonState& b, UINT, WPARAM, LPARAM lp)
{
    if (!b.tracking)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != 0;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that handler then finds
    // nothing to cancel.
    b.tracking = false;
    b.pushed = false;
    repaint(hwnd);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Checked again because giving up the capture can run other code that destroys the window.
    if (inside && window_from(hwnd))
        click(hwnd);
    return 0;
}

// Losing the capture to another window cancels the press without a click. lParam names the window
// gaining it, so taking the capture again for ourselves changes nothing.
LRESULT on_capturechanged(HWND hwnd, ButtonState& b, UINT, WPARAM, LPARAM lp)
{
    if (b.tracking && reinterpret_cast<HWND>(lp) != hwnd) {
        b.tracking = false;
        b.pushed = false;
        repaint(hwnd);
    }
    return 0;
}

LRESULT on_keydown(HWND hwnd, ButtonState& b, UINT, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (wp != VK_SPACE)
        return DefWindowProcA(hwnd, WM_KEYDOWN, wp, lp);
    // Auto-repeat sends further key-down messages, which find pushed already set and do nothing. A
    // mouse press in progress also blocks the key.
    if (type_of(w) != BS_GROUPBOX && !b.tracking && !b.pushed) {
        b.space = true;
        b.pushed = true;
        repaint(hwnd);
    }
    return 0;
}

// Clicks only if on_keydown started the press, so releasing a space bar that went down in another
// window has no effect.
LRESULT on_keyup(HWND hwnd, ButtonState& b, UINT, WPARAM wp, LPARAM lp)
{
    if (wp != VK_SPACE)
        return DefWindowProcA(hwnd, WM_KEYUP, wp, lp);
    if (b.space) {
        b.space = false;
        b.pushed = false;
        repaint(hwnd);
        click(hwnd);
    }
    return 0;
}

// In a dialog the focused push button takes the default look: siblings that have it are turned
// into plain buttons, then this one gets it. A check box or radio button gaining the focus leaves
// the others alone.
LRESULT on_setfocus(HWND hwnd, ButtonState& b, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    b.focus = true;
    repaint(hwnd);
    if (push_type(w))
        if (Window* dlg = parent_dialog(w)) {
            // Goes through a copy of the list. button_of() is needed before the type test because
            // the same style bits mean other things in other controls.
            for (HWND c : std::vector<HWND>(dlg->children))
                if (Window* cw = window_from(c); c != hwnd && cw && button_of(c) && type_of(cw) == BS_DEFPUSHBUTTON)
                    set_type(c, BS_PUSHBUTTON);
            set_type(hwnd, BS_DEFPUSHBUTTON);
        }
    return 0;
}

// Cancels a press by the space bar, then settles who looks like the default button. If the focus
// goes to another push button of the dialog, that one's on_setfocus does the work; otherwise the
// look returns to the dialog's default button.
LRESULT on_killfocus(HWND hwnd, ButtonState& b, UINT, WPARAM wp, LPARAM)
{
    Window* w = window_from(hwnd);
    b.focus = false;
    if (b.space) {
        b.space = false;
        b.pushed = false;
    }
    repaint(hwnd);
    Window* dlg = push_type(w) ? parent_dialog(w) : nullptr;
    if (!dlg)
        return 0;
    HWND next = reinterpret_cast<HWND>(wp);
    if (Window* nw = window_from(next); nw && nw->parent == dlg->handle && button_of(next) && push_type(nw))
        return 0;  // the next push button takes the default look over
    // The answer has DC_HASDEFID in the high word and the button's identifier in the low word;
    // without that mark there is no default button.
    LRESULT def = send(dlg->handle, DM_GETDEFID, 0, 0);
    HWND def_button = HIWORD(def) == DC_HASDEFID ? GetDlgItem(dlg->handle, LOWORD(def)) : nullptr;
    // With OK as the default and the focus going from Cancel to an edit field, Cancel becomes
    // plain here and OK becomes BS_DEFPUSHBUTTON below. If this button is itself the default, it
    // keeps the look.
    if (def_button != hwnd)
        set_type(hwnd, BS_PUSHBUTTON);
    if (Window* dw = window_from(def_button); dw && button_of(def_button) && push_type(dw))
        set_type(def_button, BS_DEFPUSHBUTTON);
    return 0;
}

// The answer follows the current type bits, so it changes as on_setfocus and on_killfocus pass the
// default look around.
LRESULT on_getdlgcode(HWND hwnd, ButtonState&, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    switch (type_of(w)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default: return DLGC_BUTTON;
    }
}

// Combines separate bits: checked (1), pressed (4) and focused (8) give 13.
LRESULT on_getstate(HWND, ButtonState& b, UINT, WPARAM, LPARAM)
{
    return b.check | (b.pushed ? BST_PUSHED : 0) | (b.focus ? BST_FOCUS : 0);
}

// Changes the look alone: no capture is taken and no BN_CLICKED follows.
LRESULT on_setstate(HWND hwnd, ButtonState& b, UINT, WPARAM wp, LPARAM)
{
    bool pushed = wp != 0;
    if (pushed != b.pushed) {
        b.pushed = pushed;
        repaint(hwnd);
    }
    return 0;
}

LRESULT on_getcheck(HWND, ButtonState& b, UINT, WPARAM, LPARAM) { return b.check; }

// Keeps the low two bits, and the unused value 3 counts as checked. The parent is not notified, so
// click() can switch off other radio buttons without causing further BN_CLICKED messages.
LRESULT on_setcheck(HWND hwnd, ButtonState& b, UINT, WPARAM wp, LPARAM)
{
    int check = static_cast<int>(wp) & 3;
    if (check > BST_INDETERMINATE)
        check = BST_CHECKED;
    if (check != b.check) {
        b.check = check;
        repaint(hwnd);
    }
    return 0;
}

LRESULT on_setstyle(HWND hwnd, ButtonState&, UINT, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    // Replaces the low 16 bits, where the button styles are, and keeps the general window styles
    // in the upper half.
    DWORD style = (w->style & ~0xFFFFul) | LOWORD(wp);
    if (style != w->style) {
        w->style = style;
        if (LOWORD(lp))
            repaint(hwnd);
    }
    return 0;
}

// Runs the click directly, without drawing a press. Windows that do not accept input, and group
// boxes, ignore it.
LRESULT on_click(HWND hwnd, ButtonState&, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    if (type_of(w) != BS_GROUPBOX && accepts_input(w))
        click(hwnd);
    return 0;
}

LRESULT on_settext(HWND hwnd, ButtonState&, UINT, WPARAM wp, LPARAM lp)
{
    LRESULT r = DefWindowProcA(hwnd, WM_SETTEXT, wp, lp);
    // Repaints after the default handling has dealt with the new text.
    repaint(hwnd);
    return r;
}

// Stores the handle without taking ownership; nothing here deletes the font.
LRESULT on_setfont(HWND hwnd, ButtonState& b, UINT, WPARAM wp, LPARAM lp)
{
    b.font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp))
        repaint(hwnd);
    return 0;
}

LRESULT on_getfont(HWND, ButtonState& b, UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(b.font); }

// The label colour depends on WS_DISABLED, so a change of it needs a repaint.
LRESULT on_enable(HWND hwnd, ButtonState&, UINT, WPARAM, LPARAM)
{
    repaint(hwnd);
    return 0;
}

// Reports the background as erased, leaving the fill to on_paint and so avoiding a flash between
// the two.
LRESULT on_erasebkgnd(HWND, ButtonState&, UINT, WPARAM, LPARAM) { return 1; }

// A group box lets the mouse through, so the controls it surrounds can be clicked.
LRESULT on_nchittest(HWND hwnd, ButtonState&, UINT, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (type_of(w) == BS_GROUPBOX)
        return HTTRANSPARENT;
    return DefWindowProcA(hwnd, WM_NCHITTEST, wp, lp);
}

// control_proc calls these handlers only after finding a live window with a ButtonState, which is
// why they use both without testing on entry. A message not listed goes to DefWindowProcA.
constexpr MessageRow<ButtonState> kButtonTable[] = {
    {WM_PAINT, on_paint},
    {WM_LBUTTONDOWN, on_buttondown},
    {WM_LBUTTONDBLCLK, on_buttondown},
    {WM_MOUSEMOVE, on_mousemove},
    {WM_LBUTTONUP, on_buttonup},
    {WM_CAPTURECHANGED, on_capturechanged},
    {WM_KEYDOWN, on_keydown},
    {WM_KEYUP, on_keyup},
    {WM_SETFOCUS, on_setfocus},
    {WM_KILLFOCUS, on_killfocus},
    {WM_GETDLGCODE, on_getdlgcode},
    {BM_GETSTATE, on_getstate},
    {BM_SETSTATE, on_setstate},
    {BM_GETCHECK, on_getcheck},
    {BM_SETCHECK, on_setcheck},
    {BM_SETSTYLE, on_setstyle},
    {BM_CLICK, on_click},
    {WM_SETTEXT, on_settext},
    {WM_SETFONT, on_setfont},
    {WM_GETFONT, on_getfont},
    {WM_ENABLE, on_enable},
    {WM_ERASEBKGND, on_erasebkgnd},
    {WM_NCHITTEST, on_nchittest},
};

}  // namespace

void register_button_class()
{
    WNDCLASSA wc{};
    // CS_DBLCLKS makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK, hence that row
    // in the table.
    wc.style = CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = control_proc<ButtonState, kButtonTable>;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Button";
    RegisterClassA(&wc);
}

// Asks with a message, so it works for whatever control answers WM_GETFONT. An answer of 0 means
// the system font; the caller must not delete the result.
HFONT control_font(HWND control)
{
    auto font = reinterpret_cast<HFONT>(send(control, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace winplat::user
