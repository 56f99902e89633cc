// Device contexts that draw into a file, for command-line tools: a PNG image, or
// a PDF or SVG page drawn through Cairo's own vector surfaces.
#pragma once

#include <winplat/types.h>

namespace winplat {

enum class OutputKind { Png, Pdf, Svg };

// How the platform's GDI draws, for the whole process: Gray draws text with grey
// edges; None draws text with whole pixels only and every shape with exactly the
// pixels a Windows GDI sets. The programs take it from `[Display] Antialias=`
// (gray or none); a tool may set it before drawing.
enum class Antialias { Gray, None };
void set_antialias(Antialias mode);
Antialias antialias();

// A DC whose device is width x height pixels at dpi pixels per inch, painted
// white; a PDF or SVG page has the same physical size. 0 when the file cannot be
// made (PDF and SVG files are created at once).
HDC create_output_dc(OutputKind kind, const char* path, int width, int height, int dpi);

// Writes the file and frees the DC; FALSE when the file could not be written.
BOOL close_output_dc(HDC hdc);

}  // namespace winplat
