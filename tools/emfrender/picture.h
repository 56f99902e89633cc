// The picture emfrender draws: an enhanced or a Windows metafile, told apart by
// its first bytes, with its physical size and a way to play it into a rectangle.
#pragma once

#include <windows.h>

#include <string>

struct Picture {
    HENHMETAFILE emf = 0;
    HMETAFILE wmf = 0;
    RECT box{0, 0, 0, 0};  // a Windows metafile's logical box
    double width = 0;      // the physical size in 0.01 mm
    double height = 0;
};

// Loads path; an error text when it is no metafile (or cannot be read).
std::string load_picture(const char* path, Picture* out);

// Plays the picture so that it fills dest (device pixels of dc, whose world
// transform may turn it); FALSE when the file is damaged.
BOOL play_picture(HDC dc, const Picture& picture, const RECT& dest, bool turned);

void free_picture(Picture* picture);
