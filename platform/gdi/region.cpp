// The region algebra: building banded rectangle lists from rectangles, polygons
// and ellipses, and combining two of them band by band.
#include "gdi/region.h"

#include <algorithm>
#include <cmath>

namespace winplat::gdi {

namespace {

// Pixel coordinates of regions stay inside this bound, far beyond any surface, so
// that offsets and widths never overflow.
constexpr int kRegionLimit = 1 << 27;

// Callers pass values already rounded with floor or ceil, so the conversion to int drops no
// fraction; a fractional v would be cut toward zero.
int clamp_coord(double v)
{
    // NaN compares false with both bounds, so clamp would hand it through, and converting it to
    // int is undefined.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, double(-kRegionLimit), double(kRegionLimit)));
}

// A band refers to its rectangles by index range, end excluded, so it is valid only while the list
// it was made from stays unchanged.
struct Band {
    int top, bottom;
    size_t begin, end;  // rectangles of the band
};

// Groups neighbouring rectangles by equal top alone. That is enough because a region's list is
// ordered by band and the rectangles of one band share their bottom too.
std::vector<Band> bands_of(const std::vector<RECT>& rects)
{
    std::vector<Band> out;
    for (size_t i = 0; i < rects.size();) {
        size_t j = i;
        while (j < rects.size() && rects[j].top == rects[i].top)
            ++j;
        out.push_back(Band{int(rects[i].top), int(rects[i].bottom), i, j});
        i = j;
    }
    return out;
}

// Diff is the one operation where the order of a and b matters. Each operation gives false when
// both inputs are false, which lets combine skip bands that neither region covers.
bool apply(Region::Op op, bool a, bool b)
{
    switch (op) {
    case Region::Op::And: return a && b;
    case Region::Op::Or: return a || b;
    case Region::Op::Xor: return a != b;
    case Region::Op::Diff: return a && !b;
    }
    return false;
}

// Combines two sorted, disjoint span lists ([left, right) pairs) along one band.
void combine_spans(const std::vector<int>& a, const std::vector<int>& b, Region::Op op, std::vector<int>* out)
{
    out->clear();
    // Every edge of both lists becomes a cut, so membership is constant between two neighbouring
    // cuts. With a = {0, 10} and b = {5, 15} the cuts are 0, 5, 10, 15; Xor keeps [0, 5) and [10,
    // 15), while Or keeps all three pieces and joins them into {0, 15}.
    std::vector<int> xs(a);
    xs.insert(xs.end(), b.begin(), b.end());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        int x0 = xs[k], x1 = xs[k + 1];
        // x0 only grows, so both indexes move forward and never back. A span ending exactly at x0
        // is passed over, since right edges are excluded.
        while (ia < a.size() && a[ia + 1] <= x0)
            ia += 2;
        while (ib < b.size() && b[ib + 1] <= x0)
            ib += 2;
        bool in_a = ia < a.size() && a[ia] <= x0;
        bool in_b = ib < b.size() && b[ib] <= x0;
        if (!apply(op, in_a, in_b))
            continue;
        // Pieces that meet are joined here, because spans of a band may not touch; otherwise equal
        // sets could end up with different lists.
        if (!out->empty() && out->back() == x0)
            out->back() = x1;
        else
            out->insert(out->end(), {x0, x1});
    }
}

void spans_of(const std::vector<RECT>& rects, const Band& band, std::vector<int>* spans)
{
    spans->clear();
    for (size_t i = band.begin; i < band.end; ++i)
        spans->insert(spans->end(), {int(rects[i].left), int(rects[i].right)});
}

// Sorts [left, right) pairs and merges the ones that overlap or touch.
void normalize_spans(std::vector<int>* spans)
{
    // Only the left edges decide whether the list is in order; spans may still overlap, touch or
    // be empty on either path.
    std::vector<int>& s = *spans;
    bool in_order = true;
    for (size_t i = 2; in_order && i + 1 < s.size(); i += 2)
        in_order = s[i] >= s[i - 2];
    if (in_order) {
        // The usual case (a scan line's spans): merged where they touch, in place.
        size_t out = 0;
        // out never gets ahead of i, so writing in place cannot overwrite a pair that is still to
        // be read. {0, 5, 5, 8, 12, 12} becomes {0, 8}: the second pair touches the first and the
        // third is empty.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int l = s[i], r = s[i + 1];
            if (l >= r)
                continue;
            if (out && l <= s[out - 1]) {
                // The maximum matters when a span lies inside the previous one: {0, 10} followed
                // by {2, 4} must keep 10 as its right edge.
                s[out - 1] = std::max(s[out - 1], r);
            } else {
                s[out] = l;
                s[out + 1] = r;
                out += 2;
            }
        }
        s.resize(out);
        return;
    }
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i + 1 < spans->size(); i += 2)
        if ((*spans)[i] < (*spans)[i + 1])
            pairs.emplace_back((*spans)[i], (*spans)[i + 1]);
    std::sort(pairs.begin(), pairs.end());
    spans->clear();
    for (const auto& [l, r] : pairs) {
        if (!spans->empty() && l <= spans->back())
            spans->back() = std::max(spans->back(), r);
        else
            spans->insert(spans->end(), {l, r});
    }
}

}  // namespace

