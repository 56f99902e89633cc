// What the sample disk holds, and why:
//
//   AUTOEXEC.BAT            PATH C:\DOS;C:\WINDOWS;;C:\UTIL (an empty piece on the way)
//   DOS\MEMINFO.EXE         a DOS program (no NE header): kind 0
//   WINDOWS\SYSTEM.INI      [boot] names the drivers, the display as VGA.DRV
//   WINDOWS\DESKMGR.EXE     the program manager of this disk
//   WINDOWS\JOTPAD.EXE      a small editor using the shared dialog library
//   WINDOWS\TICKER.EXE      a clock with no imports beyond the core
//   WINDOWS\SYSTEM\         the core modules (KRNL386.EXE is module KERNEL),
//                           the drivers, DLGKIT.DLL (shared by several
//                           programs) and VID.DLL, whose module name is VIDEO
//   LEDGER\LEDGER.EXE       uses DLGKIT and its own LEDGCALC.DLL
//   LEDGER\DLGKIT.DLL       an older, smaller copy (version 3.0, the System directory's
//                           3.10): the System directory's copy wins
//   LEDGER\SETUP.EXE        and PAINTER\SETUP.EXE: two files of one name
//   PAINTER\PAINTER.EXE     imports VIDEO, found only by module name
//   PAINTER\PALETTE.DLL     a data file with an executable extension
//   SCANNER\SCANNER.EXE     imports SCANDRV, found nowhere
//   UTIL\TOOLS.EXE          a program and a library of one stem: TOOLRUN's
//   UTIL\TOOLS.DLL          import TOOLS takes the library
//   UTIL\TOOLRUN.EXE
//   OS2APP\OS2APP.EXE       an OS/2 program: kind 11, its imports not read
//
// The core modules, both DLGKIT.DLL copies and LEDGER's two files carry
// version resources; the rest have none.
#include "tools/sample-disk/sample_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "tests/ne_writer.h"

