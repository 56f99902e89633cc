/*
 * Captures window messages and compares them with a table of expected ones. They arrive through
 * two window procedures, recording_proc for classes registered here and watching_proc for windows
 * subclassed by watch(); both hand the message to the current recorder and then pass it on.
 * record() filters it, adds delivery and role flags and copies what it carries; matches() later
 * walks table and capture together. The current recorder and the list of subclassed windows are
 * shared by all recorders, so recorders have to nest: the newest is destroyed first.
 */
#include "tests/window/message_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <winplat/test/user.h>

namespace winplat::testing {

namespace {

// Top of a stack of recorders linked through previous_.
MessageRecorder* g_current = nullptr;

// Watched windows and the procedures they had, for every recorder alive.
std::vector<std::pair<HWND, WNDPROC>> g_watched;

// Null means the window is not subclassed; watch() uses that to avoid doing it twice.
WNDPROC own_proc(HWND hwnd)
{
    for (auto& [h, proc] : g_watched)
        if (h == hwnd)
            return proc;
    return nullptr;
}

struct Name {
    UINT message;
    const char* name;
};

// Searched from the top by message_name(), so where two entries share a value the earlier name is
// printed.
constexpr Name kNames[] = {
    {WM_NULL, "WM_NULL"}, {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"}, {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
    {WM_DRAWITEM, "WM_DRAWITEM"}, {WM_MEASUREITEM, "WM_MEASUREITEM"}, {WM_DELETEITEM, "WM_DELETEITEM"},
    {WM_COMPAREITEM, "WM_COMPAREITEM"}, {WM_SETFONT, "WM_SETFONT"}, {WM_GETDLGCODE, "WM_GETDLGCODE"},
    {WM_INITDIALOG, "WM_INITDIALOG"}, {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"}, {DM_GETDEFID, "DM_GETDEFID"},
    {DM_SETDEFID, "DM_SETDEFID"}, {BM_SETSTYLE, "BM_SETSTYLE"}, {BM_CLICK, "BM_CLICK"},
    {WM_USER, "WM_USER"},
};

// Whatever lacks kPosted prints as sent, and the flags that ask for a comparison are left out:
// kPosted | kChild | kWparam gives "posted|child".
std::string flags_text(unsigned f)
{
    std::string s = (f & kPosted) ? "posted" : "sent";
    if (f & kDefWinProc)
        s += "|defwinproc";
    if (f & kParent)
        s += "|parent";
    if (f & kChild)
        s += "|child";
    if (f & kOther)
        s += "|other";
    if (f & kOptional)
        s += "|optional";
    return s;
}

// One message as a line of the checker's listing; shown says which parameters
// to print (kWparam, kLparam, the draw-item members, kNotify).
std::string line(UINT message, unsigned flags, WPARAM wp, LPARAM lp, const DrawItem& draw,
                 const Notification& notify, unsigned shown)
{
    std::ostringstream o;
    o << message_name(message) << " " << flags_text(flags);
    // std::hex sticks to the stream, so it is undone before the decimal fields that follow.
    if (shown & kWparam)
        o << " wp=0x" << std::hex << wp << std::dec;
    if (shown & kLparam)
        o << " lp=0x" << std::hex << static_cast<unsigned long>(lp) << std::dec;
    if (shown & kCtlID)
        o << " ctl=" << draw.CtlID;
    // Signed, so that 0xFFFFFFFF, the itemID of an empty list box, prints as -1.
    if (shown & kItemID)
        o << " item=" << static_cast<int>(draw.itemID);
    if (shown & kItemAction)
        o << " action=0x" << std::hex << draw.itemAction << std::dec;
    if (shown & kItemState)
        o << " state=0x" << std::hex << draw.itemState << std::dec;
    if (shown & kItemRect)
        o << " rc=(" << draw.rcItem.left << "," << draw.rcItem.top << ")-(" << draw.rcItem.right << ","
          << draw.rcItem.bottom << ")";
    if (shown & kNotify)
        o << " id=" << notify.id << " code=" << notify.code;
    return o.str();
}

constexpr unsigned kDrawMembers = kItemID | kItemAction | kItemState | kCtlID | kItemRect;

// What a recorded line shows: both parameters, and what the recorder kept of the message.
unsigned shown_for(const RecordedMessage& r)
{
    // For the expected column matches() passes the row's own flags instead, so that side shows
    // just the values it compares.
    unsigned shown = kWparam | kLparam;
    if (r.message == WM_DRAWITEM)
        shown |= kDrawMembers;
    if (r.message == WM_COMMAND)
        shown |= kNotify;
    return shown;
}

// With 16-bit packing, wp = 5 and lp = 0x03001234 give id 5, code 0x0300 = 768 and control 0x1234.
// With 32-bit packing, wp = 0x03000005 gives the same id and code, and lp is the control. The code
// is sign-extended: 0xFFFE reads as -2.
Notification unpack_notification(WPARAM wp, LPARAM lp)
{
    if (winplat_message_convention() == WINPLAT_MESSAGES_16)
        return Notification{static_cast<int>(static_cast<WORD>(wp)), static_cast<short>(HIWORD(lp)),
                            reinterpret_cast<HWND>(static_cast<uintptr_t>(LOWORD(lp)))};
    return Notification{static_cast<int>(LOWORD(wp)), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp)};
}

// Declared ahead because watch() needs its address.
LRESULT CALLBACK watching_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

constexpr unsigned kRoles = kParent | kChild | kOther;

// Message, delivery and role must agree; parameters count when the row's flags ask for them.
bool same(const ExpectedMessage& e, const RecordedMessage& r)
{
    if (e.message != r.message)
        return false;
    // Testing one bit is enough, because record() sets exactly one of kSent and kPosted; a row
    // with neither counts as sent.
    if ((e.flags & kPosted) != (r.flags & kPosted))
        return false;
    if ((e.flags & kDefWinProc) != (r.flags & kDefWinProc))
        return false;
    // Compared as a group, so a row without a role fits just a window without one, and a message
    // that reached the wrong window fails here.
    if ((e.flags & kRoles) != (r.flags & kRoles))
        return false;
    if ((e.flags & kWparam) && e.wParam != r.wParam)
        return false;
    if ((e.flags & kLparam) && e.lParam != r.lParam)
        return false;
    if ((e.flags & kCtlID) && e.draw.CtlID != r.draw.CtlID)
        return false;
    if ((e.flags & kItemID) && e.draw.itemID != r.draw.itemID)
        return false;
    if ((e.flags & kItemAction) && e.draw.itemAction != r.draw.itemAction)
        return false;
    if ((e.flags & kItemState) && e.draw.itemState != r.draw.itemState)
        return false;
    if ((e.flags & kItemRect) && !EqualRect(&e.draw.rcItem, &r.draw.rcItem))
        return false;
    if ((e.flags & kNotify) && (e.notify.id != r.notify.id || e.notify.code != r.notify.code))
        return false;
    return true;
}

}  // namespace

MessageRecorder::MessageRecorder() : previous_(g_current)
{
    g_current = this;
    // WM_CTLCOLOR is the 16-bit message and the seven WM_CTLCOLOR... names beside it are its
    // 32-bit successors, so the list serves both conventions.
    ignored_ = {WM_NCHITTEST,       WM_SETCURSOR,         WM_GETTEXT,         WM_GETTEXTLENGTH,
                WM_CTLCOLOR,        WM_CTLCOLORMSGBOX,    WM_CTLCOLOREDIT,    WM_CTLCOLORLISTBOX,
                WM_CTLCOLORBTN,     WM_CTLCOLORDLG,       WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC};
}

MessageRecorder::~MessageRecorder()
{
    for (HWND hwnd : watched_) {
        auto it = std::find_if(g_watched.begin(), g_watched.end(), [hwnd](auto& w) { return w.first == hwnd; });
        // watching_proc has already dropped the entry of a window that was destroyed, so there is
        // nothing to restore.
        if (it == g_watched.end())
            continue;
        // Restored before the entry is erased: without an entry, watching_proc would send the
        // window's messages to DefWindowProcA instead of its own procedure.
        if (IsWindow(hwnd))
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
        g_watched.erase(it);
    }
    g_current = previous_;
}

MessageRecorder* MessageRecorder::current() { return g_current; }

void MessageRecorder::record(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    if (std::find(ignored_.begin(), ignored_.end(), message) != ignored_.end())
        return;
    if (!only_.empty() && std::find(only_.begin(), only_.end(), message) == only_.end())
        return;
    winplat::test::Delivery d = winplat::test::current_delivery();
    unsigned flags = d.posted ? kPosted : kSent;
    if (d.from_defwindowproc)
        flags |= kDefWinProc;
    // set_role() keeps one entry per window; a window without an entry adds no flag and counts as
    // the main window.
    for (auto& [h, role] : roles_)
        if (h == hwnd)
            flags |= role;
    RecordedMessage r{hwnd, message, flags, wp, lp};
    // With a null lp, r.draw keeps its zero defaults.
    if (message == WM_DRAWITEM && lp) {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        r.draw = DrawItem{dis->CtlID, dis->itemID, dis->itemAction, dis->itemState, dis->rcItem, dis->hwndItem,
                          dis->itemData};
    }
    if (message == WM_COMMAND)
        r.notify = unpack_notification(wp, lp);
    seen_.push_back(r);
}

// Replaces any earlier list; an empty one lifts the restriction.
void MessageRecorder::record_only(std::initializer_list<UINT> messages) { only_.assign(messages); }

void MessageRecorder::watch(HWND hwnd, unsigned role)
{
    // Done before the check below, so calling watch() again on a window changes its role.
    set_role(hwnd, role);
    // Subclassing twice would save watching_proc as the window's own procedure, and the destructor
    // would later put that back. The check covers every live recorder; the one that watched the
    // window first restores it.
    if (own_proc(hwnd))
        return;
    auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watching_proc)));
    // Null means the procedure was not replaced, so there is nothing to remember.
    if (!old)
        return;
    g_watched.emplace_back(hwnd, old);
    watched_.push_back(hwnd);
}

