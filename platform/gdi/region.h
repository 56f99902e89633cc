// Regions as y-banded rectangle lists: the value type behind HRGN and the DC's
// clip, and the set algebra on it.
#pragma once

#include <vector>

#include <windows.h>

namespace winplat::gdi {

// The rows a shape is built on: taller shapes are cut to them, so that the work
// and the size of a region stay bounded, and drawing builds only the rows that can
// show.
struct RegionRows {
    int top = -(1 << 20);
    int bottom = 1 << 20;
};

// A set of pixels kept as rectangles in y-bands: the rectangles of one band share
// their top and bottom, lie left to right without touching, and bands follow from
// top to bottom without overlapping. Two vertically adjacent bands never have the
// same spans (they are merged into one), so equal sets have equal lists.
class Region {
public:
    Region() = default;
    explicit Region(RECT r);  // normalized; an empty rectangle gives the empty region

    using Rows = RegionRows;

    // Polygons of device points (x, y pairs), counts[i] points each, filled with
    // ALTERNATE or WINDING; pixel (x, y) is inside when the point (x, y) is, points
    // on left and top edges counting as inside.
    static Region polygons(const double* xy, const int* counts, int polygon_count, int fill_mode, Rows rows = {});
    // The ellipse inscribed in box (right and bottom edges excluded).
    static Region ellipse(RECT box, Rows rows = {});
    // The pixels whose centres lie in the ellipse of centre (cx, cy) and radii rx, ry.
    static Region ellipse_at(double cx, double cy, double rx, double ry, Rows rows = {});
    // box with its corners rounded by ellipses corner_w wide and corner_h high.
    static Region round_rect(RECT box, int corner_w, int corner_h, Rows rows = {});
    // The union of any rectangles, overlapping or not.
    static Region from_rects(const RECT* rects, size_t count);

    enum class Op { And, Or, Xor, Diff };
    static Region combine(const Region& a, const Region& b, Op op);

    const std::vector<RECT>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    RECT box() const { return box_; }
    int type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;
    void offset(int dx, int dy);
    bool operator==(const Region& other) const;
    bool operator!=(const Region& other) const { return !(*this == other); }

    // Builds a region band by band, top to bottom; spans are [left, right) pairs,
    // sorted and disjoint. Adjacent bands with equal spans are merged.
    class Builder {
    public:
        void add_band(int top, int bottom, const std::vector<int>& spans);
        Region finish();

    private:
        std::vector<RECT> rects_;
        size_t last_band_ = 0;  // index of the last band's first rectangle
    };

private:
    void compute_box();

    std::vector<RECT> rects_;
    RECT box_{0, 0, 0, 0};
};

}  // namespace winplat::gdi