namespace winplat::sample {
namespace {

using winplat::testing::NeFile;
using winplat::testing::NeTarget;
using winplat::testing::NeVersion;

struct Executable {
    const char* path;  // relative to the disk's root, with '/'
    NeTarget target;
    bool library;
    const char* module;
    std::vector<std::string> imports;
};

const std::vector<Executable>& executables()
{
    static const std::vector<Executable> kFiles = {
        {"WINDOWS/SYSTEM/KRNL386.EXE", NeTarget::Windows, true, "KERNEL", {}},
        {"WINDOWS/SYSTEM/USER.EXE", NeTarget::Windows, true, "USER", {"KERNEL", "GDI", "KEYBOARD", "MOUSE", "SYSTEM"}},
        {"WINDOWS/SYSTEM/GDI.EXE", NeTarget::Windows, true, "GDI", {"KERNEL", "DISPLAY"}},
        {"WINDOWS/SYSTEM/VGA.DRV", NeTarget::Windows, true, "DISPLAY", {"KERNEL", "GDI", "USER"}},
        {"WINDOWS/SYSTEM/KEYBOARD.DRV", NeTarget::Windows, true, "KEYBOARD", {"KERNEL"}},
        {"WINDOWS/SYSTEM/MOUSE.DRV", NeTarget::Windows, true, "MOUSE", {"KERNEL"}},
        {"WINDOWS/SYSTEM/SYSTEM.DRV", NeTarget::Windows, true, "SYSTEM", {"KERNEL"}},
        {"WINDOWS/SYSTEM/DLGKIT.DLL", NeTarget::Windows, true, "DLGKIT", {"KERNEL", "USER", "GDI"}},
        {"WINDOWS/SYSTEM/VID.DLL", NeTarget::Windows, true, "VIDEO", {"KERNEL", "DISPLAY"}},
        {"WINDOWS/DESKMGR.EXE", NeTarget::Windows, false, "DESKMGR", {"KERNEL", "USER", "GDI", "DLGKIT"}},
        {"WINDOWS/JOTPAD.EXE", NeTarget::Windows, false, "JOTPAD", {"KERNEL", "USER", "GDI", "DLGKIT"}},
        {"WINDOWS/TICKER.EXE", NeTarget::Windows, false, "TICKER", {"KERNEL", "USER", "GDI"}},
        {"LEDGER/LEDGER.EXE", NeTarget::Windows, false, "LEDGER", {"KERNEL", "USER", "GDI", "DLGKIT", "LEDGCALC"}},
        {"LEDGER/LEDGCALC.DLL", NeTarget::Windows, true, "LEDGCALC", {"KERNEL"}},
        {"LEDGER/DLGKIT.DLL", NeTarget::Windows, true, "DLGKIT", {"KERNEL", "USER"}},
        {"LEDGER/SETUP.EXE", NeTarget::Windows, false, "SETUP", {"KERNEL", "USER"}},
        {"PAINTER/PAINTER.EXE", NeTarget::Windows, false, "PAINTER", {"KERNEL", "USER", "GDI", "VIDEO"}},
        {"PAINTER/SETUP.EXE", NeTarget::Windows, false, "SETUP", {"KERNEL", "USER"}},
        {"SCANNER/SCANNER.EXE", NeTarget::Windows, false, "SCANNER", {"KERNEL", "USER", "SCANDRV"}},
        {"UTIL/TOOLS.EXE", NeTarget::Windows, false, "TOOLS", {"KERNEL", "USER"}},
        {"UTIL/TOOLS.DLL", NeTarget::Windows, true, "TOOLKIT", {"KERNEL"}},
        {"UTIL/TOOLRUN.EXE", NeTarget::Windows, false, "TOOLRUN", {"KERNEL", "USER", "TOOLS"}},
        {"OS2APP/OS2APP.EXE", NeTarget::Os2, false, "OS2APP", {"DOSCALLS", "VIOCALLS"}},
    };
    return kFiles;
}

struct Version {
    const char* path;
    uint16_t major, minor, build;
    const char* company;
    const char* description;
    const char* product;
};

const Version kVersions[] = {
    {"WINDOWS/SYSTEM/KRNL386.EXE", 3, 10, 0, "Orrin Systems", "Kernel for enhanced mode", "Orrin Windowing"},
    {"WINDOWS/SYSTEM/USER.EXE", 3, 10, 0, "Orrin Systems", "Windows and messages", "Orrin Windowing"},
    {"WINDOWS/SYSTEM/GDI.EXE", 3, 10, 0, "Orrin Systems", "Graphics device interface", "Orrin Windowing"},
    {"WINDOWS/SYSTEM/DLGKIT.DLL", 3, 10, 103, "Kestrel Softworks", "Common dialog kit", "Kestrel Dialogs"},
    {"LEDGER/DLGKIT.DLL", 3, 0, 50, "Kestrel", "Dialogs", "Dialogs"},
    {"LEDGER/LEDGER.EXE", 1, 2, 0, "Hearth Accounts", "Household ledger", "Ledger"},
    {"LEDGER/LEDGCALC.DLL", 1, 2, 0, "Hearth Accounts", "Ledger calculations", "Ledger"},
};

std::optional<NeVersion> version_of(const char* path)
{
    for (const Version& v : kVersions) {
        if (std::strcmp(v.path, path) != 0)
            continue;
        NeVersion version;
        const uint16_t parts[4] = {v.major, v.minor, v.build, 0};
        std::copy(parts, parts + 4, version.file_version);
        std::copy(parts, parts + 4, version.product_version);
        version.strings = {{"CompanyName", v.company},
                           {"FileDescription", v.description},
                           {"FileVersion", std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                                               std::to_string(v.build)},
                           {"ProductName", v.product}};
        return version;
    }
    return std::nullopt;
}

struct TextFile {
    const char* path;
    const char* text;
};

const TextFile kTextFiles[] = {
    {"AUTOEXEC.BAT", "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS;C:\\WINDOWS;;C:\\UTIL\r\n"},
    {"CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n"},
    {"WINDOWS/SYSTEM.INI",
     "[boot]\r\nshell=deskmgr.exe\r\ndisplay.drv=vga.drv\r\nkeyboard.drv=keyboard.drv\r\n"
     "mouse.drv=mouse.drv\r\nsystem.drv=system.drv\r\n"},
    {"WINDOWS/WIN.INI", "[windows]\r\nPrograms=com exe bat pif\r\n"},
    {"LEDGER/README.TXT", "Ledger keeps the household accounts.\r\n"},
    {"PAINTER/PALETTE.DLL", "PALETTE 16\r\n000000 800000 008000 808000\r\n"},
};

bool make_dirs(const std::string& path, std::string* error)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string dir = path.substr(0, at);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = "cannot create " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !make_dirs(path.substr(0, slash), error))
        return false;
    if (!winplat::testing::write_binary_file(path, bytes)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool build_sample_disk(const std::string& root, std::string* error)
{
    if (!make_dirs(root, error))
        return false;
    for (const Executable& e : executables()) {
        NeFile file;
        file.target = e.target;
        file.library = e.library;
        file.module_name = e.module;
        file.imports = e.imports;
        file.version = version_of(e.path);
        if (!write_file(root + "/" + e.path, winplat::testing::build_ne_file(file), error))
            return false;
    }
    if (!write_file(root + "/DOS/MEMINFO.EXE", winplat::testing::build_dos_program(), error))
        return false;
    for (const TextFile& t : kTextFiles) {
        std::vector<uint8_t> bytes(t.text, t.text + std::strlen(t.text));
        if (!write_file(root + "/" + t.path, bytes, error))
            return false;
    }
    return true;
}

}  // namespace winplat::sample