void MessageRecorder::set_role(HWND hwnd, unsigned role)
{
    // record() ORs in the role of each entry it finds, so an old kParent left beside a new kChild
    // would fit neither kind of row.
    roles_.erase(std::remove_if(roles_.begin(), roles_.end(), [hwnd](auto& r) { return r.first == hwnd; }),
                 roles_.end());
    roles_.emplace_back(hwnd, role);
}

void MessageRecorder::ignore(UINT message) { ignored_.push_back(message); }

int MessageRecorder::count(UINT message) const
{
    return static_cast<int>(
        std::count_if(seen_.begin(), seen_.end(), [message](const RecordedMessage& r) { return r.message == message; }));
}

::testing::AssertionResult MessageRecorder::matches(const ExpectedMessage* expected, size_t count) const
{
    // e walks the table and a the capture. A fitting row consumes one message, and an optional row
    // that does not fit is skipped without consuming one.
    size_t e = 0, a = 0;
    bool ok = true;
    size_t fail_e = 0, fail_a = 0;
    while (e < count) {
        // The first fit is taken and not reconsidered. Against a single WM_PAINT, an optional
        // WM_PAINT row followed by a required one fails, because the optional row takes the
        // message; with the required row first, it passes.
        if (a < seen_.size() && same(expected[e], seen_[a])) {
            ++e;
            ++a;
        } else if (expected[e].flags & kOptional) {
            ++e;
        } else {
            ok = false;
            break;
        }
    }
    // Messages left over after the last row are a mismatch too; the reported expected index is
    // then count, one past the table.
    if (ok && a != seen_.size())
        ok = false;
    if (ok)
        return ::testing::AssertionSuccess();
    fail_e = e;
    fail_a = a;
    std::ostringstream o;
    o << "message sequence differs at expected #" << fail_e << ", actual #" << fail_a << "\n";
    // Rows pair up by index, not by match, so after a skipped optional row the columns are shifted
    // and the two markers can stand on different lines.
    size_t rows = std::max(count, seen_.size());
    for (size_t i = 0; i < rows; ++i) {
        std::string left = i < count ? line(expected[i].message, expected[i].flags, expected[i].wParam,
                                            expected[i].lParam, expected[i].draw, expected[i].notify,
                                            expected[i].flags)
                                     : "";
        std::string right = i < seen_.size() ? line(seen_[i].message, seen_[i].flags, seen_[i].wParam,
                                                    seen_[i].lParam, seen_[i].draw, seen_[i].notify,
                                                    shown_for(seen_[i]))
                                             : "";
        std::string index = std::to_string(i);
        o << std::string(index.size() < 3 ? 3 - index.size() : 0, ' ') << index << ' ' << (i == fail_e ? "> " : "  ") << left;
        // Fills the left column to 44 characters; a longer line pushes the right one along.
        if (left.size() < 44)
            o << std::string(44 - left.size(), ' ');
        o << (i == fail_a ? " > " : "   ") << right << "\n";
    }
    return ::testing::AssertionFailure() << o.str();
}

