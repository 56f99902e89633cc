// A private X server (Xvfb) with a window manager (openbox) for the tests and
// benchmarks of the SDL backend, plus the desktop tools that drive it: xdotool and
// wmctrl for input and window actions, ImageMagick's import for screenshots.
//
// Include it after other headers: Xlib's macros (None, Bool, KeyPress, ...) are broad.
//
// Xvfb picks a free display number itself (-displayfd), so any number of sessions can
// run side by side. Everything started is stopped again by the destructor.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace winplat::testing {

class XSession {
public:
    struct Options {
        int width = 1024;
        int height = 768;
        int dpi = 0;                // 0: the server's default
        bool window_manager = true; // start openbox
    };

    XSession() = default;
    ~XSession() { stop(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Whether a program can be found on PATH.
    static bool have_program(const char* name) { return !find_program(name).empty(); }

    // The full path of a program on PATH, empty when there is none.
    static std::string find_program(const char* name)
    {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            std::string file = dirs.substr(start, end - start) + "/" + name;
            if (access(file.c_str(), X_OK) == 0)
                return file;
            start = end + 1;
        }
        return {};
    }

    // A started session when every tool named is installed. Null otherwise: with
    // *error empty when a tool is missing, telling why when the session did not start.
    static std::unique_ptr<XSession> start_if_installed(const Options& options,
                                                        std::initializer_list<const char*> tools, std::string* error)
    {
        error->clear();
        for (const char* tool : tools)
            if (!have_program(tool))
                return nullptr;
        auto session = std::make_unique<XSession>();
        if (!session->start(options)) {
            *error = session->error();
            return nullptr;
        }
        return session;
    }

    // Xvfb with openbox, started on first use and kept until the program ends (for
    // benchmarks); null, with *error telling why, when it cannot run.
    static XSession* shared(std::string* error)
    {
        static std::string start_error;
        static std::unique_ptr<XSession> session = [] {
            auto s = start_if_installed({}, {"Xvfb", "openbox"}, &start_error);
            if (!s && start_error.empty())
                start_error = "Xvfb or openbox is not installed";
            return s;
        }();
        *error = start_error;
        return session.get();
    }

    // Starts Xvfb (and openbox); false with error() telling why.
    bool start(const Options& options)
    {
        stop();
        int fds[2];
        if (pipe(fds) != 0)
            return fail("pipe failed");
        std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]),
                                         "-screen", "0",
                                         std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                                         "-nolisten", "tcp", "-br", "-noreset"};
        if (options.dpi > 0) {
            argv.push_back("-dpi");
            argv.push_back(std::to_string(options.dpi));
        }
        server_ = spawn(argv, environ); // inherits the pipe's write end
        close(fds[1]);
        if (server_ <= 0) {
            close(fds[0]);
            return fail("cannot start Xvfb");
        }
        std::string number;
        auto deadline = now() + std::chrono::seconds(10);
        while (now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return fail("Xvfb did not report its display");
        display_ = ":" + number.substr(0, number.find('\n'));
        env_storage_.clear();
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                env_storage_.push_back(*e);
        }
        env_storage_.push_back("DISPLAY=" + display_);
        env_.clear();
        for (std::string& s : env_storage_)
            env_.push_back(s.data());
        env_.push_back(nullptr);

        if (options.window_manager) {
            wm_ = spawn({"openbox", "--sm-disable"}, env_.data());
            if (wm_ <= 0)
                return fail("cannot start openbox");
            // Ready once it frames new windows; announcing itself on the root window
            // comes earlier, and a window mapped in between may never be shown.
            deadline = now() + std::chrono::seconds(10);
            while (!window_manager_frames_windows()) {
                if (now() > deadline)
                    return fail("openbox did not start");
            }
        }
        return true;
    }

    void stop()
    {
        end_process(wm_);
        end_process(server_);
        display_.clear();
    }

    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

    // Runs a program on this display and waits for it; its exit status, -1 when it
    // could not run. out receives its standard output.
    int run(const std::vector<std::string>& argv, std::string* out = nullptr) const
    {
        int fds[2] = {-1, -1};
        if (out && pipe(fds) != 0)
            return -1;
        pid_t pid = spawn(argv, env_.empty() ? environ : const_cast<char**>(env_.data()), out ? fds[1] : -1);
        if (out) {
            close(fds[1]);
            char buf[256];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0)
                out->append(buf, static_cast<size_t>(n));
            close(fds[0]);
        }
        if (pid <= 0)
            return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The X window id of the window with this exact (ASCII) title, 0 when none appears
    // within a few seconds.
    unsigned long find_window(const std::string& title) const
    {
        auto deadline = now() + std::chrono::seconds(5);
        do {
            std::string out;
            if (run({"xdotool", "search", "--name", "^" + title + "$"}, &out) == 0 && !out.empty())
                return std::strtoul(out.c_str(), nullptr, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (now() < deadline);
        return 0;
    }

    // Moves the pointer to a screen position and waits until it is there. (xdotool's own
    // --sync waits forever when the pointer is there already.)
    bool move_pointer(int x, int y) const
    {
        std::string out;
        if (run({"xdotool", "getmouselocation", "--shell"}, &out) != 0)
            return false;
        if (out.find("X=" + std::to_string(x) + "\n") != std::string::npos &&
            out.find("Y=" + std::to_string(y) + "\n") != std::string::npos)
            return true;
        return run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}) == 0;
    }

    // The whole screen as a Cairo image surface (the caller destroys it), or null.
    cairo_surface_t* screenshot() const
    {
        std::string file = (std::filesystem::temp_directory_path() / "winplat-shot-XXXXXX").string();
        int fd = mkstemp(file.data());
        if (fd < 0)
            return nullptr;
        close(fd);
        cairo_surface_t* shot = nullptr;
        if (run({"import", "-window", "root", "png:" + file}) == 0) {
            shot = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(shot) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(shot);
                shot = nullptr;
            }
        }
        unlink(file.c_str());
        return shot;
    }

    // The colour of a pixel of an image surface as 0xRRGGBB.
    static uint32_t pixel(cairo_surface_t* image, int x, int y)
    {
        cairo_surface_flush(image);
        const unsigned char* row =
            cairo_image_surface_get_data(image) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(image);
        uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return value & 0xFFFFFF;
    }

