// The SDL driver on a real X server: each test suite starts its own Xvfb with openbox
// and drives the windows with xdotool and wmctrl, as a user at the desktop would.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <winplat/test/kernel.h>

#include "backend/backend.h"
#include "tests/temp_dir.h"
#include "backend/tests/x_session.h" // last: Xlib's macros

namespace winplat::backend {
namespace {

using winplat::testing::XSession;

// The driver from the SDL module the build put beside the programs; without it
// these measurements cannot run at all.
const Driver& driver()
{
    const Driver* sdl = winplat::backend::sdl_driver();
    // The driver is handed out as a reference, so a null has to end the process here. A gtest FAIL
    // would not do, as it needs a function that returns void.
    if (!sdl) {
        std::fprintf(stderr, "the SDL backend module could not be loaded\n");
        std::abort();
    }
    return *sdl;
}

std::string describe(const Event& e)
{
    // The kind's value is the index into this table, so the names must stand in the order of the
    // EventKind values, and a new kind needs its name at the same place.
    static const char* const kNames[] = {"MouseMove", "ButtonDown", "ButtonUp",    "Wheel",     "KeyDown",
                                         "KeyUp",     "Resized",    "Moved",       "CloseRequest",
                                         "Minimized", "Maximized",  "Restored",    "FocusGained",
                                         "FocusLost", "Exposed"};
    std::ostringstream s;
    s << kNames[static_cast<int>(e.kind)] << " window " << e.window << " x " << e.x << " y " << e.y << " w "
      << e.width << " h " << e.height << " button " << e.button << " clicks " << e.clicks << " wheel " << e.wheel
      << " vk " << e.vk << " ch " << e.ch << " mods " << e.mods << " buttons " << e.buttons;
    return s.str();
}

// One indented line per event, streamed into failure messages so that a failed count shows what
// really arrived.
std::string describe(const std::vector<Event>& events)
{
    std::string s;
    for (const Event& e : events)
        s += "  " + describe(e) + "\n";
    return s;
}

using CairoSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// rgb is 0xRRGGBB. Cairo takes channels from 0 to 1, so each byte is divided by 255: 0xFF00FF
// becomes 1, 0, 1. The surface belongs to the returned pointer; where a test passes
// solid_surface(...).get() straight to present(), the surface is destroyed at the end of that
// statement.
CairoSurface solid_surface(int width, int height, uint32_t rgb, cairo_format_t format = CAIRO_FORMAT_RGB24)
{
    CairoSurface s(cairo_image_surface_create(format, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// Every pixel different from its neighbours, so that an offset or a swapped channel shows.
uint32_t pattern_at(int x, int y)
{
    // Red is x * 4, green y * 5 and blue the low byte of (x ^ y) * 3: pixel (10, 3) has 40, 15 and
    // 27, that is 0x280F1B. Red and green are not masked, so x must stay below 64 and y below 52
    // or they spill into the next channel; the 64 by 48 surface of the test ends at 252 and 235.
    return (static_cast<uint32_t>(x * 4) << 16) | (static_cast<uint32_t>(y * 5) << 8) | static_cast<uint32_t>((x ^ y) * 3 & 0xFF);
}

CairoSurface pattern_surface(int width, int height, cairo_format_t format)
{
    CairoSurface s(cairo_image_surface_create(format, width, height), cairo_surface_destroy);
    // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards, so
    // that it neither holds back drawing nor goes on using what it cached.
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may be larger than width * 4, so the row is found on the
        // byte pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        // The top byte is ignored in RGB24 and is the alpha in ARGB32, whose colours are
        // premultiplied. With alpha 0xFF premultiplying changes nothing, and the same value serves
        // both formats.
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | pattern_at(x, y);
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Gives the first match, or null. The pointer leads into the caller's vector, so it must not be
// used once that vector is changed or gone.
const Event* find_event(const std::vector<Event>& events, EventKind kind, uint32_t window)
{
    for (const Event& e : events) {
        if (e.kind == kind && e.window == window)
            return &e;
    }
    return nullptr;
}

// The X session is shared by the tests of a suite through static members, while each test opens
// and closes the driver itself and has a settings directory of its own. Windows left open by a
// test are not destroyed one by one; TearDown just closes the driver.
class SdlDriverTest : public ::testing::Test {
protected:
    static XSession::Options session_options() { return {}; }

    static void start_session(const XSession::Options& options)
    {
        // Ownership passes to the raw static pointer, which TearDownTestSuite deletes. A null
        // session has two meanings, told apart in SetUp: with text in start_error_ the start
        // failed, without it a program is not installed.
        session_ = XSession::start_if_installed(options, {"Xvfb", "openbox", "xdotool", "wmctrl", "import"},
                                                &start_error_)
                       .release();
    }

    static void SetUpTestSuite() { start_session(session_options()); }

    static void TearDownTestSuite()
    {
        delete session_;
        // SdlScreenTest derives from this class and shares the same static, so the pointer must
        // not keep the address of a deleted session.
        session_ = nullptr;
    }

    void SetUp() override
    {
        if (!start_error_.empty())
            FAIL() << "X session: " << start_error_;
        if (!session_)
            GTEST_SKIP() << "Xvfb, openbox, xdotool, wmctrl or ImageMagick is not installed";
        // SDL reads the display and the video driver's name from the environment when its video
        // part starts, so these must be set before open().
        setenv("DISPLAY", session_->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("WINPLAT_HOME", home.path().c_str(), 1);
        winplat::test::reset_kernel();
        ASSERT_TRUE(driver().open());
    }

    void TearDown() override
    {
        // gtest calls TearDown even when SetUp has failed or skipped. Without a session SetUp
        // never reached open(), so there is nothing to close.
        if (session_)
            driver().close();
    }

    XSession& x() { return *session_; }

    winplat::testing::TempDir home; // the settings directory

    // A shown window with a unique title; decorated windows are also waited for until
    // the window manager has framed and placed them.
    uint32_t make_window(int x, int y, int width, int height, bool decorated, unsigned long* xid = nullptr,
                         uint32_t owner = 0)
    {
        WindowSpec desc;
        desc.x = x;
        desc.y = y;
        desc.width = width;
        desc.height = height;
        desc.decorated = decorated;
        desc.owner = owner;
        return make_window(desc, xid);
    }

    // The same for a window description of the caller's (its title is replaced).
    uint32_t make_window(WindowSpec desc, unsigned long* xid)
    {
        // The counter gives each window a title no earlier one had, so the search by title can't
        // find a window of a previous test. desc.title points into this local string and holds
        // only until the function returns.
        std::string title = "winplat-test-" + std::to_string(++window_counter_);
        desc.title = title.c_str();
        uint32_t id = driver().create_window(desc);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failure the caller goes on with id 0, or with xid 0.
        EXPECT_NE(id, 0u);
        driver().show_window(id, ShowState::Normal);
        unsigned long found = x_session_find(title);
        EXPECT_NE(found, 0ul) << title;
        if (xid)
            *xid = found;
        // Reads and drops the events that came with showing the window, so that a test's first
        // pump sees only what the test itself caused. A test that wants to check those events has
        // to create its window without this helper.
        settle();
        return id;
    }

    unsigned long x_session_find(const std::string& title) { return session_->find_window(title); }

    // Collects events until one satisfies done, or the time runs out.
    std::vector<Event> pump_until(const std::function<bool(const Event&)>& done, int timeout_ms = 3000)
    {
        // On success the matching event is the last in the result, so callers may look at back();
        // events behind it stay queued for the next pump. On a timeout the result holds whatever
        // else arrived, possibly nothing, so callers must still check that the event is there.
        std::vector<Event> events;
        uint32_t start = driver().ticks();
        while (driver().ticks() - start < static_cast<uint32_t>(timeout_ms)) {
            Event e;
            while (driver().poll(&e)) {
                events.push_back(e);
                if (done(e))
                    return events;
            }
            // Reached only when poll has no more events, so waiting never delays one that is
            // already queued.
            driver().wait(20);
        }
        return events;
    }

    // Lets the desktop finish what it is doing: events until 150 ms pass without one.
    std::vector<Event> settle()
    {
        std::vector<Event> events;
        uint32_t quiet_since = driver().ticks();
        // Each pass that reads an event starts the 150 ms afresh: with events at 0, 100 and 200 ms
        // it returns at about 350 ms.
        while (driver().ticks() - quiet_since < 150) {
            Event e;
            bool any = false;
            while (driver().poll(&e)) {
                events.push_back(e);
                any = true;
            }
            if (any)
                quiet_since = driver().ticks();
            driver().wait(10);
        }
        return events;
    }

    // Presents a surface and presents it again whenever the desktop exposes the window,
    // as the user layer does, until the desktop is quiet.
    void present_settled(uint32_t window, cairo_surface_t* surface)
    {
        // A dirty rectangle of four zeros stands for the whole surface. The ten rounds keep a
        // window that is exposed again and again from holding up the test; when they are used up
        // it returns without a failure, and the caller's pixel checks decide.
        for (int i = 0; i < 10; ++i) {
            driver().present(window, surface, 0, 0, 0, 0);
            std::vector<Event> events = settle();
            if (!find_event(events, EventKind::Exposed, window))
                return;
        }
    }

    // Events of the same kind for another window do not end the wait, but they are in the result,
    // so tests that count go through only() or look at the window too.
    std::vector<Event> pump_for(EventKind kind, uint32_t window, int timeout_ms = 3000)
    {
        return pump_until([&](const Event& e) { return e.kind == kind && e.window == window; }, timeout_ms);
    }

    // Runs a program within the session and gives its result, which the tests compare with 0 for
    // success.
    int tool(const std::vector<std::string>& argv) { return session_->run(argv); }

    static std::string str(unsigned long v) { return std::to_string(v); }

    static XSession* session_;
    static std::string start_error_;
    // Static, so that it counts on from test to test; a member that began at 0 for each test would
    // repeat the titles.
    static int window_counter_;
};

XSession* SdlDriverTest::session_ = nullptr;
std::string SdlDriverTest::start_error_;
int SdlDriverTest::window_counter_ = 0;

// Keeps the order in which the events came, which several tests check. An event is added once for
// each kind in the list that matches, so a kind must not be listed twice.
std::vector<Event> only(const std::vector<Event>& events, std::initializer_list<EventKind> kinds)
{
    std::vector<Event> out;
    for (const Event& e : events) {
        for (EventKind k : kinds) {
            if (e.kind == k)
                out.push_back(e);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Screen and presenting
// ---------------------------------------------------------------------------

class SdlScreenTest : public SdlDriverTest {
protected:
    // Hides the base class's function of the same name, which gtest finds through the class it is
    // given. Redefining session_options() would change nothing, as static functions are not
    // virtual and the base would go on calling its own.
    static void SetUpTestSuite() { start_session({800, 600, 120, true}); }
};

TEST_F(SdlScreenTest, ScreenInfoComesFromTheDisplay)
{
    ScreenInfo info = driver().screen();
    EXPECT_EQ(info.width, 800);
    EXPECT_EQ(info.height, 600);
    EXPECT_EQ(info.dpi_x, 120);
    EXPECT_EQ(info.dpi_y, 120);
    // 800 pixels at 120 per inch are 169.3 mm, 600 are 127 mm.
    EXPECT_NEAR(info.width_mm, 169, 1);
    EXPECT_NEAR(info.height_mm, 127, 1);
}

TEST_F(SdlScreenTest, DpiSettingOverridesTheDisplay)
{
    // 48 and 960 are still taken, while 40 and 1200 are not. Values out of range and text that is
    // not wholly a number (abc, 96dpi) leave the display's 120 in force. The second case shows
    // that lower case names and spaces around the equals sign work. The millimetres follow from
    // the DPI: 800 / 144 * 25.4 is 141.1 and 600 / 144 * 25.4 is 105.8.
    struct Case {
        const char* ini;
        int dpi, width_mm, height_mm;
    } cases[] = {
        {"[Display]\nDPI=144\n", 144, 141, 106},
        {"[display]\ndpi = 72\n", 72, 282, 212},
        {"[Display]\nDPI=abc\n", 120, 169, 127},
        {"[Display]\nDPI=5000\n", 120, 169, 127},
        {"[Display]\nDPI=0\n", 120, 169, 127},
        {"[Display]\nDPI=48\n", 48, 423, 318},
        {"[Display]\nDPI=960\n", 960, 21, 16},
        {"[Display]\nDPI=40\n", 120, 169, 127},
        {"[Display]\nDPI=1200\n", 120, 169, 127},
        {"[Display]\nDPI=96dpi\n", 120, 169, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        home.write_file("winplat.ini", c.ini);
        // The reset in SetUp came before this file was written, so each case needs one of its own
        // before it asks for the screen.
        winplat::test::reset_kernel();
        ScreenInfo info = driver().screen();
        // The setting changes the DPI and the millimetres, never the number of pixels.
        EXPECT_EQ(info.width, 800);
        EXPECT_EQ(info.dpi_x, c.dpi);
        EXPECT_EQ(info.dpi_y, c.dpi);
        // The tolerance of 1 mm allows for either way of rounding to whole millimetres.
        EXPECT_NEAR(info.width_mm, c.width_mm, 1);
        EXPECT_NEAR(info.height_mm, c.height_mm, 1);
    }
}

TEST_F(SdlDriverTest, PresentShowsTheSurfacePixelForPixel)
{
    for (cairo_format_t format : {CAIRO_FORMAT_RGB24, CAIRO_FORMAT_ARGB32}) {
        SCOPED_TRACE(format == CAIRO_FORMAT_RGB24 ? "RGB24" : "ARGB32");
        // An undecorated window has no frame, so its pixel (0, 0) lies at (40, 30) of the screen
        // and no offset has to be known.
        uint32_t w = make_window(40, 30, 64, 48, false);
        CairoSurface surface = pattern_surface(64, 48, format);
        present_settled(w, surface.get());
        CairoSurface shot(x().screenshot(), cairo_surface_destroy);
        ASSERT_TRUE(shot);
        int wrong = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x0 = 0; x0 < 64; ++x0) {
                // Each wrong pixel is counted, but only the first four are reported, so that a
                // picture that is wrong all over does not print 3072 failures.
                if (XSession::pixel(shot.get(), 40 + x0, 30 + y) != pattern_at(x0, y) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x0 << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The popup sits exactly there: the pixels around it are the black root window.
        EXPECT_EQ(XSession::pixel(shot.get(), 39, 30), 0u);
        EXPECT_EQ(XSession::pixel(shot.get(), 40, 29), 0u);
        // The window covers columns 40 to 103 and rows 30 to 77, so 104 and 78 are the first ones
        // outside.
        EXPECT_EQ(XSession::pixel(shot.get(), 104, 77), 0u);
        EXPECT_EQ(XSession::pixel(shot.get(), 103, 78), 0u);
        // The next format uses the same place on the screen, so this window has to be gone before
        // its screenshot is taken.
        driver().destroy_window(w);
        settle();
    }
}

TEST_F(SdlDriverTest, PresentOfADirtyRectangleChangesOnlyThatPart)
{
    uint32_t w = make_window(100, 100, 40, 30, false);
    driver().present(w, solid_surface(40, 30, 0x0000FF).get(), 0, 0, 0, 0);
    // The dirty rectangle reaches beyond the surface: it is cut to it.
    driver().present(w, solid_surface(40, 30, 0xFF0000).get(), 30, 20, 50, 50);
    // settle() and not present_settled() here: the latter presents the whole surface, which would
    // turn the window red all over and hide what the rectangle did.
    settle();
    CairoSurface shot(x().screenshot(), cairo_surface_destroy);
    ASSERT_TRUE(shot);
    // Of the rectangle from (30, 20) the surface leaves columns 30 to 39 and rows 20 to 29. The
    // samples are the pixel left of its corner, the one above it, the corner itself, its last
    // pixel and the first one beyond the window.
    EXPECT_EQ(XSession::pixel(shot.get(), 100 + 29, 100 + 20), 0x0000FFu);
    EXPECT_EQ(XSession::pixel(shot.get(), 100 + 30, 100 + 19), 0x0000FFu);
    EXPECT_EQ(XSession::pixel(shot.get(), 100 + 30, 100 + 20), 0xFF0000u);
    EXPECT_EQ(XSession::pixel(shot.get(), 100 + 39, 100 + 29), 0xFF0000u);
    EXPECT_EQ(XSession::pixel(shot.get(), 100 + 40, 100 + 29), 0u);
}

TEST_F(SdlDriverTest, DecoratedContentLandsWhereItWasPlacedWithoutEchoes)
{
    // Built by hand and not with make_window, whose settle() would swallow the very events this
    // test looks for.
    WindowSpec desc;
    desc.title = "winplat-placed";
    desc.x = 200;
    desc.y = 150;
    desc.width = 120;
    desc.height = 80;
    uint32_t w = driver().create_window(desc);
    ASSERT_NE(w, 0u);
    driver().show_window(w, ShowState::Normal);
    driver().present(w, solid_surface(120, 80, 0x00FF00).get(), 0, 0, 0, 0);
    ASSERT_NE(x().find_window("winplat-placed"), 0ul);
    std::vector<Event> events = settle();
    // The window manager's framing moved the window, but to where the caller put it.
    EXPECT_EQ(only(events, {EventKind::Moved, EventKind::Resized}).size(), 0u) << describe(events);
    present_settled(w, solid_surface(120, 80, 0x00FF00).get());
    CairoSurface shot(x().screenshot(), cairo_surface_destroy);
    ASSERT_TRUE(shot);
    // The content covers columns 200 to 319 and rows 150 to 229. The pixels just outside belong to
    // the frame, whose colours depend on the window manager's theme, so they are only required not
    // to be green.
    EXPECT_EQ(XSession::pixel(shot.get(), 200, 150), 0x00FF00u);
    EXPECT_EQ(XSession::pixel(shot.get(), 319, 229), 0x00FF00u);
    EXPECT_NE(XSession::pixel(shot.get(), 199, 150), 0x00FF00u);
    EXPECT_NE(XSession::pixel(shot.get(), 200, 149), 0x00FF00u);
    EXPECT_NE(XSession::pixel(shot.get(), 320, 229), 0x00FF00u);

    // A move by the program lands exactly too, also without an echo.
    driver().set_window_rect(w, 300, 250, 100, 60);
    events = settle();
    EXPECT_EQ(only(events, {EventKind::Moved, EventKind::Resized}).size(), 0u) << describe(events);
    // The content is now 100 by 60, so it needs a surface of that size; its last pixel is at (399,
    // 309).
    present_settled(w, solid_surface(100, 60, 0xFF00FF).get());
    shot.reset(x().screenshot());
    ASSERT_TRUE(shot);
    EXPECT_EQ(XSession::pixel(shot.get(), 300, 250), 0xFF00FFu);
    EXPECT_EQ(XSession::pixel(shot.get(), 399, 309), 0xFF00FFu);
    EXPECT_NE(XSession::pixel(shot.get(), 400, 309), 0xFF00FFu);
}

TEST_F(SdlDriverTest, OwnedWindowStaysAboveItsOwner)
{
    unsigned long owner_xid = 0;
    // The owned window and the stranger both lie over the owner without touching each other: the
    // owner covers columns 100 to 399, the owned window 150 to 249 and the stranger 300 to 399. So
    // (200, 200) tells whether the owned window is above the owner, and (350, 200) whether the
    // stranger is.
    uint32_t owner = make_window(100, 100, 300, 200, true, &owner_xid);
    uint32_t owned = make_window(150, 150, 100, 80, true, nullptr, owner);
    uint32_t stranger = make_window(300, 150, 100, 80, true);
    driver().present(owner, solid_surface(300, 200, 0xFF0000).get(), 0, 0, 0, 0);
    driver().present(owned, solid_surface(100, 80, 0x0000FF).get(), 0, 0, 0, 0);
    driver().present(stranger, solid_surface(100, 80, 0x00FF00).get(), 0, 0, 0, 0);
    // Raising the owner is the actual trial: it must pass the stranger, yet take the owned window
    // along above it.
    ASSERT_EQ(tool({"xdotool", "windowactivate", "--sync", str(owner_xid), "windowraise", str(owner_xid)}), 0);
    settle();
    driver().present(owner, solid_surface(300, 200, 0xFF0000).get(), 0, 0, 0, 0);
    driver().present(owned, solid_surface(100, 80, 0x0000FF).get(), 0, 0, 0, 0);
    settle();
    CairoSurface shot(x().screenshot(), cairo_surface_destroy);
    ASSERT_TRUE(shot);
    EXPECT_EQ(XSession::pixel(shot.get(), 200, 200), 0x0000FFu); // the owned window, over the owner
    EXPECT_EQ(XSession::pixel(shot.get(), 350, 200), 0xFF0000u); // the other window went below
}

// A window's X property as xprop prints it ("WM_TRANSIENT_FOR(WINDOW): window id # 0x..."),
// or its frame's, whose allowed actions openbox sets.
std::string x_property(XSession& x, unsigned long xid, const char* name)
{
    std::string out;
    x.run({"xprop", "-id", std::to_string(xid), name}, &out);
    return out;
}

bool mentions(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

TEST_F(SdlDriverTest, DialogsAreTransientDialogWindowsWithOnlyTheButtonsTheirStyleAsks)
{
    if (!XSession::have_program("xprop"))
        GTEST_SKIP() << "xprop is not installed";
    unsigned long owner_xid = 0;
    uint32_t owner = make_window(100, 100, 400, 300, true, &owner_xid);
    char owner_hex[32];
    // xprop prints window ids in hexadecimal, so the owner's is brought into the same form to be
    // found in its output.
    std::snprintf(owner_hex, sizeof owner_hex, "0x%lx", owner_xid);

    // The motif text starts with 0x3, as both masks are given. Move 4 and close 32 make 0x24, and
    // border 2, title 8 and menu 16 make 0x1a. A sizing border adds 2 and 4, a minimise box 8 and
    // 32, a maximise box 16 and 64, so a full main window has 0x3e and 0x7e.
    const struct {
        const char* what;
        WindowKind kind;
        bool resizable, minimize, maximize;
        const char* motif;  // functions, decorations as the window manager reads them
    } cases[] = {
        {"a dialog box", WindowKind::Dialog, false, false, false, "0x3, 0x24, 0x1a, 0x0, 0x0"},
        {"a dialog box that asks for both buttons", WindowKind::Dialog, false, true, true,
         "0x3, 0x3c, 0x7a, 0x0, 0x0"},
        {"a dialog with a sizing border", WindowKind::Dialog, true, false, false, "0x3, 0x26, 0x1e, 0x0, 0x0"},
        {"a main window without a maximise box", WindowKind::Normal, true, true, false,
         "0x3, 0x2e, 0x3e, 0x0, 0x0"},
        {"a main window", WindowKind::Normal, true, true, true, "0x3, 0x3e, 0x7e, 0x0, 0x0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSpec desc;
        desc.x = 150;
        desc.y = 150;
        desc.width = 127;  // as wide as the Select Disks dialog
        desc.height = 120;
        desc.kind = c.kind;
        desc.resizable = c.resizable;
        desc.minimize_box = c.minimize;
        desc.maximize_box = c.maximize;
        // Only the dialogs get an owner, so the main windows must show no WM_TRANSIENT_FOR window
        // at all.
        desc.owner = c.kind == WindowKind::Dialog ? owner : 0;
        unsigned long xid = 0;
        uint32_t w = make_window(desc, &xid);
        ASSERT_NE(xid, 0ul);

        std::string type = x_property(x(), xid, "_NET_WM_WINDOW_TYPE");
        std::string transient = x_property(x(), xid, "WM_TRANSIENT_FOR");
        std::string motif = x_property(x(), xid, "_MOTIF_WM_HINTS");
        std::string actions = x_property(x(), xid, "_NET_WM_ALLOWED_ACTIONS");
        if (c.kind == WindowKind::Dialog) {
            EXPECT_TRUE(mentions(type, "_NET_WM_WINDOW_TYPE_DIALOG")) << type;
            EXPECT_TRUE(mentions(transient, std::string("window id # ") + owner_hex)) << transient;
        } else {
            EXPECT_FALSE(mentions(type, "_NET_WM_WINDOW_TYPE_DIALOG")) << type;
            EXPECT_FALSE(mentions(transient, "window id #")) << transient;
        }
        EXPECT_TRUE(mentions(motif, std::string("= ") + c.motif)) << motif;
        // What the window manager lets the user do with it: openbox keeps the
        // minimise action of every window and ties maximising to resizing.
        EXPECT_TRUE(mentions(actions, "_NET_WM_ACTION_CLOSE")) << actions;
        EXPECT_TRUE(mentions(actions, "_NET_WM_ACTION_MOVE")) << actions;
        // Compares two truth values, so the action must be present for a resizable window and
        // absent for a fixed one.
        EXPECT_EQ(mentions(actions, "_NET_WM_ACTION_RESIZE"), c.resizable) << actions;
        if (!c.resizable) {
            // This holds even for the dialog that asks for a maximise box: it has the button in
            // its hints but not the right to resize.
            EXPECT_FALSE(mentions(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << actions;
            // Without a sizing border it keeps its size whatever the desktop is asked.
            tool({"xdotool", "windowsize", str(xid), "300", "250"});
            // What these two commands return does not matter; the check is that no Resized event
            // follows them.
            tool({"wmctrl", "-i", "-r", str(xid), "-b", "add,maximized_vert,maximized_horz"});
            std::vector<Event> events = settle();
            EXPECT_EQ(find_event(events, EventKind::Resized, w), nullptr) << describe(events);
        }
        driver().destroy_window(w);
        settle();
    }
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

TEST_F(SdlDriverTest, MouseButtonsAndMotionInContentCoordinates)
{
    uint32_t w = make_window(100, 100, 200, 150, true);
    // held is the mask of buttons down during the press, 1 << (button - 1): button 3 gives 4. The
    // points take in the first and the last pixel of the 200 by 150 content, where an offset by
    // the frame would show at once.
    struct Case {
        const char* button;
        int sdl_button;
        unsigned held;
        int x, y;
    } cases[] = {{"1", 1, 1, 10, 20}, {"2", 2, 2, 0, 0}, {"3", 3, 4, 199, 149}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(x().move_pointer(100 + c.x, 100 + c.y));
        ASSERT_EQ(tool({"xdotool", "click", c.button}), 0);
        std::vector<Event> events = pump_for(EventKind::ButtonUp, w);
        // The pointer's move to the place may come first in the list, so only the button events
        // are kept and counted.
        std::vector<Event> buttons = only(events, {EventKind::ButtonDown, EventKind::ButtonUp});
        ASSERT_EQ(buttons.size(), 2u) << describe(events);
        EXPECT_EQ(buttons[0].kind, EventKind::ButtonDown);
        EXPECT_EQ(buttons[0].button, c.sdl_button);
        EXPECT_EQ(buttons[0].x, c.x);
        EXPECT_EQ(buttons[0].y, c.y);
        EXPECT_EQ(buttons[0].clicks, 1);
        // The mask describes the state after the event: a press includes its own button and a
        // release no longer does.
        EXPECT_EQ(buttons[0].buttons, c.held);
        EXPECT_EQ(buttons[1].button, c.sdl_button);
        EXPECT_EQ(buttons[1].buttons, 0u);
        settle();
    }

    // A drag reports the held button with each move.
    ASSERT_EQ(tool({"xdotool", "mousedown", "1"}), 0);
    ASSERT_TRUE(x().move_pointer(140, 150));
    ASSERT_EQ(tool({"xdotool", "mouseup", "1"}), 0);
    std::vector<Event> events = pump_for(EventKind::ButtonUp, w);
    // The press happened where the loop left the pointer, at (299, 249). The move to (140, 150) is
    // 40, 50 within the content.
    const Event* move = find_event(events, EventKind::MouseMove, w);
    ASSERT_NE(move, nullptr) << describe(events);
    EXPECT_EQ(move->x, 40);
    EXPECT_EQ(move->y, 50);
    EXPECT_EQ(move->buttons, 1u);
}

TEST_F(SdlDriverTest, EverySecondQuickPressIsADoubleClick)
{
    uint32_t w = make_window(100, 100, 200, 150, true);
    ASSERT_TRUE(x().move_pointer(150, 150));
    settle();
    // The presses follow each other by 60 ms at one spot, close enough to count as one series.
    ASSERT_EQ(tool({"xdotool", "click", "--repeat", "4", "--delay", "60", "1"}), 0);
    std::vector<Event> events = settle();
    std::vector<int> clicks;
    for (const Event& e : only(events, {EventKind::ButtonDown}))
        clicks.push_back(e.clicks);
    // SDL counts a series on as 1, 2, 3, 4, but Windows knows no triple click, so the third press
    // has to begin a new pair.
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 1, 2})) << describe(events);
    EXPECT_EQ(only(events, {EventKind::ButtonUp}).size(), 4u);
    EXPECT_EQ(events.empty() ? 0u : events.back().window, w);
}

TEST_F(SdlDriverTest, WheelNotchesAre120AwayFromTheUser)
{
    uint32_t w = make_window(100, 100, 200, 150, true);
    ASSERT_TRUE(x().move_pointer(130, 140));
    // X has no wheel events of the old kind: a notch away from the user is a click of button 4,
    // and one towards the user is a click of button 5.
    ASSERT_EQ(tool({"xdotool", "click", "4"}), 0);
    std::vector<Event> events = pump_for(EventKind::Wheel, w);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().wheel, 120);
    EXPECT_EQ(events.back().x, 30);
    EXPECT_EQ(events.back().y, 40);
    ASSERT_EQ(tool({"xdotool", "click", "5"}), 0);
    events = pump_for(EventKind::Wheel, w);
    ASSERT_FALSE(events.empty());
    // A pump that timed out may end with some other event, so the kind is checked along with the
    // value.
    EXPECT_EQ(events.back().kind, EventKind::Wheel);
    EXPECT_EQ(events.back().wheel, -120);
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

TEST_F(SdlDriverTest, KeysGiveVirtualKeysAndCharacters)
{
    unsigned long xid = 0;
    uint32_t w = make_window(100, 100, 200, 150, true, &xid);
    // Keys go to the window that has the focus, so it must be set before the first one is sent.
    ASSERT_EQ(tool({"xdotool", "windowfocus", "--sync", str(xid)}), 0);
    settle();
    // vk is the Windows virtual-key code and stays the same whatever modifiers are held; ch is the
    // character, 0 for keys that give none. Ctrl+C gives 3 because C is the third letter, while
    // Alt+F keeps its plain 'f'.
    struct Case {
        const char* keys; // xdotool's name
        int vk;
        int ch;
        unsigned mods;
    } cases[] = {
        {"a", 0x41, 'a', 0},
        {"shift+a", 0x41, 'A', kModShift},
        {"ctrl+c", 0x43, 3, kModCtrl},
        {"alt+f", 0x46, 'f', kModAlt},
        {"7", 0x37, '7', 0},
        {"shift+7", 0x37, '&', kModShift},
        {"F1", 0x70, 0, 0},
        {"F12", 0x7B, 0, 0},
        {"Left", 0x25, 0, 0},
        {"Up", 0x26, 0, 0},
        {"Right", 0x27, 0, 0},
        {"Down", 0x28, 0, 0},
        {"Home", 0x24, 0, 0},
        {"End", 0x23, 0, 0},
        {"Prior", 0x21, 0, 0},
        {"Next", 0x22, 0, 0},
        {"Insert", 0x2D, 0, 0},
        {"Delete", 0x2E, 0, 0},
        {"Return", 0x0D, '\r', 0},
        {"Escape", 0x1B, 0x1B, 0},
        {"Tab", 0x09, '\t', 0},
        {"BackSpace", 0x08, 0x08, 0},
        {"space", 0x20, ' ', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_EQ(tool({"xdotool", "key", c.keys}), 0);
        // xdotool lets go of the modifiers first, so the key's own release comes last.
        std::vector<Event> events = pump_until(
            [&](const Event& e) { return e.kind == EventKind::KeyUp && e.vk == c.vk && e.window == w; });
        std::vector<Event> downs = only(events, {EventKind::KeyDown});
        ASSERT_FALSE(downs.empty()) << describe(events);
        // With a combination such as shift+a the modifier's own press comes first, so the last
        // press is the key's.
        const Event& key = downs.back();
        EXPECT_EQ(key.vk, c.vk) << describe(events);
        EXPECT_EQ(key.ch, c.ch) << describe(events);
        EXPECT_EQ(key.mods, c.mods) << describe(events);
        EXPECT_FALSE(key.repeat);
    }
}

TEST_F(SdlDriverTest, OtherLayoutsTypeTheirOwnCharacters)
{
    if (!XSession::have_program("setxkbmap"))
        GTEST_SKIP() << "setxkbmap is not installed";
    unsigned long xid = 0;
    uint32_t w = make_window(100, 100, 200, 150, true, &xid);
    ASSERT_EQ(tool({"xdotool", "windowfocus", "--sync", str(xid)}), 0);
    ASSERT_EQ(tool({"setxkbmap", "fr"}), 0);
    // Lets the change of layout reach the program before the key is sent.
    settle();
    // On a French keyboard the key of the US '2' types 'é'; on Windows it is VK '2' too.
    int typed = tool({"xdotool", "key", "eacute"});
    std::vector<Event> events = pump_until([&](const Event& e) { return e.kind == EventKind::KeyUp; });
    // The layout belongs to the X server that the whole suite shares. It is set back before the
    // checks below, since a failing ASSERT would leave the function and the later tests would type
    // on a French keyboard.
    tool({"setxkbmap", "us"});
    ASSERT_EQ(typed, 0);
    std::vector<Event> downs = only(events, {EventKind::KeyDown});
    // Exactly one press: 'é' needs no modifier on this layout.
    ASSERT_EQ(downs.size(), 1u) << describe(events);
    EXPECT_EQ(downs[0].window, w);
    EXPECT_EQ(downs[0].vk, 0x32);
    // 0xE9 is 'é' in Windows-1252, a single byte, and not its two bytes of UTF-8.
    EXPECT_EQ(downs[0].ch, 0xE9);
}

TEST_F(SdlDriverTest, ModifierKeysArriveAsTheirOwnKeys)
{
    unsigned long xid = 0;
    uint32_t w = make_window(100, 100, 200, 150, true, &xid);
    ASSERT_EQ(tool({"xdotool", "windowfocus", "--sync", str(xid)}), 0);
    settle();
    ASSERT_EQ(tool({"xdotool", "key", "shift+ctrl+alt+x"}), 0);
    std::vector<Event> events = settle();
    // 0x10, 0x11 and 0x12 are the virtual keys of Shift, Ctrl and Alt, and 0x58 is X.
    std::vector<std::pair<EventKind, int>> keys;
    for (const Event& e : only(events, {EventKind::KeyDown, EventKind::KeyUp})) {
        EXPECT_EQ(e.window, w);
        keys.emplace_back(e.kind, e.vk);
    }
    // xdotool presses the modifiers in order, then the key, and lets go in the same order.
    std::vector<std::pair<EventKind, int>> expected = {
        {EventKind::KeyDown, 0x10}, {EventKind::KeyDown, 0x11}, {EventKind::KeyDown, 0x12},
        {EventKind::KeyDown, 0x58}, {EventKind::KeyUp, 0x10},   {EventKind::KeyUp, 0x11},
        {EventKind::KeyUp, 0x12},   {EventKind::KeyUp, 0x58},
    };
    EXPECT_EQ(keys, expected) << describe(events);
    std::vector<unsigned> mods;
    for (const Event& e : only(events, {EventKind::KeyDown, EventKind::KeyUp}))
        mods.push_back(e.mods);
    // Read beside the list above: the modifiers are those after the event. Shift's own press
    // already carries kModShift, its release no longer does, and X is let go last with none held.
    EXPECT_EQ(mods, (std::vector<unsigned>{kModShift, kModShift | kModCtrl, kModShift | kModCtrl | kModAlt,
                                           kModShift | kModCtrl | kModAlt, kModCtrl | kModAlt, kModAlt, 0, 0}));
}

// ---------------------------------------------------------------------------
// Desktop actions on windows
// ---------------------------------------------------------------------------

TEST_F(SdlDriverTest, DesktopResizeMinimiseMaximiseRestoreAndClose)
{
    unsigned long xid = 0;
    uint32_t w = make_window(100, 100, 200, 150, true, &xid);
    std::string id = str(xid);

    ASSERT_EQ(tool({"xdotool", "windowsize", id, "300", "200"}), 0);
    std::vector<Event> events = pump_for(EventKind::Resized, w);
    ASSERT_FALSE(events.empty());
    // The pump also returns when its time is up, so the last event's kind is checked before its
    // size.
    EXPECT_EQ(events.back().kind, EventKind::Resized) << describe(events);
    EXPECT_EQ(events.back().width, 300);
    EXPECT_EQ(events.back().height, 200);
    settle();

    ASSERT_EQ(tool({"xdotool", "windowminimize", "--sync", id}), 0);
    events = pump_for(EventKind::Minimized, w);
    EXPECT_NE(find_event(events, EventKind::Minimized, w), nullptr) << describe(events);
    settle();

    // Activating a minimised window makes the window manager bring it back, as a click in a task
    // bar would.
    ASSERT_EQ(tool({"wmctrl", "-i", "-a", id}), 0);
    events = pump_for(EventKind::Restored, w);
    EXPECT_NE(find_event(events, EventKind::Restored, w), nullptr) << describe(events);
    settle();

    ASSERT_EQ(tool({"wmctrl", "-i", "-r", id, "-b", "add,maximized_vert,maximized_horz"}), 0);
    events = pump_for(EventKind::Resized, w);
    // The pump stops at the Resized event. What the desktop sends afterwards is added, so that a
    // second, superfluous event would spoil the count of two.
    std::vector<Event> later = settle();
    events.insert(events.end(), later.begin(), later.end());
    std::vector<Event> changes = only(events, {EventKind::Maximized, EventKind::Resized, EventKind::Restored});
    ASSERT_EQ(changes.size(), 2u) << describe(events);
    EXPECT_EQ(changes[0].kind, EventKind::Maximized); // the state before the size, as WM_SIZE carries both
    EXPECT_EQ(changes[1].kind, EventKind::Resized);
    // Only lower bounds, as the exact size depends on how much room the frame takes.
    EXPECT_GT(changes[1].width, 900);
    EXPECT_GT(changes[1].height, 650);

    ASSERT_EQ(tool({"wmctrl", "-i", "-r", id, "-b", "remove,maximized_vert,maximized_horz"}), 0);
    events = pump_for(EventKind::Resized, w);
    changes = only(events, {EventKind::Maximized, EventKind::Resized, EventKind::Restored});
    ASSERT_EQ(changes.size(), 2u) << describe(events);
    EXPECT_EQ(changes[0].kind, EventKind::Restored);
    // Back to the 300 by 200 set from the desktop above, not to the 200 by 150 the window was made
    // with.
    EXPECT_EQ(changes[1].width, 300);
    EXPECT_EQ(changes[1].height, 200);
    settle();

    ASSERT_EQ(tool({"wmctrl", "-i", "-c", id}), 0);
    events = pump_for(EventKind::CloseRequest, w);
    EXPECT_NE(find_event(events, EventKind::CloseRequest, w), nullptr) << describe(events);
    // A close request is only a request: the window is still there.
    EXPECT_EQ(x().find_window("winplat-test-" + std::to_string(window_counter_)), xid);
}

TEST_F(SdlDriverTest, TheProgramsOwnShowCallsAreNotEchoed)
{
    uint32_t w = make_window(100, 100, 200, 150, true);
    driver().show_window(w, ShowState::Maximized);
    std::vector<Event> events = settle();
    // The new size is news, the state is not.
    std::vector<Event> changes = only(events, {EventKind::Maximized, EventKind::Resized, EventKind::Restored,
                                               EventKind::Minimized});
    // Compare the test before, where the desktop maximised the window and both a Maximized and a
    // Resized event were expected. Here the caller asked for the state itself.
    ASSERT_EQ(changes.size(), 1u) << describe(events);
    EXPECT_EQ(changes[0].kind, EventKind::Resized);
    EXPECT_GT(changes[0].width, 900);

    driver().show_window(w, ShowState::Normal);
    events = settle();
    changes = only(events, {EventKind::Maximized, EventKind::Resized, EventKind::Restored, EventKind::Minimized});
    ASSERT_EQ(changes.size(), 1u) << describe(events);
    // A normal show after a maximised one returns to the size from before, which is again reported
    // as a new size.
    EXPECT_EQ(changes[0].width, 200);
    EXPECT_EQ(changes[0].height, 150);

    driver().show_window(w, ShowState::Minimized);
    events = settle();
    EXPECT_EQ(find_event(events, EventKind::Minimized, w), nullptr) << describe(events);
    CairoSurface shot(x().screenshot(), cairo_surface_destroy);
    ASSERT_TRUE(shot);
    // (150, 150) lay inside the window's content; with the window minimised the black root shows
    // there.
    EXPECT_EQ(XSession::pixel(shot.get(), 150, 150), 0u); // gone from the screen

    driver().show_window(w, ShowState::Normal);
    events = settle();
    EXPECT_EQ(find_event(events, EventKind::Restored, w), nullptr) << describe(events);
    // The desktop exposes the window once its restoring is done; the caller presents again.
    present_settled(w, solid_surface(200, 150, 0x00FFFF).get());
    shot.reset(x().screenshot());
    ASSERT_TRUE(shot);
    EXPECT_EQ(XSession::pixel(shot.get(), 100, 100), 0x00FFFFu);
    EXPECT_EQ(XSession::pixel(shot.get(), 299, 249), 0x00FFFFu);
}

TEST_F(SdlDriverTest, RaisedWindowComesOnTop)
{
    uint32_t a = make_window(100, 100, 200, 150, true);
    uint32_t b = make_window(150, 150, 200, 150, true);
    // The last round raises a window that was on top once before and has since been covered.
    for (uint32_t top : {a, b, a}) {
        driver().raise_window(top);
        settle();
        // Raising uncovers parts of a window, so both are presented again before the screenshot.
        driver().present(a, solid_surface(200, 150, 0xFF0000).get(), 0, 0, 0, 0);
        driver().present(b, solid_surface(200, 150, 0x0000FF).get(), 0, 0, 0, 0);
        settle();
        CairoSurface shot(x().screenshot(), cairo_surface_destroy);
        ASSERT_TRUE(shot);
        // The windows overlap in columns 150 to 299 and rows 150 to 249, so (200, 200) belongs to
        // both and shows the upper one.
        EXPECT_EQ(XSession::pixel(shot.get(), 200, 200), top == a ? 0xFF0000u : 0x0000FFu);
    }
}

TEST_F(SdlDriverTest, FocusMovesBetweenWindows)
{
    unsigned long a_xid = 0, b_xid = 0;
    uint32_t a = make_window(100, 100, 150, 100, true, &a_xid);
    uint32_t b = make_window(400, 100, 150, 100, true, &b_xid);
    // Gives the focus a known starting place, so that the second activation has a window to take
    // it from.
    ASSERT_EQ(tool({"xdotool", "windowactivate", "--sync", str(a_xid)}), 0);
    std::vector<Event> events = pump_for(EventKind::FocusGained, a);
    EXPECT_NE(find_event(events, EventKind::FocusGained, a), nullptr) << describe(events);
    settle();
    ASSERT_EQ(tool({"xdotool", "windowactivate", "--sync", str(b_xid)}), 0);
    events = pump_for(EventKind::FocusGained, b);
    std::vector<Event> focus = only(events, {EventKind::FocusGained, EventKind::FocusLost});
    // The pump ends with b's FocusGained, so a count of two also proves that a's FocusLost came
    // before it, the order in which Windows sends WM_KILLFOCUS and WM_SETFOCUS.
    ASSERT_EQ(focus.size(), 2u) << describe(events);
    EXPECT_EQ(focus[0].kind, EventKind::FocusLost);
    EXPECT_EQ(focus[0].window, a);
    EXPECT_EQ(focus[1].kind, EventKind::FocusGained);
    EXPECT_EQ(focus[1].window, b);
}

TEST_F(SdlDriverTest, TitlesAreAnsiText)
{
    unsigned long xid = 0;
    uint32_t w = make_window(100, 100, 150, 100, true, &xid);
    driver().set_title(w, "Caf\xE9 \x80");
    settle();
    std::string name;
    ASSERT_EQ(x().run({"xdotool", "getwindowname", str(xid)}, &name), 0);
    // 0xE9 and 0x80 are 'é' and the euro sign in Windows-1252; in UTF-8 they are C3 A9 and E2 82
    // AC. The newline is added by xdotool.
    EXPECT_EQ(name, "Caf\xC3\xA9 \xE2\x82\xAC\n");
}

// ---------------------------------------------------------------------------
// Bad input
// ---------------------------------------------------------------------------

TEST_F(SdlDriverTest, EventsOfADestroyedWindowAreDropped)
{
    uint32_t w = make_window(100, 100, 200, 150, true);
    ASSERT_TRUE(x().move_pointer(120, 120));
    ASSERT_EQ(tool({"xdotool", "click", "1"}), 0);
    // The click has been made but nothing has polled since, so its events may still be waiting
    // when the window goes.
    driver().destroy_window(w);
    std::vector<Event> events = settle();
    for (const Event& e : events)
        EXPECT_NE(e.window, w) << describe(e);
}

TEST_F(SdlDriverTest, UnknownWindowsAndUnusableSurfacesAreIgnored)
{
    uint32_t w = make_window(100, 100, 20, 20, false);
    // 0 is what create_window gives when it fails, and w + 1000 is an id that was never handed
    // out.
    for (uint32_t bad : {0u, w + 1000}) {
        driver().show_window(bad, ShowState::Maximized);
        driver().set_window_rect(bad, 0, 0, 10, 10);
        driver().set_title(bad, "x");
        driver().raise_window(bad);
        driver().present(bad, solid_surface(10, 10, 0xFFFFFF).get(), 0, 0, 0, 0);
        driver().destroy_window(bad);
    }
    driver().present(w, solid_surface(20, 20, 0x0000FF).get(), 0, 0, 0, 0);
    driver().present(w, nullptr, 0, 0, 0, 0);
    // An A8 surface has only alpha and no colours to show.
    driver().present(w, solid_surface(20, 20, 0xFFFFFF, CAIRO_FORMAT_A8).get(), 0, 0, 0, 0);
    // On a 20 by 20 surface a rectangle from (25, 25) begins past the end, and the one below ends
    // at -3, before the start. Cutting either to the surface leaves nothing.
    driver().present(w, solid_surface(20, 20, 0xFFFFFF).get(), 25, 25, 5, 5); // outside the surface
    driver().present(w, solid_surface(20, 20, 0xFFFFFF).get(), -5, -5, 2, 2);
    // A larger surface than the window shows only what fits; a smaller one leaves the rest.
    driver().present(w, solid_surface(500, 500, 0x00FF00).get(), 0, 0, 0, 0);
    driver().present(w, solid_surface(5, 5, 0xFF0000).get(), 0, 0, 0, 0);
    settle();
    CairoSurface shot(x().screenshot(), cairo_surface_destroy);
    ASSERT_TRUE(shot);
    // The last two presents make the picture: green cut to the window's 20 by 20, then red on its
    // first five rows and columns. So 104 is the last red pixel, 105 the first green, 119 the
    // window's last and 120 the root.
    EXPECT_EQ(XSession::pixel(shot.get(), 104, 104), 0xFF0000u);
    EXPECT_EQ(XSession::pixel(shot.get(), 105, 105), 0x00FF00u);
    EXPECT_EQ(XSession::pixel(shot.get(), 119, 119), 0x00FF00u);
    EXPECT_EQ(XSession::pixel(shot.get(), 120, 119), 0u);
}

TEST_F(SdlDriverTest, AbsurdSizesAreCutToWhatADesktopCanShow)
{
    // Each side is brought into the range 1 to 8192 by itself: 0 and -5 become 1, 100000 becomes
    // 8192, and 3 stays as it is.
    struct Case {
        int width, height;
        const char* geometry;
    } cases[] = {{0, -5, "1x1"}, {100000, 3, "8192x3"}};
    for (const Case& c : cases) {
        unsigned long xid = 0;
        uint32_t w = make_window(10, 10, c.width, c.height, false, &xid);
        ASSERT_NE(w, 0u);
        std::string out;
        ASSERT_EQ(x().run({"xdotool", "getwindowgeometry", str(xid)}, &out), 0);
        EXPECT_NE(out.find(std::string("Geometry: ") + c.geometry), std::string::npos) << out;
        // The same limits hold for a later change of size: -1 gives 1 and 200000 gives 8192.
        driver().set_window_rect(w, 10, 10, -1, 200000);
        settle();
        // Emptied so that the first answer can't pass for the second.
        out.clear();
        ASSERT_EQ(x().run({"xdotool", "getwindowgeometry", str(xid)}, &out), 0);
        EXPECT_NE(out.find("Geometry: 1x8192"), std::string::npos) << out;
        driver().destroy_window(w);
    }
}

// Runs without any X server.
TEST(SdlDriverWithoutDisplay, OpenFailsCleanly)
{
    const char* display = std::getenv("DISPLAY");
    // Copied at once, because the pointer from getenv may no longer hold after the environment is
    // changed.
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(driver().open());
    // After a failed open the other calls must still return: no window is made, no event is given,
    // and wait and close come back.
    EXPECT_EQ(driver().create_window(WindowSpec{}), 0u);
    Event e;
    EXPECT_FALSE(driver().poll(&e));
    driver().wait(10);
    driver().close();
    // The second way to fail: SDL is told to use X11 and a display is named, but the connection
    // can't be made.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", ":65000", 1); // no such server
    EXPECT_FALSE(driver().open());
    unsetenv("DISPLAY");
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace winplat::backend