// ---- Building ------------------------------------------------------------------------

void Region::Builder::add_band(int top, int bottom, const std::vector<int>& spans)
{
    // An empty band stores nothing and leaves a gap. The next band's top then differs from the
    // last stored bottom, so the two are not merged across it.
    if (spans.empty() || top >= bottom)
        return;
    // Only a band that starts exactly where the last one ended can extend it. Row 3 to 4 with {2,
    // 7} followed by row 4 to 5 with {2, 7} leaves one rectangle from row 3 to 5, which keeps
    // shapes built row by row small.
    if (!rects_.empty() && rects_.back().bottom == top) {
        size_t n = rects_.size() - last_band_;
        bool same = n * 2 == spans.size();
        for (size_t i = 0; same && i < n; ++i)
            same = rects_[last_band_ + i].left == spans[2 * i] && rects_[last_band_ + i].right == spans[2 * i + 1];
        if (same) {
            for (size_t i = last_band_; i < rects_.size(); ++i)
                rects_[i].bottom = bottom;
            return;
        }
    }
    last_band_ = rects_.size();
    for (size_t i = 0; i + 1 < spans.size(); i += 2)
        rects_.push_back(RECT{spans[i], top, spans[i + 1], bottom});
}

Region Region::Builder::finish()
{
    Region r;
    r.rects_ = std::move(rects_);
    r.compute_box();
    // A moved-from vector has no guaranteed content, so it is cleared explicitly; with last_band_
    // reset, the builder can start another region.
    rects_.clear();
    last_band_ = 0;
    return r;
}

Region::Region(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // A rectangle lying wholly beyond the limit collapses to zero width or height here and is then
    // dropped by the test below.
    r = RECT{std::clamp<LONG>(r.left, -kRegionLimit, kRegionLimit), std::clamp<LONG>(r.top, -kRegionLimit, kRegionLimit),
             std::clamp<LONG>(r.right, -kRegionLimit, kRegionLimit),
             std::clamp<LONG>(r.bottom, -kRegionLimit, kRegionLimit)};
    if (r.left < r.right && r.top < r.bottom)
        rects_.push_back(r);
    compute_box();
}

void Region::compute_box()
{
    if (rects_.empty()) {
        box_ = RECT{0, 0, 0, 0};
        return;
    }
    // Band order makes the first top and the last bottom exact. Left and right need the scan,
    // since any band may reach furthest.
    box_ = RECT{rects_.front().left, rects_.front().top, rects_.front().right, rects_.back().bottom};
    for (const RECT& r : rects_) {
        box_.left = std::min(box_.left, r.left);
        box_.right = std::max(box_.right, r.right);
    }
}

