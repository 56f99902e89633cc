// The headless backend's own calls: a screen in memory whose native windows
// only remember where they are, and a queue of synthetic events that tests fill.
#pragma once

#include "backend/backend.h"

namespace winplat::backend {

// Queues an event as if the screen had produced it; poll returns it in order.
void headless_post_event(const Event& event);

// What the headless screen knows of a native window; false for an unknown id.
struct HeadlessWindow {
    WindowSpec desc;  // title, position and size as last set
    ShowState state = ShowState::Hidden;
    int presents = 0; // how often its pixels were presented
};
bool headless_window(uint32_t window, HeadlessWindow* out);

// The cursor shape last set.
CursorShape headless_cursor();

}  // namespace winplat::backend
