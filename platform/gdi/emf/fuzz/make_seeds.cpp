// Writes the player fuzzer's seeds: pictures drawn with ordinary GDI calls on a
// metafile DC, one file per group of records, into the folder given.
#include <cmath>
#include <cstdio>
#include <string>

#include <windows.h>

namespace {

void shapes(HDC dc)
{
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    Rectangle(dc, 2, 2, 40, 30);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 60, 50);
    POINT pts[] = {{1, 60}, {30, 3}, {62, 62}};
    Polyline(dc, pts, 3);
    SetPixel(dc, 5, 5, RGB(0, 255, 0));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

void mapping(HDC dc)
{
    SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 10, 10, nullptr);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 64, -64, nullptr);
    SetViewportOrgEx(dc, 0, 64, nullptr);
    Rectangle(dc, 10, 10, 60, 60);
    RestoreDC(dc, -1);
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM x{0.7f, 0.7f, -0.7f, 0.7f, 32, 0};
    SetWorldTransform(dc, &x);
    ModifyWorldTransform(dc, &x, MWT_LEFTMULTIPLY);
    Rectangle(dc, 0, 0, 20, 20);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
}

void text_and_clips(HDC dc)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 1, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 128));
    SetBkColor(dc, RGB(255, 255, 0));
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    IntersectClipRect(dc, 4, 4, 60, 60);
    TextOutA(dc, 32, 20, "Text", 4);
    RECT r{0, 30, 64, 50};
    INT dx[] = {10, 10, 10};
    ExtTextOutA(dc, 2, 32, ETO_OPAQUE | ETO_CLIPPED, &r, "abc", 3, dx);
    HRGN rgn = CreateRectRgn(0, 0, 32, 32);
    SelectClipRgn(dc, rgn);
    Rectangle(dc, 0, 0, 64, 64);
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(rgn);
    DeleteObject(font);
}

void figures(HDC dc)
{
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 255));
    SelectObject(dc, hatch);
    SelectObject(dc, wide);
    POINT star[] = {{10, 2}, {16, 20}, {2, 8}, {18, 8}, {4, 20}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    Ellipse(dc, 24, 2, 50, 20);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    RoundRect(dc, 52, 2, 63, 14, 6, 6);
    Chord(dc, 2, 24, 20, 40, 20, 24, 2, 40);
    Pie(dc, 22, 24, 40, 40, 40, 32, 31, 24);
    Arc(dc, 42, 24, 62, 40, 62, 32, 42, 32);
    POINT curve[] = {{2, 44}, {10, 64}, {20, 30}, {30, 60}};
    PolyBezier(dc, curve, 4);
    MoveToEx(dc, 40, 60, nullptr);
    AngleArc(dc, 50, 52, 8, 0, 270);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
    DeleteObject(wide);
}

void paths_and_regions(HDC dc)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, red);
    BeginPath(dc);
    MoveToEx(dc, 4, 4, nullptr);
    LineTo(dc, 28, 4);
    LineTo(dc, 16, 28);
    CloseFigure(dc);
    EndPath(dc);
    StrokeAndFillPath(dc);
    HRGN rgn = CreateRectRgn(34, 4, 60, 28);
    FillRgn(dc, rgn, blue);
    FrameRgn(dc, rgn, red, 2, 2);
    HRGN small = CreateRectRgn(40, 10, 50, 20);
    InvertRgn(dc, small);
    ExcludeClipRect(dc, 30, 40, 40, 50);
    BeginPath(dc);
    Ellipse(dc, 24, 34, 60, 62);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    SelectObject(dc, blue);
    Rectangle(dc, 20, 30, 64, 64);
    SetROP2(dc, R2_NOT);
    MoveToEx(dc, 0, 50, nullptr);
    LineTo(dc, 64, 50);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(rgn);
    DeleteObject(small);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: emf_fuzz_seeds FOLDER\n");
        return 1;
    }
    const struct {
        const char* name;
        void (*draw)(HDC);
    } pictures[] = {{"shapes.emf", shapes}, {"mapping.emf", mapping}, {"text.emf", text_and_clips},
                    {"figures.emf", figures},  {"regions.emf", paths_and_regions}};
    for (const auto& p : pictures) {
        std::string path = std::string(argv[1]) + "/" + p.name;
        RECT frame{0, 0, 1693, 1693};
        HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, nullptr);
        p.draw(dc);
        HENHMETAFILE mf = CloseEnhMetaFile(dc);
        if (!mf) {
            std::fprintf(stderr, "emf_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
        DeleteEnhMetaFile(mf);
    }
    return 0;
}
