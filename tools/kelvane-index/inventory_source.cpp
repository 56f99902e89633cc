#include "inventory_source.h"

#include <map>

#include <windows.h>

#include <winplat/dos.h>

#include "engine/record_store.h"
#include "engine/scan_run.h"
#include "inventory_view.h"
#include "kelvane_state.h"
#include "report.h"

namespace kelvane_index {
namespace {

constexpr int kDriveC = 2;

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

// Whether a DOS path names a directory of the mapped drives.
bool is_directory(const char* dos_path)
{
    DOSFINDRECORD found;
    return DosFindFirst(dos_path, _A_SUBDIR | _A_HIDDEN | _A_SYSTEM | _A_RDONLY, &found) == 0 &&
           (found.attrib & _A_SUBDIR);
}

// A source is a disk of its own, and most hold no Windows: its \WINDOWS (with
// that folder's SYSTEM) when it has one, else its root, is the Windows and
// System directory of the search path, whatever the settings say of the
// machine's own drives. Without them the engine finds no search path.
void name_windows_directories()
{
    std::string windows = is_directory("C:\\WINDOWS") ? "C:\\WINDOWS" : "C:\\";
    std::string system = windows + (windows.size() > 3 ? "\\SYSTEM" : "");
    if (!is_directory(system.c_str()))
        system = windows;
    winplat::host::set_windows_directories(windows, system);
}

// The store's file records in the report's columns, and their references.
void read_rows(SourceResult* result)
{
    using namespace kelvane_report;
    FileVersions versions = read_versions(Notes::kQuiet, nullptr);
    result->columns = stored_column_names();
    std::map<WORD, int> row_of;
    for (WORD record : file_records()) {
        row_of[record] = static_cast<int>(result->files.size());
        result->files.push_back(FileRow{stored_row(record, versions)});
    }
    for (const Reference& ref : references()) {
        auto from = row_of.find(ref.from);
        if (from == row_of.end())
            continue;
        if (ref.to == kNoRecord) {
            result->missing.push_back({from->second, upper(ref.missing)});
        } else if (auto to = row_of.find(ref.to); to != row_of.end()) {
            result->refs.push_back({from->second, to->second});
        }
    }
}

}  // namespace

SourceResult inventory_source(const std::string& host_path, winplat::host::Expand expand)
{
    SourceResult result;
    ResetProgramState();
    std::string error;
    if (!winplat::host::map_drive(kDriveC, host_path, DRIVE_FIXED, &error, expand)) {
        result.outcome = Outcome::kFailed;
        result.reason = error;
        return result;
    }
    for (const std::string& note : winplat::host::drive_notes(kDriveC)) {
        result.outcome = Outcome::kNoted;
        result.reason += (result.reason.empty() ? "" : "\n") + note;
    }
    name_windows_directories();
    FillDriveList();
    BuildExtensionList();
    short code = ScanInventory(mainWindow);
    scanActive = 0;
    if (code != 0) {
        char text[80];
        ErrorText(GetModuleHandle(nullptr), code, text, sizeof text);
        result.outcome = Outcome::kFailed;
        result.reason = text + (result.reason.empty() ? "" : "\n" + result.reason);
    } else {
        read_rows(&result);
    }
    ReleaseEngineMemory();
    return result;
}

}  // namespace kelvane_index

// The engine's status texts and message pump: a worker has no one to show
// them to, and no window whose messages wait.
short SetStatusText(HWND, LPCSTR, short field)
{
    return field == 0 || field == 1 ? 0 : 3;
}

short PumpMessages(void)
{
    return 0;
}
