// kelvane-report [--refs] [--json] [LETTER=DIRECTORY ...]
//
// Runs Kelvane's engine (the walk of every fixed drive, then the screening)
// without a window and prints the inventory. Drives given as arguments are
// mapped as fixed drives in place of the configured ones. The status texts the
// engine shows go to standard error, as a progress bar on a terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <windows.h>

#include "engine/disk_walk.h"
#include "engine/screening.h"
#include "kernel/dos_internal.h"
#include "kernel/kernel_internal.h"
#include "report.h"
#include "shell/kelvane.h"

namespace {

struct Options {
    bool refs = false;
    bool json = false;
    std::vector<std::pair<char, std::string>> drives;
};

bool parse_arguments(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--refs") {
            options->refs = true;
        } else if (a == "--json") {
            options->json = true;
        } else if (a.size() > 2 && a[1] == '=' && ((a[0] | 0x20) >= 'a' && (a[0] | 0x20) <= 'z')) {
            options->drives.push_back({static_cast<char>(a[0] & ~0x20), a.substr(2)});
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Progress: the engine's SetStatusText calls pass through here (the link wraps
// them), so its texts reach standard error as it shows them.
// ---------------------------------------------------------------------------
bool progressTerminal = false;
std::string progressField0;
std::string progressField1;
size_t progressWidth = 0;

void draw_progress()
{
    std::string line;
    // "Screening files.  42% Done.": a bar of the percentage.
    size_t done = progressField0.find("% Done.");
    if (done != std::string::npos) {
        size_t start = progressField0.find_last_of(' ', done);
        int percent = std::atoi(progressField0.c_str() + (start == std::string::npos ? 0 : start + 1));
        std::string title = progressField0.substr(0, progressField0.find('.'));
        constexpr int kBar = 30;
        int filled = percent * kBar / 100;
        line = "[" + std::string(filled, '#') + std::string(kBar - filled, '.') + "] " + std::to_string(percent) +
               "% " + title;
    } else {
        line = progressField0;
    }
    if (!progressField1.empty())
        line += " | " + progressField1;
    if (!progressTerminal) {
        // A log gets a line when the phase changes and at every tenth percent.
        static std::string lastTitle;
        static int lastTenth = -1;
        std::string title = progressField0.substr(0, progressField0.find_first_of(".0123456789"));
        int tenth = done != std::string::npos ? std::atoi(line.c_str() + line.find("] ") + 2) / 10 : -1;
        if (title == lastTitle && tenth == lastTenth)
            return;
        lastTitle = title;
        lastTenth = tenth;
    }
    if (progressTerminal) {
        std::string padded = line;
        if (padded.size() < progressWidth)
            padded += std::string(progressWidth - padded.size(), ' ');
        progressWidth = line.size();
        std::fprintf(stderr, "\r%s", padded.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
}

void end_progress()
{
    if (progressTerminal && progressWidth)
        std::fprintf(stderr, "\n");
}

}  // namespace

// The C++ name of SetStatusText(HWND, LPCSTR, short), as the linker knows it.
extern "C" short __real__Z13SetStatusTextP6HWND__PKcs(HWND parent, LPCSTR text, short field);
extern "C" short __wrap__Z13SetStatusTextP6HWND__PKcs(HWND parent, LPCSTR text, short field)
{
    std::string t = text ? text : "";
    std::string& slot = field == 0 ? progressField0 : progressField1;
    if ((field == 0 || field == 1) && slot != t) {
        slot = t;
        // Field 1 follows field 0 at once; a line is drawn for each field-0 text,
        // and for a field 1 that changes alone.
        draw_progress();
    }
    return __real__Z13SetStatusTextP6HWND__PKcs(parent, text, field);
}

int main(int argc, char** argv)
{
    Options options;
    if (!parse_arguments(argc, argv, &options)) {
        std::fprintf(stderr, "usage: kelvane-report [--refs] [--json] [LETTER=DIRECTORY ...]\n");
        return 2;
    }
    // No window is made; the headless backend keeps the message calls away from any display.
    setenv("WINPLAT_BACKEND", "headless", 1);
    appInstance = winplat::kernel::program_instance();
    progressTerminal = isatty(STDERR_FILENO);

    ResetProgramState();
    if (!options.drives.empty()) {
        for (const auto& [letter, dir] : options.drives) {
            winplat::kernel::dos_map_drive(letter - 'A', dir, DRIVE_FIXED);
            if (GetDriveType(letter - 'A') != DRIVE_FIXED) {
                std::fprintf(stderr, "kelvane-report: %c: %s is no directory\n", letter, dir.c_str());
                return 2;
            }
        }
    }
    FillDriveList();
    BuildExtensionList();

    scanActive = 1;
    short code = ScanDrives(mainWindow, driveCount, DriveList);
    if (code == 0)
        code = ScreenFiles(mainWindow);
    scanActive = 0;
    end_progress();

    if (code != 0) {
        std::fprintf(stderr, "%s\n", kelvane_report::error_message(code).c_str());
        ReleaseEngineMemory();
        return 1;
    }
    std::string out = kelvane_report::format_inventory(
        options.json ? kelvane_report::Format::kJson : kelvane_report::Format::kTable,
        options.refs ? kelvane_report::References::kInclude : kelvane_report::References::kLeaveOut);
    std::fwrite(out.data(), 1, out.size(), stdout);
    ReleaseEngineMemory();
    return 0;
}
