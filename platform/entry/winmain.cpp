// The platform's main: sets the platform up and calls the program's WinMain as
// Windows does, with no previous instance; WinMain's result is the exit code.
#include <string>

#include <windows.h>

#include "backend/backend.h"
#include "kernel/kernel_internal.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

int main(int argc, char** argv)
{
    // The command line as Windows hands it over: the arguments after the program name.
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command_line += ' ';
        command_line += argv[i];
    }
    // The display starts with the first window call; a program that makes none needs none.
    HINSTANCE instance = winplat::kernel::program_instance();
    int code = WinMain(instance, nullptr, command_line.data(), SW_SHOWNORMAL);
    winplat::backend::close_backend();
    return code;
}