private:
    static std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }

    // Maps a probe window and waits up to 200 ms for the window manager to reparent it
    // into a frame.
    bool window_manager_frames_windows() const
    {
        Display* x = XOpenDisplay(display_.c_str());
        if (!x) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        }
        ::Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(x, probe, StructureNotifyMask);
        XMapWindow(x, probe);
        XFlush(x);
        bool framed = false;
        auto deadline = now() + std::chrono::milliseconds(200);
        while (!framed && now() < deadline) {
            while (!framed && XPending(x) > 0) {
                XEvent e;
                XNextEvent(x, &e);
                framed = e.type == ReparentNotify;
            }
            if (!framed)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XDestroyWindow(x, probe);
        XCloseDisplay(x);
        return framed;
    }

    bool fail(const char* why)
    {
        error_ = why;
        stop();
        return false;
    }

    // Starts argv[0] from PATH with the caller's open descriptors; out_fd becomes its
    // standard output. Standard error goes to /dev/null (openbox chats there). The child
    // gets SIGTERM when this process dies, so a killed test leaves no server behind.
    static pid_t spawn(const std::vector<std::string>& argv, char** envp, int out_fd = -1)
    {
        std::string program = find_program(argv[0].c_str());
        if (program.empty())
            return -1;
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid != 0)
            return pid;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 2);
        dup2(out_fd >= 0 ? out_fd : null_fd, 1);
        execve(program.c_str(), args.data(), envp);
        _exit(127);
    }

    static void end_process(pid_t& pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = 0;
    }

    pid_t server_ = 0;
    pid_t wm_ = 0;
    std::string display_;
    std::string error_;
    std::vector<std::string> env_storage_;
    std::vector<char*> env_;
};

}  // namespace winplat::testing
