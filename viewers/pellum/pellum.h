// The bundled picture pellum.emf, drawn by our own code with the recording DC: a
// frame of 120 x 80 mm with a black border on its edges and a red square marking
// its top-left corner, a title, lines, curves, fills, a gradient of rectangles and
// a small bitmap.
#pragma once

#include <windows.h>

// The picture frame, 0.01 mm.
#define PELLUM_WIDTH 12000
#define PELLUM_HEIGHT 8000
// The red corner mark: a square of this side, this far in from the top-left corner.
#define PELLUM_MARK_INSET 300
#define PELLUM_MARK_SIDE 1200
#define PELLUM_MARK_COLOR RGB(220, 0, 0)
// The small bitmap: a square of this side with its top-left corner here, its
// diagonals in navy.
#define PELLUM_BITMAP_LEFT 3400
#define PELLUM_BITMAP_TOP 5300
#define PELLUM_BITMAP_SIDE 1120
#define PELLUM_BITMAP_NAVY RGB(16, 32, 112)

// Draws the picture into a DC whose mapping is MM_HIMETRIC with the frame's top-left
// corner at the logical origin (y grows upward, so the picture lies below it).
void DrawPellum(HDC hdc);

// Records the picture and writes it to path; FALSE when the file cannot be written.
BOOL WritePellum(LPCSTR path);
// The same picture as a placeable Windows metafile (no Bezier ribbon: the 16-bit
// records have none), for the viewers' tests of named files.
BOOL WritePellumWmf(LPCSTR path);