Region Region::from_rects(const RECT* rects, size_t count)
{
    std::vector<RECT> list;
    for (size_t i = 0; i < count; ++i) {
        // The constructor swaps reversed edges and clamps each input, so the sweep below sees only
        // non-empty, normalized rectangles.
        Region one(rects[i]);
        if (!one.empty())
            list.push_back(one.rects_.front());
    }
    std::vector<int> ys;
    for (const RECT& r : list) {
        ys.push_back(int(r.top));
        ys.push_back(int(r.bottom));
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Sorting has to precede the sweep: next walks the list by top, and active holds pointers into
    // it, so the list must not change afterwards.
    std::sort(list.begin(), list.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    Builder out;
    std::vector<const RECT*> active;
    std::vector<int> spans;
    size_t next = 0;
    // Between two neighbouring y values the set of active rectangles is constant. {0, 0, 10, 10}
    // and {5, 5, 15, 15} give rows 0 to 5 with {0, 10}, 5 to 10 with {0, 15} and 10 to 15 with {5,
    // 15}.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        active.erase(std::remove_if(active.begin(), active.end(), [&](const RECT* r) { return r->bottom <= y0; }),
                     active.end());
        while (next < list.size() && list[next].top <= y0)
            active.push_back(&list[next++]);
        spans.clear();
        for (const RECT* r : active)
            spans.insert(spans.end(), {int(r->left), int(r->right)});
        normalize_spans(&spans);
        out.add_band(y0, y1, spans);
    }
    return out.finish();
}

Region Region::polygons(const double* xy, const int* counts, int polygon_count, int fill_mode, Rows rows)
{
    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1
        int dir;
    };
    std::vector<Edge> edges;
    double ymin = 0, ymax = 0;
    const double* p = xy;
    for (int k = 0; k < polygon_count; ++k) {
        int n = counts[k];
        for (int i = 0; i < n; ++i) {
            // The index wraps, so the last point is joined to the first and callers need not
            // repeat it.
            int j = (i + 1) % n;
            double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * j], by = p[2 * j + 1];
            if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
                return Region();
            // A horizontal edge has no single crossing with a row and would divide by zero in the
            // interpolation; its neighbours bound the area without it.
            if (ay == by)
                continue;
            // Edges are stored top to bottom, and dir remembers the original direction for the
            // WINDING count.
            Edge e = ay < by ? Edge{ax, ay, bx, by, 1} : Edge{bx, by, ax, ay, -1};
            if (edges.empty()) {
                ymin = e.y0;
                ymax = e.y1;
            }
            ymin = std::min(ymin, e.y0);
            ymax = std::max(ymax, e.y1);
            edges.push_back(e);
        }
        p += 2 * n;
    }
    if (edges.empty())
        return Region();
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    int row0 = std::max(rows.top, clamp_coord(std::floor(ymin)));
    int row1 = std::min(rows.bottom, clamp_coord(std::ceil(ymax) + 1));
    Builder out;
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::vector<int> spans;
    size_t next = 0;
    for (int y = row0; y < row1; ++y) {
        double yc = y;
        while (next < edges.size() && edges[next].y0 <= yc)
            active.push_back(&edges[next++]);
        // Edges cover y0 <= yc < y1, so a vertex shared by an upper and a lower edge counts once.
        // Removing after adding also discards edges that start and end between two rows.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }),
                     active.end());
        if (active.empty()) {
            if (next == edges.size())
                break;
            // Jump to the row of the next edge.
            y = std::max(y, clamp_coord(std::floor(edges[next].y0)) - 1);
            continue;
        }
        crossings.clear();
        for (const Edge* e : active)
            if (e->y0 <= yc)
                crossings.emplace_back(e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir);
        std::sort(crossings.begin(), crossings.end());
        spans.clear();
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // For two nested squares drawn in the same direction, WINDING counts 1, 2, 1 and fills
            // the middle, while ALTERNATE counts 1, 2, 3 and leaves it open.
            winding += fill_mode == WINDING ? crossings[i].second : 1;
            bool inside = fill_mode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside)
                continue;
            // Rounding both crossings up takes exactly the x with first <= x < second: crossings
            // at 2.3 and 5.0 give {3, 5}, so pixels 3 and 4.
            int l = clamp_coord(std::ceil(crossings[i].first));
            int r = clamp_coord(std::ceil(crossings[i + 1].first));
            if (l < r)
                spans.insert(spans.end(), {l, r});
        }
        normalize_spans(&spans);
        out.add_band(y, y + 1, spans);
    }
    return out.finish();
}

