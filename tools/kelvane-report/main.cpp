// kelvane-report [--refs] [--json] [LETTER=DIRECTORY|LETTER=FILE[,expand] ...]
//
// Runs Kelvane's engine (the walk of every fixed drive, then the screening)
// without a window and prints the inventory. Drives given as arguments are
// mapped as fixed drives in place of the configured ones: a folder, or a disk
// image or archive file read-only, with ",expand" showing its files compressed
// for setup (COMMDLG.DL_) expanded. The status texts the engine shows go to
// standard error, as a progress bar on a terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <windows.h>

#include <winplat/host.h>

#include "common/standard_options.h"
#include "console_status.h"
#include "engine/scan_run.h"
#include "kelvane_state.h"
#include "report.h"

namespace {

constexpr winplat_tools::ToolAbout kAbout = {
    "kelvane-report",
    "usage: kelvane-report [--refs] [--json] [LETTER=DIRECTORY ...]\n"
    "Takes Kelvane's inventory of the Windows executables on the fixed drives and prints it.\n"
    "\n"
    "  --refs             print the references between files too\n"
    "  --json             print one JSON document instead of tab-separated rows\n"
    "  LETTER=DIRECTORY   map DIRECTORY as a fixed drive, in place of the configured drives\n"
    "  --help             print this text\n"
    "  --version          print the version\n"};

struct Options {
    bool refs = false;
    bool json = false;
    struct Drive {
        char letter;
        std::string path;
        winplat::host::Expand expand;
    };
    std::vector<Drive> drives;
};

constexpr std::string_view kExpandOption = ",expand";

bool parse_arguments(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--refs") {
            options->refs = true;
        } else if (a == "--json") {
            options->json = true;
        } else if (a.size() > 2 && a[1] == '=' && ((a[0] | 0x20) >= 'a' && (a[0] | 0x20) <= 'z')) {
            std::string path = a.substr(2);
            auto expand = winplat::host::Expand::kNo;
            if (path.size() > kExpandOption.size() &&
                path.compare(path.size() - kExpandOption.size(), kExpandOption.size(), kExpandOption) == 0) {
                path.resize(path.size() - kExpandOption.size());
                expand = winplat::host::Expand::kYes;
            }
            options->drives.push_back({static_cast<char>(a[0] & ~0x20), path, expand});
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (winplat_tools::answer_standard_option(argc, argv, kAbout))
        return 0;
    Options options;
    if (!parse_arguments(argc, argv, &options)) {
        std::fprintf(stderr, "usage: kelvane-report [--refs] [--json] [LETTER=DIRECTORY|LETTER=FILE[,expand] ...]\n");
        return 2;
    }
    // No window is made; the headless backend keeps the message calls away from any display.
    setenv("WINPLAT_BACKEND", "headless", 1);
    HINSTANCE instance = GetModuleHandle(nullptr);
    kelvane_report::start_console_status(isatty(STDERR_FILENO));

    ResetProgramState();
    if (!options.drives.empty()) {
        for (const auto& [letter, path, expand] : options.drives) {
            std::string error;
            if (!winplat::host::map_drive(letter - 'A', path, DRIVE_FIXED, &error, expand)) {
                std::fprintf(stderr, "kelvane-report: %c: %s: %s\n", letter, path.c_str(), error.c_str());
                return 2;
            }
        }
    }
    FillDriveList();
    BuildExtensionList();

    short code = ScanInventory(mainWindow);
    scanActive = 0;
    kelvane_report::end_console_status();

    if (code != 0) {
        char text[80];
        ErrorText(instance, code, text, sizeof text);
        std::fprintf(stderr, "%s\n", text);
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
