// Windows directories and the core modules, on drives mapped to temporary folders.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/host.h>
#include <winplat/test/kernel.h>

#include "kernel/kernel_internal.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::KernelTest;
using winplat::testing::TempDir;

// The count the call returns leaves out the terminating null, so "C:\WINDOWS" must give 10. The
// helper checks this on each use, and the tests need only compare the text.
std::string windows_directory()
{
    char buf[256];
    UINT n = GetWindowsDirectory(buf, sizeof buf);
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

std::string system_directory()
{
    char buf[256];
    UINT n = GetSystemDirectory(buf, sizeof buf);
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

// An empty string stands for a return value of 0, which is how the tests below recognise a refused
// handle.
std::string module_file(HMODULE h)
{
    char buf[256] = "untouched";
    DWORD n = GetModuleFileName(h, buf, sizeof buf);
    if (n == 0)
        return {};
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

// LoadLibrary reports failure through the handle itself: values below 32 are error codes, so a
// null check alone would take error 2 for a module.
bool loaded(HINSTANCE h) { return reinterpret_cast<uintptr_t>(h) >= 32; }

uintptr_t error_of(HINSTANCE h) { return reinterpret_cast<uintptr_t>(h); }

class WindowsDirectoryTest : public KernelTest {
protected:
    TempDir c, d;

    // Text in extra lands after the [Drives] entries, so it has to open its own section. Callers
    // rely on a rewrite taking effect at once: the settings test calls this once per case with no
    // reset in between.
    void map(const std::string& extra = "")
    {
        write_platform_ini("[Drives]\nC=" + c.path() + ",fixed\nD=" + d.path() + ",fixed\n" + extra);
    }
};

TEST_F(WindowsDirectoryTest, FirstWindowsFolderInDriveOrder)
{
    d.make_dir("windows/system");
    map();
    EXPECT_EQ(windows_directory(), "D:\\WINDOWS");  // host names in any case
    EXPECT_EQ(system_directory(), "D:\\WINDOWS\\SYSTEM");

    // C: now has a folder too and comes before D: in drive order. Only WINDOWS is created, without
    // SYSTEM inside.
    c.make_dir("WINDOWS");
    winplat::test::reset_kernel();
    EXPECT_EQ(windows_directory(), "C:\\WINDOWS");
    EXPECT_EQ(system_directory(), "C:\\WINDOWS\\SYSTEM");  // named even when it is missing
}

TEST_F(WindowsDirectoryTest, NoWindowsFolderAnywhere)
{
    // A plain file of that name does not make C: a match, and D: is empty, so the expected answer
    // is the default C:\WINDOWS with SYSTEM below it.
    c.write_file("WINDOWS", "a file, not a folder");
    map();
    EXPECT_EQ(windows_directory(), "C:\\WINDOWS");
    EXPECT_EQ(system_directory(), "C:\\WINDOWS\\SYSTEM");
}

TEST_F(WindowsDirectoryTest, SettingsWinAsWritten)
{
    // C: holds a folder the search would find, while WIN31 is reachable only through a setting.
    // Each result therefore shows whether the setting or the search decided.
    c.make_dir("WINDOWS/SYSTEM");
    d.make_dir("win31/sys");
    struct Case {
        const char* settings;
        const char* windows;
        const char* system;
    };
    // Settings come back in upper case, with backslashes, without outer blanks and without a
    // trailing backslash. With only Windows set, the system directory is that path plus \SYSTEM;
    // with only System set, the Windows directory is still searched for.
    const Case cases[] = {
        {"Windows=d:\\win31\\\nSystem=D:/WIN31/SYS", "D:\\WIN31", "D:\\WIN31\\SYS"},
        {"Windows= D:\\WIN31 ", "D:\\WIN31", "D:\\WIN31\\SYSTEM"},
        {"System=D:\\WIN31\\SYS", "C:\\WINDOWS", "D:\\WIN31\\SYS"},
        {"Windows=E:\\MISSING", "E:\\MISSING", "E:\\MISSING\\SYSTEM"},  // a wrong setting shows as such
        {"Windows=WINDOWS", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"},      // not absolute: ignored
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.settings);
        map(std::string("[Directories]\n") + k.settings + "\n");
        EXPECT_EQ(windows_directory(), k.windows);
        EXPECT_EQ(system_directory(), k.system);
    }
}

TEST_F(WindowsDirectoryTest, NamedByAToolInPlaceOfTheSettings)
{
    c.make_dir("WINDOWS/SYSTEM");
    d.make_dir("win31/sys");
    map("[Directories]\nWindows=D:\\WIN31\nSystem=D:\\WIN31\\SYS\n");
    // A drive root keeps its backslash, unlike "d:\win31\" in the settings test. Both calls then
    // answer "C:\", although the source is still reported as the settings.
    winplat::host::set_windows_directories("C:\\", "C:\\");
    EXPECT_EQ(windows_directory(), "C:\\");
    EXPECT_EQ(system_directory(), "C:\\");
    EXPECT_EQ(winplat::host::windows_directories().windows.source, winplat::host::DirectorySource::kSettings);

    // Empty strings withdraw the named directories, and the settings apply again.
    winplat::host::set_windows_directories("", "");
    EXPECT_EQ(windows_directory(), "D:\\WIN31");
    EXPECT_EQ(system_directory(), "D:\\WIN31\\SYS");

    // Named again, then forgotten with the rest of the module state.
    winplat::host::set_windows_directories("C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(windows_directory(), "C:\\WINDOWS");
    // The reset drops the named directories but not the settings file, so D:\WIN31 returns without
    // another map().
    winplat::test::reset_kernel();
    EXPECT_EQ(windows_directory(), "D:\\WIN31");
}

TEST_F(WindowsDirectoryTest, BufferTooSmall)
{
    c.make_dir("WINDOWS");
    map();
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    // When the buffer is too small, the result is the size needed including the null, 10 + 1 = 11,
    // and the buffer stays untouched. On success it is the length without the null, so a result at
    // or above the buffer size means nothing was copied.
    EXPECT_EQ(GetWindowsDirectory(buf, 10), 11u);  // "C:\WINDOWS" is 10 characters: needs 11
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(GetWindowsDirectory(nullptr, 0), 11u);
    EXPECT_EQ(GetWindowsDirectory(buf, 11), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    // "C:\WINDOWS\SYSTEM" has 17 characters, plus one for the null.
    EXPECT_EQ(GetSystemDirectory(buf, 5), 18u);
}

// A Windows 3.1 tree on C:, with host names in lower case.
class ModuleTest : public KernelTest {
protected:
    TempDir c;

    void SetUp() override
    {
        KernelTest::SetUp();
        for (const char* f : {"krnl386.exe", "krnl286.exe", "user.exe", "gdi.exe", "vga.drv", "keyboard.drv",
                              "mouse.drv", "system.drv"})
            c.write_file(std::string("windows/system/") + f, "MZ");
        // The driver modules get their file names from [boot]. The keyboard line has blanks around
        // the equals sign and upper case on purpose, and must still resolve.
        c.write_file("windows/system.ini",
                     "[boot]\r\nshell=progman.exe\r\ndisplay.drv=vga.drv\r\nkeyboard.drv = KEYBOARD.DRV\r\n"
                     "mouse.drv=mouse.drv\r\nsystem.drv=system.drv\r\n");
        map();
    }

    void map() { write_platform_ini("[Drives]\nC=" + c.path() + ",fixed\n"); }
};

TEST_F(ModuleTest, CoreModulesAnswerWithTheirFiles)
{
    struct Case {
        const char* module;
        const char* file;
    };
    const Case cases[] = {
        {"KERNEL", "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE"},  {"USER", "C:\\WINDOWS\\SYSTEM\\USER.EXE"},
        {"GDI", "C:\\WINDOWS\\SYSTEM\\GDI.EXE"},         {"DISPLAY", "C:\\WINDOWS\\SYSTEM\\VGA.DRV"},
        {"KEYBOARD", "C:\\WINDOWS\\SYSTEM\\KEYBOARD.DRV"}, {"MOUSE", "C:\\WINDOWS\\SYSTEM\\MOUSE.DRV"},
        {"SYSTEM", "C:\\WINDOWS\\SYSTEM\\SYSTEM.DRV"},
    };
    std::vector<HINSTANCE> handles;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.module);
        HINSTANCE h = LoadLibrary(k.module);
        ASSERT_TRUE(loaded(h)) << error_of(h);
        EXPECT_EQ(module_file(h), k.file);
        EXPECT_EQ(GetModuleHandle(k.module), h);
        EXPECT_TRUE(FreeLibrary(h));
        // Each handle was freed before this comparison, so the check also proves that a freed core
        // module's number is not given to the next one.
        for (HINSTANCE other : handles)
            EXPECT_NE(other, h);
        handles.push_back(h);
    }
}

TEST_F(ModuleTest, KernelFileIsTheFirstThatExists)
{
    struct Case {
        // Removals add up from case to case, so the order of the cases matters: the last one runs
        // with all three kernel files gone.
        std::vector<const char*> remove;
        const char* file;  // nullptr: KERNEL does not load
    };
    const Case cases[] = {
        {{"krnl386.exe"}, "C:\\WINDOWS\\SYSTEM\\KRNL286.EXE"},
        {{"krnl286.exe"}, "C:\\WINDOWS\\SYSTEM\\KERNEL.EXE"},
        {{"kernel.exe"}, nullptr},
    };
    c.write_file("windows/system/kernel.exe", "MZ");
    for (const Case& k : cases) {
        for (const char* f : k.remove)
            std::remove((c / ("windows/system/" + std::string(f))).c_str());
        // Without the reset, the module loaded in the previous case would still be there to
        // answer.
        winplat::test::reset_kernel();
        HINSTANCE h = LoadLibrary("KERNEL");
        if (k.file) {
            ASSERT_TRUE(loaded(h));
            EXPECT_EQ(module_file(h), k.file);
        } else {
            EXPECT_EQ(error_of(h), 2u);
        }
    }
}

TEST_F(ModuleTest, MissingFilesAndUnknownNamesFail)
{
    std::remove((c / "windows/system/user.exe").c_str());
    // Three ways for a driver to fail: DISPLAY names a missing file, MOUSE has an empty value and
    // KEYBOARD has no line. KEYBOARD fails even though keyboard.drv exists, so there is no default
    // file name.
    c.write_file("windows/system.ini", "[boot]\ndisplay.drv=nosuch.drv\nmouse.drv=\n");
    winplat::test::reset_kernel();
    for (const char* name : {"USER", "DISPLAY", "MOUSE", "KEYBOARD", "MYLIB", "COMMDLG", "KRNL386", "", " "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(error_of(LoadLibrary(name)), 2u);
        EXPECT_EQ(GetModuleHandle(name), nullptr);
    }
    EXPECT_EQ(error_of(LoadLibrary(nullptr)), 2u);
    EXPECT_TRUE(loaded(LoadLibrary("GDI")));

    // Without SYSTEM.INI no driver loads.
    std::remove((c / "windows/system.ini").c_str());
    winplat::test::reset_kernel();
    EXPECT_EQ(error_of(LoadLibrary("SYSTEM")), 2u);
}

TEST_F(ModuleTest, DriverNamedByFullPath)
{
    c.write_file("drivers/svga.drv", "MZ");
    c.write_file("windows/system.ini", "[boot]\ndisplay.drv=c:\\drivers\\svga.drv\n");
    winplat::test::reset_kernel();
    EXPECT_EQ(module_file(LoadLibrary("DISPLAY")), "C:\\DRIVERS\\SVGA.DRV");
}

TEST_F(ModuleTest, NamesOfAModule)
{
    HINSTANCE kernel = LoadLibrary("KERNEL");
    ASSERT_TRUE(loaded(kernel));
    // A module answers to its module name, its file name with extension and its full path, in any
    // case.
    for (const char* name : {"kernel", "KRNL386.EXE", "krnl386.exe", "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE",
                             "c:\\windows\\system\\krnl386.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadLibrary(name), kernel);
    }
    EXPECT_EQ(GetModuleHandle("VGA.DRV"), GetModuleHandle("DISPLAY"));
    EXPECT_EQ(error_of(LoadLibrary("USER.DLL")), 2u);
    // The file name is right but the folder is wrong; a path has to match in full.
    EXPECT_EQ(error_of(LoadLibrary("C:\\WINDOWS\\USER.EXE")), 2u);
}

// Core modules stay loaded: FreeLibrary counts down but never unloads them.
TEST_F(ModuleTest, HandlesStayValidAndResetForgetsThem)
{
    HINSTANCE user = LoadLibrary("USER");
    ASSERT_TRUE(loaded(user));
    EXPECT_EQ(LoadLibrary("USER"), user);
    // Five frees against two loads: the surplus ones succeed as well.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(FreeLibrary(user));
    EXPECT_EQ(module_file(user), "C:\\WINDOWS\\SYSTEM\\USER.EXE");

    char small[10] = "xxxxxxxxx";
    // Here a short buffer gets a cut-off path, 9 characters and the null, where
    // GetWindowsDirectory would write nothing.
    EXPECT_EQ(GetModuleFileName(user, small, sizeof small), 9u);
    EXPECT_STREQ(small, "C:\\WINDOW");
    EXPECT_EQ(GetModuleFileName(user, small, 0), 0u);

    // Null, an error code mistaken for a handle, and a number that belongs to no module.
    for (HINSTANCE bad : {HINSTANCE{}, reinterpret_cast<HINSTANCE>(2), reinterpret_cast<HINSTANCE>(0x7FFF)}) {
        EXPECT_FALSE(FreeLibrary(bad));
        EXPECT_EQ(module_file(bad), "");
    }

    winplat::test::reset_kernel();
    EXPECT_EQ(module_file(user), "");
    EXPECT_FALSE(FreeLibrary(user));
}

}  // namespace

TEST_F(ModuleTest, ProgramInstanceNeverCollidesWithCoreModules)
{
    // The program's path is its name in upper case plus .EXE with no folder, 7 + 4 = 11
    // characters.
    winplat::kernel::set_program_name("kelvane");
    HINSTANCE self = GetModuleHandle(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self, winplat::kernel::program_instance());
    HINSTANCE kernel = LoadLibrary("KERNEL");
    ASSERT_TRUE(loaded(kernel));
    EXPECT_NE(kernel, self);
    char path[256];
    EXPECT_EQ(GetModuleFileName(self, path, sizeof path), 11u);
    EXPECT_STREQ(path, "KELVANE.EXE");
    // The program's own instance cannot be freed, unlike a core module, where FreeLibrary reports
    // success.
    EXPECT_FALSE(FreeLibrary(self));
    EXPECT_EQ(GetModuleHandle(nullptr), self);
}
