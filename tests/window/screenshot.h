// Screenshots for tests: a window's or the screen's pixels as a PNG file in a
// temporary directory, and the pixels of a client area read back for checks.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "tests/temp_dir.h"

namespace winplat::testing {

// Writes a PNG of the window (the screen for nullptr) into dir under name and
// returns its path; empty when it could not be written.
std::string save_screenshot(const TempDir& dir, const std::string& name, HWND window = nullptr);

// Width and height of a PNG file; false when it is no readable PNG.
bool png_size(const std::string& path, int* width, int* height);

// The client area of a window as it was last drawn.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // row by row
    COLORREF at(int x, int y) const;
    // Pixels of a rectangle (client coordinates, clipped) that have the colour.
    int count(const RECT& area, COLORREF colour) const;
};
ClientPixels capture_client(HWND window);

}  // namespace winplat::testing
