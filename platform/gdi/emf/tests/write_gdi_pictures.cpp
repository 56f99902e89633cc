// Writes the pictures of gdi_pictures.h as metafiles into the folder given, on a
// reference screen of 4 pixels per millimetre as the tests record them, so that
// a Windows GDI can play them at one pixel a logical unit:
//   emf_gdi_pictures DIR && gdi-reference -w 32 -h 32 -mode fit DIR/rectangles.emf out.ppm
#include <cstdio>
#include <string>

#include <windows.h>

#include "gdi/emf/tests/gdi_pictures.h"
#include "gdi/surface_dc.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: emf_gdi_pictures FOLDER\n");
        return 1;
    }
    winplat::gdi::DisplayMetrics m;
    m.width = m.height = 1000;
    m.width_mm = m.height_mm = 250;
    winplat::gdi::set_display_metrics(m);
    using namespace winplat::testing::gdi_pictures;
    for (size_t i = 0; i < kCount; ++i) {
        std::string path = std::string(argv[1]) + "/" + kAll[i].name + ".emf";
        RECT frame{0, 0, kAll[i].size * 25, kAll[i].size * 25};  // 0.01 mm at 4 pixels per mm
        HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, nullptr);
        kAll[i].draw(dc);
        HENHMETAFILE mf = CloseEnhMetaFile(dc);
        if (!mf) {
            std::fprintf(stderr, "emf_gdi_pictures: cannot write %s\n", path.c_str());
            return 1;
        }
        DeleteEnhMetaFile(mf);
    }
    return 0;
}
