// Temporary directories for tests that touch files; removed with everything in them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace winplat::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // Host path of a name inside the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file (creating its folders) and returns its host path.
    std::string write_file(const std::string& relative, const std::string& contents) const;
    // Creates a folder (and its parents) and returns its host path.
    std::string make_dir(const std::string& relative) const;
    // Reads a whole file; empty when it does not exist.
    static std::string read_file(const std::string& host_path);
    // The names in a folder, sorted, without those starting with a dot.
    static std::vector<std::string> names_in(const std::string& host_path);

private:
    std::string path_;
};

// A fixture with its own settings directory ($WINPLAT_HOME) and a fresh kernel.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes winplat.ini in the settings directory and resets the kernel so that it is read.
    void write_platform_ini(const std::string& contents);

    TempDir home;
};

}  // namespace winplat::testing
