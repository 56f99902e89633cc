// kelvane-report [--refs] [--json] [--versions] [--verbose]
//                [--missing | --duplicates | --dot[=PATH]]
//                [LETTER=DIRECTORY[,expand]|LETTER=FILE[,expand] ...]
//
// Runs Kelvane's engine (the walk of every fixed drive, then the screening)
// without a window and prints the inventory: the file records (with --versions
// their version and description), or the modules found nowhere, or the names
// found more than once, or the reference graph in DOT. Drives given as
// arguments are mapped as fixed drives in place of the configured ones: a
// folder, or a disk image or archive file read-only, with ",expand" showing its
// files compressed for setup (COMMDLG.DL_) expanded, read-only. The status texts the
// engine shows go to standard error, as a progress bar on a terminal.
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
#include "dot_graph.h"
#include "engine/scan_run.h"
#include "kelvane_state.h"
#include "report.h"

namespace {

#define KELVANE_REPORT_USAGE                                                                  \
    "usage: kelvane-report [--refs] [--json] [--versions] [--verbose]\n"                      \
    "                      [--missing | --duplicates | --dot[=PATH]]\n"                       \
    "                      [LETTER=DIRECTORY[,expand]|LETTER=FILE[,expand] ...]\n"

constexpr winplat_tools::ToolAbout kAbout = {
    "kelvane-report",
    KELVANE_REPORT_USAGE
    "Takes Kelvane's inventory of the Windows executables on the fixed drives and prints it.\n"
    "\n"
    "  --refs             print the references between files too\n"
    "  --json             print one JSON document instead of tab-separated rows\n"
    "  --versions         add each file's version and description from its version resource\n"
    "  --verbose          note damaged version resources on standard error\n"
    "  --missing          print the modules found nowhere, with the files that import them\n"
    "  --duplicates       print the file names found more than once, the newest copy marked\n"
    "  --dot[=PATH]       print the reference graph in Graphviz DOT, or only what PATH needs\n"
    "                     and what needs it\n"
    "  LETTER=DIRECTORY   map DIRECTORY as a fixed drive, in place of the configured drives\n"
    "  LETTER=FILE        map a disk image or archive read-only\n"
    "  ,expand            after either: show files compressed for setup under their\n"
    "                     expanded names, read-only\n"
    "  --help             print this text\n"
    "  --version          print the version\n"};

enum class Output { kInventory, kMissing, kDuplicates, kDot };

struct Options {
    bool refs = false;
    bool json = false;
    bool versions = false;
    bool verbose = false;
    Output output = Output::kInventory;
    std::string dot_focus;  // --dot=PATH: the file the graph is restricted to
    struct Drive {
        char letter;
        std::string path;
        winplat::host::Expand expand;
    };
    std::vector<Drive> drives;
};

constexpr std::string_view kExpandOption = ",expand";

// Sets the one output other than the inventory; false when one was set already.
bool choose_output(Options* options, Output output)
{
    if (options->output != Output::kInventory)
        return false;
    options->output = output;
    return true;
}

bool parse_arguments(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--refs") {
            options->refs = true;
        } else if (a == "--json") {
            options->json = true;
        } else if (a == "--versions") {
            options->versions = true;
        } else if (a == "--verbose") {
            options->verbose = true;
        } else if (a == "--missing") {
            if (!choose_output(options, Output::kMissing))
                return false;
        } else if (a == "--duplicates") {
            if (!choose_output(options, Output::kDuplicates))
                return false;
        } else if (a == "--dot" || (a.rfind("--dot=", 0) == 0 && a.size() > 6)) {
            if (!choose_output(options, Output::kDot))
                return false;
            options->dot_focus = a.size() > 6 ? a.substr(6) : std::string();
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

// The chosen output of the scanned inventory; false with *error set when the
// focus of --dot names no file.
bool write_output(const Options& options, std::string* out, std::string* error)
{
    using namespace kelvane_report;
    const Format format = options.json ? Format::kJson : Format::kTable;
    const Notes notes = options.verbose ? Notes::kVerbose : Notes::kQuiet;
    switch (options.output) {
    case Output::kMissing:
        *out = format_missing(format);
        return true;
    case Output::kDuplicates:
        *out = format_duplicates(format, read_versions(notes, stderr));
        return true;
    case Output::kDot:
        return format_dot(options.dot_focus, out, error);
    case Output::kInventory:
        break;
    }
    FileVersions versions;
    if (options.versions)
        versions = read_versions(notes, stderr);
    *out = format_inventory(format, options.refs ? References::kInclude : References::kLeaveOut,
                            options.versions ? &versions : nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (winplat_tools::answer_standard_option(argc, argv, kAbout))
        return 0;
    Options options;
    if (!parse_arguments(argc, argv, &options)) {
        std::fputs(KELVANE_REPORT_USAGE, stderr);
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
            for (const std::string& note : winplat::host::drive_notes(letter - 'A'))
                std::fprintf(stderr, "kelvane-report: %c: %s\n", letter, note.c_str());
        }
    }
    // Drives of winplat.ini that could not be mapped are said; with none of
    // the drives left there is nothing to report.
    std::vector<winplat::host::UnmappedDrive> unmapped = winplat::host::unmapped_drives();
    for (const winplat::host::UnmappedDrive& u : unmapped)
        std::fprintf(stderr, "kelvane-report: %s: not mapped: %s: %s\n", u.key.c_str(), u.path.c_str(),
                     u.reason.c_str());
    FillDriveList();
    if (driveCount == 0 && !unmapped.empty()) {
        kelvane_report::end_console_status();
        std::fprintf(stderr, "kelvane-report: no drive left to scan\n");
        return 2;
    }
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
    std::string out;
    std::string error;
    if (!write_output(options, &out, &error)) {
        std::fprintf(stderr, "kelvane-report: %s\n", error.c_str());
        ReleaseEngineMemory();
        return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    ReleaseEngineMemory();
    return 0;
}
