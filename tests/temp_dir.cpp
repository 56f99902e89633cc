/*
 * Gives each object a uniquely named directory, does file work beneath it through std::filesystem,
 * and deletes the tree on destruction. The kernel fixture points WINPLAT_HOME at such a directory
 * and resets the kernel on both sides of a test. The variable or the settings file has to be in
 * place before the reset that follows it.
 */
#include "tests/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <winplat/test/kernel.h>

namespace fs = std::filesystem;

namespace winplat::testing {

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so it needs a writable buffer rather than a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "winplat-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir()
{
    // Errors land in ec and are dropped, since an exception leaving a destructor would end the
    // program.
    std::error_code ec;
    // Make read-only entries removable first.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // fs::permissions follows links, so changing a link would alter a target that may lie
        // outside the directory.
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::write_file(const std::string& relative, const std::string& contents) const
{
    // An absolute argument would replace path_ here, so the name must be relative.
    fs::path p = fs::path(path_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
    return p.string();
}

std::string TempDir::make_dir(const std::string& relative) const
{
    fs::path p = fs::path(path_) / relative;
    fs::create_directories(p);
    return p.string();
}

std::string TempDir::read_file(const std::string& host_path)
{
    std::ifstream in(host_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> TempDir::names_in(const std::string& host_path)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(host_path, ec)) {
        std::string name = entry.path().filename().string();
        if (name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void KernelTest::SetUp()
{
    setenv("WINPLAT_HOME", home.path().c_str(), 1);
    winplat::test::reset_kernel();
}

void KernelTest::TearDown()
{
    // The member home is destroyed after TearDown, so its directory still exists during this
    // reset.
    winplat::test::reset_kernel();
    unsetenv("WINPLAT_HOME");
}

void KernelTest::write_platform_ini(const std::string& contents)
{
    home.write_file("winplat.ini", contents);
    winplat::test::reset_kernel();
}

}  // namespace winplat::testing
