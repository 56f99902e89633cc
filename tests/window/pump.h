// The message loop of a test: dispatches every message waiting, translated, and
// returns when the queue is empty (paints included, since they come last).
#pragma once

#include <windows.h>

namespace winplat::testing {

inline void pump_messages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace winplat::testing
