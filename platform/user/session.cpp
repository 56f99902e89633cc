// Starting and resetting the user layer: the backend, the screen, the desktop.
#include "gdi/surface_dc.h"
#include "user/controls/scrollbar.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"
#include <winplat/test/user.h>

namespace winplat::user {

namespace {

struct Session {
    bool started = false;
    const backend::Driver* driver = nullptr;  // the open backend
    backend::ScreenInfo screen;               // as the backend reported it at start
};

Session g_session;

}  // namespace

void ensure_started()
{
    if (g_session.started)
        return;
    // Set before the steps below, since driver() and screen() call ensure_started themselves: a
    // step that asks for them returns here at once instead of starting a second time. The driver
    // must be stored before the screen is read from it.
    g_session.started = true;
    g_session.driver = &backend::open_backend();
    g_session.screen = g_session.driver->screen();
    gdi::set_display_metrics(g_session.screen);
    make_desktop();
    register_system_classes();
}

const backend::Driver& driver()
{
    ensure_started();
    return *g_session.driver;
}

const backend::ScreenInfo& screen()
{
    ensure_started();
    return g_session.screen;
}

bool headless() { return &driver() == &backend::headless_driver(); }

}  // namespace winplat::user

namespace winplat::test {

void reset_user()
{
    using namespace winplat::user;
    // These resets need a started layer, and the backend closes after them. The ones further down
    // run in either case, because calls such as PostQuitMessage or set_idle_hook change the
    // queue's state without starting anything.
    if (g_session.started) {
        menu_tracking_reset();
        system_menu_reset();
        accelerators_reset();
        menus_reset();
        scroll_bar_reset();
        paint_reset();
        windows_reset();
        backend::close_backend();
    }
    classes_reset();
    queue_reset();
    input_reset();
    cursors_reset();
    convention_reset();
    test_api_reset();
    g_session = Session{};
}

const char* backend_name() { return winplat::user::driver().name; }

}  // namespace winplat::test