namespace {

// Half the width of the ellipse of radii rx, ry at height dy from its centre.
double half_width(double rx, double ry, double dy)
{
    // ry must be above zero. The result -1 marks a row that misses the ellipse, as distinct from
    // 0, where it just touches.
    double t = dy / ry;
    return t > 1 ? -1 : rx * std::sqrt(1 - t * t);
}

}  // namespace

Region Region::ellipse(RECT box, Rows rows)
{
    // Corners as large as the box leave no straight sides, so the rounded rectangle is the
    // ellipse.
    return round_rect(box, int(box.right - box.left), int(box.bottom - box.top), rows);
}

Region Region::ellipse_at(double cx, double cy, double rx, double ry, Rows rows)
{
    // Written as a negated comparison so that NaN radii are rejected along with zero and negative
    // ones.
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
        !std::isfinite(ry))
        return Region();
    Builder out;
    std::vector<int> spans;
    int y0 = std::max(rows.top, clamp_coord(std::floor(cy - ry)));
    int y1 = std::min(rows.bottom, clamp_coord(std::ceil(cy + ry)));
    for (int y = y0; y < y1; ++y) {
        double hw = half_width(rx, ry, std::fabs(y + 0.5 - cy));
        if (hw < 0)
            continue;
        // A pixel counts when its centre x + 0.5 lies within cx - hw to cx + hw, both ends
        // included. With cx = 5 and hw = 2 this gives l = 3 and r = 7, centres 3.5 to 6.5.
        int l = clamp_coord(std::ceil(cx - hw - 0.5)), r = clamp_coord(std::floor(cx + hw - 0.5) + 1);
        if (l >= r)
            continue;
        spans.assign({l, r});
        out.add_band(y, y + 1, spans);
    }
    return out.finish();
}

Region Region::round_rect(RECT box, int corner_w, int corner_h, Rows rows)
{
    Region full(box);
    if (full.empty())
        return full;
    box = full.box_;
    long w = box.right - box.left, h = box.bottom - box.top;
    // The sign of a corner size is ignored, and a size beyond the box is cut to it so that
    // opposite corners cannot overlap.
    corner_w = int(std::clamp<long>(std::labs(corner_w), 0, w));
    corner_h = int(std::clamp<long>(std::labs(corner_h), 0, h));
    double rx = corner_w / 2.0, ry = corner_h / 2.0;
    Builder out;
    std::vector<int> spans;
    long first = std::max<long>(box.top, rows.top), last = std::min<long>(box.bottom, rows.bottom);
    if (first >= last)
        return Region();
    // Corners under two pixels would cut nothing off at pixel centres, so the plain rectangle,
    // limited to the rows, is the same result.
    if (corner_w < 2 || corner_h < 2)
        return Region(RECT{box.left, LONG(first), box.right, LONG(last)});
    for (long y = first; y < last; ++y) {
        // Height above the upper corners' centre line, or below the lower ones'.
        double yc = y + 0.5;
        double dy = 0;
        if (yc < box.top + ry)
            dy = box.top + ry - yc;
        else if (yc > box.bottom - ry)
            dy = yc - (box.bottom - ry);
        long inset = 0;
        if (dy > 0) {
            double hw = half_width(rx, ry, dy);
            if (hw < 0)
                continue;
            // The same inset serves both sides, keeping the shape symmetric. In a 10 by 10 box
            // with corners of 10, the top row has dy = 4.5 and hw of about 2.18, so the inset is 3
            // and the span {3, 7}.
            inset = long(std::ceil(rx - hw - 0.5));
        }
        spans.assign({int(box.left + inset), int(box.right - inset)});
        if (spans[0] < spans[1])
            out.add_band(int(y), int(y + 1), spans);
    }
    return out.finish();
}

