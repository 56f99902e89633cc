// The message log of the programs the desktop tests drive: one line for each
// thing the test checks, flushed at once, into the file the program was given;
// and the message loop that ends such a program with "EXIT code".
#pragma once

#include <cstdarg>
#include <cstdio>

#include <windows.h>

namespace winplat::testing {

inline FILE*& message_log()
{
    static FILE* log = nullptr;
    return log;
}

// Opens the log at path; false when there is none or it cannot be written.
inline bool open_message_log(const char* path)
{
    if (path && *path)
        message_log() = std::fopen(path, "w");
    return message_log() != nullptr;
}

inline void close_message_log()
{
    if (message_log())
        std::fclose(message_log());
    message_log() = nullptr;
}

// One line of the log; nothing while no log is open.
inline void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void log_line(const char* format, ...)
{
    FILE* log = message_log();
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fflush(log);
}

// Runs the program's message loop to its WM_QUIT, logs "EXIT code", closes the
// log and returns the code.
inline int run_logged_message_loop()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    log_line("EXIT %d", static_cast<int>(msg.wParam));
    close_message_log();
    return static_cast<int>(msg.wParam);
}

}  // namespace winplat::testing
