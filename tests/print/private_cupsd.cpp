/*
 * Runs a scheduler as a child process and drives it with the CUPS command-line tools. start() lays
 * out directories, two configuration files and a shell backend, forks the daemon, waits for its
 * socket and then points CUPS_SERVER at it; the queue methods reach the daemon through that
 * variable, so they belong after a successful start(). A job passes from the daemon to the
 * backend, which writes it to the path in the queue's device URI, where wait_for_file() can look
 * for it.
 */
#include "tests/print/private_cupsd.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace winplat::testing {

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kLpadmin = "/usr/sbin/lpadmin";
const char* const kCupsreject = "/usr/sbin/cupsreject";  // of the same package as lpadmin
const char* const kDaemonDir = "/usr/lib/cups/daemon";
const char* const kPdfFilter = "/usr/lib/cups/filter/pdftopdf";

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The backend: without arguments it lists its device kind; with a job it copies the
// document ($6, or standard input), the title ($3) and the job's options ($5) to the
// device's path.
const char* const kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Capture to a file"'
  exit 0
fi
target=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" >"$target.part"; else cat >"$target.part"; fi
printf '%s' "$3" >"$target.title"
printf '%s' "$5" >"$target.options"
mv "$target.part" "$target"
)";

}  // namespace

PrivateCupsd::~PrivateCupsd()
{
    // The daemon goes first, while its directory still exists: dir_ is destroyed after this body.
    stop();
    // An empty socket_ means this object has not changed CUPS_SERVER, so the variable is left
    // alone.
    if (!socket_.empty()) {
        if (had_server_)
            setenv("CUPS_SERVER", old_server_.c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
    }
}

bool PrivateCupsd::start()
{
    if (geteuid() != 0) {
        why_ = "the private scheduler needs root for its own backend";
        return false;
    }
    if (!exists(kCupsd) || !exists(kLpadmin) || !exists(kDaemonDir)) {
        why_ = "cupsd or lpadmin is not installed";
        return false;
    }
    std::string d = dir_.path();
    for (const char* sub : {"run", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "bin/filter",
                            "ppd"})
        dir_.make_dir(sub);
    chmod((d + "/spool").c_str(), 0710);
    socket_ = d + "/run/cups.sock";
    // Neither section asks for authentication, so lpadmin and cupsreject run without a password
    // prompt.
    write_text(d + "/cupsd.conf", "Listen " + socket_ +
                                      "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                      "  </Limit>\n</Policy>\n");
    // ServerBin is the private bin directory, so whatever the scheduler runs from there has to be
    // put or linked into it below.
    write_text(d + "/cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                                           "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                                           "/state\nServerBin " + d + "/bin\nDataDir /usr/share/cups\n"
                                           "AccessLog " + d + "/log/access_log\nErrorLog " + d +
                                           "/log/error_log\nPageLog " + d + "/log/page_log\n"
                                           "FileDevice Yes\nSystemGroup root\n");
    // The scheduler starts backends through its own helper (cups-exec).
    symlink(kDaemonDir, (d + "/bin/daemon").c_str());
    // The system's PDF filter, for queues whose printers take PDF through it.
    symlink(kPdfFilter, (d + "/bin/filter/pdftopdf").c_str());
    std::string backend = d + "/bin/backend/capture";
    write_text(backend, kBackend);
    // CUPS runs a backend as root when group and others have no access to it, which lets this one
    // write to the target path.
    chmod(backend.c_str(), 0700);

    pid_ = fork();
    if (pid_ == 0) {
        // -f keeps the daemon in the foreground, so pid_ stays the process that stop(), pause()
        // and resume() signal.
        execl(kCupsd, "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s", (d + "/cups-files.conf").c_str(),
              static_cast<char*>(nullptr));
        // _exit leaves the parent's exit handlers and copied stdio buffers alone; the parent
        // notices the failure by the socket not appearing.
        _exit(127);
    }
    if (pid_ < 0) {
        pid_ = 0;
        why_ = "fork failed";
        return false;
    }
    // Polls for up to 200 x 25 ms = 5 seconds.
    for (int i = 0; i < 200 && !exists(socket_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!exists(socket_)) {
        why_ = "cupsd did not come up: " + TempDir::read_file(d + "/log/error_log");
        // A daemon that has already exited is still an unreaped child, so stop() collects it too.
        stop();
        socket_.clear();
        return false;
    }
    // Copied before setenv, which may invalidate getenv's pointer; had_server_ tells an unset
    // variable from an empty one.
    if (const char* old = std::getenv("CUPS_SERVER")) {
        had_server_ = true;
        old_server_ = old;
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    return true;
}

bool PrivateCupsd::add_queue(const std::string& name, const std::string& target, const std::string& ppd)
{
    // The single quotes keep the shell from splitting names and paths, so none may contain a
    // single quote. Target /tmp/a.pdf becomes the device capture:/tmp/a.pdf, from which the
    // backend cuts the prefix. -E must follow -p to mean "enable and accept jobs"; ahead of it, it
    // asks for encryption.
    std::string command = std::string(kLpadmin) + " -p '" + name + "' -v 'capture:" + target + "' -E";
    if (!ppd.empty()) {
        std::string file = dir_.write_file("ppd-" + name + ".ppd", ppd);
        command += " -P '" + file + "'";
    }
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool PrivateCupsd::set_option(const std::string& name, const std::string& option)
{
    std::string command = std::string(kLpadmin) + " -p '" + name + "' -o '" + option + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void PrivateCupsd::stop()
{
    if (pid_ > 0) {
        // A scheduler frozen by pause() would leave SIGTERM pending and waitpid blocked, so it is
        // woken first.
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Makes a second stop(), such as the destructor's, do nothing, and keeps later signals
        // from a reused pid.
        pid_ = 0;
    }
}

bool PrivateCupsd::reject_jobs(const std::string& name)
{
    std::string command = std::string(kCupsreject) + " '" + name + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void PrivateCupsd::pause()
{
    // Clients can still connect, since the kernel queues them on the listening socket; they then
    // block waiting for a reply.
    if (pid_ > 0)
        kill(pid_, SIGSTOP);
}

void PrivateCupsd::resume()
{
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}

// Lengths are in points, 72 to the inch. On A4 the right margin is 595 - 577 = 18 points and the
// top one 842 - 806 = 36.
const char kA4PdfPrinter[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "WPA4PDF.PPD"
*Manufacturer: "Winplat"
*Product: "(A4 PDF printer)"
*ModelName: "Winplat A4 PDF"
*ShortNickName: "Winplat A4 PDF"
*NickName: "Winplat A4 PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*DefaultResolution: 300dpi
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea Letter/Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension Letter/Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd";

bool have_pdf_filter() { return exists(kPdfFilter); }

// Polls 400 times, 25 ms apart. The backend renames target.part to target last, so once a captured
// document is seen here it is complete, with its title and options already written.
bool wait_for_file(const std::string& path)
{
    for (int i = 0; i < 400; ++i) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && st.st_size > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace winplat::testing