std::string message_name(UINT message)
{
    for (const Name& n : kNames)
        if (n.message == message)
            return n.name;
    char buf[32];
    // WM_USER is 0x0400, so an unlisted 0x0405 prints as "WM_USER+5"; lower values print as four
    // hex digits.
    if (message > WM_USER)
        snprintf(buf, sizeof buf, "WM_USER+%u", message - WM_USER);
    else
        snprintf(buf, sizeof buf, "0x%04x", message);
    return buf;
}

namespace {

// The procedure of a watched window: records, then calls the window's own.
LRESULT CALLBACK watching_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    // Looked up before the call, since handling the message may destroy the window and, through a
    // nested WM_NCDESTROY, remove its entry.
    WNDPROC own = own_proc(hwnd);
    // Recorded before it is passed on, so a message stands ahead of those sent while it is being
    // handled.
    if (MessageRecorder* r = MessageRecorder::current())
        r->record(hwnd, message, wp, lp);
    LRESULT result = own ? CallWindowProcA(own, hwnd, message, wp, lp) : DefWindowProcA(hwnd, message, wp, lp);
    // WM_NCDESTROY is the last message a window gets. Its entry goes now because a later window
    // may reuse the handle value and must not inherit this procedure.
    if (message == WM_NCDESTROY)
        g_watched.erase(std::remove_if(g_watched.begin(), g_watched.end(), [hwnd](auto& w) { return w.first == hwnd; }),
                        g_watched.end());
    return result;
}

}  // namespace

LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    // With no recorder alive, the window simply gets default handling.
    if (MessageRecorder* r = MessageRecorder::current())
        r->record(hwnd, message, wp, lp);
    return DefWindowProcA(hwnd, message, wp, lp);
}

ATOM register_recording_class(const char* name, UINT style, int window_extra)
{
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = recording_proc;
    wc.cbWndExtra = window_extra;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    // Zero when the registration fails, for instance because the name is already registered.
    return RegisterClassA(&wc);
}

void UserTest::SetUp()
{
    KernelTest::SetUp();
    // Set before reset_user(), so the backend choice is in place when the user layer starts
    // afresh.
    setenv("WINPLAT_BACKEND", "headless", 1);
    winplat::test::reset_user();
}

void UserTest::TearDown()
{
    // The reverse of SetUp: the user layer is reset while the kernel fixture is still in place.
    winplat::test::reset_user();
    KernelTest::TearDown();
}

}  // namespace winplat::testing