// ---- Combining -----------------------------------------------------------------------

Region Region::combine(const Region& a, const Region& b, Op op)
{
    std::vector<Band> ba = bands_of(a.rects_), bb = bands_of(b.rects_);
    std::vector<int> ys;
    for (const Band& band : ba)
        ys.insert(ys.end(), {band.top, band.bottom});
    for (const Band& band : bb)
        ys.insert(ys.end(), {band.top, band.bottom});
    // Cutting at the band edges of both regions means each strip lies wholly inside or outside any
    // band, so testing its top row y0 is enough.
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Builder out;
    std::vector<int> sa, sb, spans;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        while (ia < ba.size() && ba[ia].bottom <= y0)
            ++ia;
        while (ib < bb.size() && bb[ib].bottom <= y0)
            ++ib;
        sa.clear();
        sb.clear();
        if (ia < ba.size() && ba[ia].top <= y0)
            spans_of(a.rects_, ba[ia], &sa);
        if (ib < bb.size() && bb[ib].top <= y0)
            spans_of(b.rects_, bb[ib], &sb);
        if (sa.empty() && sb.empty())
            continue;
        combine_spans(sa, sb, op, &spans);
        // The operation may leave no spans, as And does for regions side by side; add_band ignores
        // such a strip.
        out.add_band(y0, y1, spans);
    }
    return out.finish();
}

// ---- Queries ---------------------------------------------------------------------------

int Region::type() const
{
    if (rects_.empty())
        return NULLREGION;
    return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::contains(int x, int y) const
{
    // This also settles the empty region, whose all-zero box excludes every point.
    if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom)
        return false;
    // The first rectangle whose band reaches below y.
    auto it = std::partition_point(rects_.begin(), rects_.end(), [&](const RECT& r) { return r.bottom <= y; });
    for (; it != rects_.end() && it->top <= y; ++it) {
        // Rectangles in a band run left to right, so once x is left of one, no later one in the
        // band can hold it.
        if (x < it->left)
            return false;
        if (x < it->right)
            return true;
    }
    return false;
}

bool Region::intersects(const RECT& r) const
{
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    // Bottoms never decrease along the list, which the binary search relies on. The walk then
    // covers each band starting above r.bottom; merely touching edges do not count as an
    // intersection.
    auto it = std::partition_point(rects_.begin(), rects_.end(), [&](const RECT& q) { return q.bottom <= r.top; });
    for (; it != rects_.end() && it->top < r.bottom; ++it)
        if (it->left < r.right && it->right > r.left)
            return true;
    return false;
}

void Region::offset(int dx, int dy)
{
    for (RECT& r : rects_) {
        r.left = std::clamp<LONG>(r.left + dx, -kRegionLimit, kRegionLimit);
        r.right = std::clamp<LONG>(r.right + dx, -kRegionLimit, kRegionLimit);
        r.top = std::clamp<LONG>(r.top + dy, -kRegionLimit, kRegionLimit);
        r.bottom = std::clamp<LONG>(r.bottom + dy, -kRegionLimit, kRegionLimit);
    }
    // Clamping at the limit can flatten rectangles: rebuild from what is left.
    bool flattened = std::any_of(rects_.begin(), rects_.end(),
                                 [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; });
    // Shifting a rectangle past the limit can put both its edges on the limit. from_rects drops
    // such leftovers and merges bands that have become equal; it builds a separate region before
    // the assignment replaces the list it reads.
    if (flattened)
        *this = from_rects(rects_.data(), rects_.size());
    else
        compute_box();
}

bool Region::operator==(const Region& other) const
{
    // Comparing lists in order is enough because equal sets have one form; the box is derived from
    // the list and needs no check.
    if (rects_.size() != other.rects_.size())
        return false;
    for (size_t i = 0; i < rects_.size(); ++i) {
        const RECT &a = rects_[i], &b = other.rects_[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

}  // namespace winplat::gdi
