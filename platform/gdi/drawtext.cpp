// DrawText: text formatted into a rectangle, with alignment, vertical centring,
// line breaks, word wrapping, tab expansion and '&' prefixes.
//
// The layout works in device pixels of the rectangle's device box, with the text
// upright; a '&' hides itself and underlines the character after it, "&&" shows
// one '&'.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

struct Line {
    std::string text;       // characters to draw, prefixes removed
    std::vector<int> marks;  // indices in text of characters to underline
    long width = 0;         // device pixels
};

struct Layout {
    const RealizedFont& font;
    UINT format;
    long tab_width;

    long width_of(const std::string& s) const
    {
        long w = 0;
        for (unsigned char c : s) {
            if (c == '\t' && (format & DT_EXPANDTABS))
                w = (w / tab_width + 1) * tab_width;
            else
                w += font.advance[c];
        }
        return w;
    }
};

// Splits one source line (no line breaks in it) into characters and prefix marks.
Line strip_prefixes(const std::string& src, UINT format)
{
    Line line;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 >= src.size())
                break;  // a trailing '&' shows nothing
            ++i;
            if (src[i] != '&')
                line.marks.push_back(int(line.text.size()));
            line.text += src[i];
            continue;
        }
        line.text += c;
    }
    return line;
}

// Breaks a line between words so that each piece fits max_width; a word wider than
// that stays whole on a line of its own. The spaces at a break are dropped.
void wrap(const Line& line, const Layout& layout, long max_width, std::vector<Line>* out)
{
    const std::string& t = line.text;
    size_t start = 0;
    while (true) {
        size_t end = t.size();
        if (layout.width_of(t.substr(start)) > max_width) {
            // The longest run of whole words from start that fits.
            size_t best = std::string::npos;
            for (size_t i = start; i < t.size(); ++i)
                if (t[i] == ' ' && i > start) {
                    if (layout.width_of(t.substr(start, i - start)) <= max_width)
                        best = i;
                    else
                        break;
                }
            if (best == std::string::npos) {
                // A first word too wide: break after it.
                size_t i = start;
                while (i < t.size() && t[i] != ' ')
                    ++i;
                best = i;
            }
            end = best;
        }
        Line piece;
        piece.text = t.substr(start, end - start);
        while (!piece.text.empty() && piece.text.back() == ' ' && end < t.size())
            piece.text.pop_back();
        for (int m : line.marks)
            if (m >= int(start) && m < int(start + piece.text.size()))
                piece.marks.push_back(m - int(start));
        out->push_back(piece);
        if (end >= t.size())
            return;
        start = end;
        while (start < t.size() && t[start] == ' ')
            ++start;
        if (start >= t.size())
            return;
    }
}

// The pieces of a line between tabs, each with its x offset, so that tabs move the
// text to the next stop under DT_EXPANDTABS.
struct Segment {
    long x;
    size_t start, length;
};

std::vector<Segment> segments_of(const Line& line, const Layout& layout)
{
    std::vector<Segment> out;
    long x = 0;
    size_t seg_start = 0;
    long seg_x = 0;
    for (size_t i = 0; i < line.text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line.text[i]);
        if (c == '\t' && (layout.format & DT_EXPANDTABS)) {
            if (i > seg_start)
                out.push_back(Segment{seg_x, seg_start, i - seg_start});
            x = (x / layout.tab_width + 1) * layout.tab_width;
            seg_start = i + 1;
            seg_x = x;
            continue;
        }
        x += layout.font.advance[c];
    }
    if (line.text.size() > seg_start)
        out.push_back(Segment{seg_x, seg_start, line.text.size() - seg_start});
    return out;
}

long x_of_char(const Line& line, const Layout& layout, size_t index)
{
    return layout.width_of(line.text.substr(0, index));
}

}  // namespace

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

int WINAPI DrawTextA(HDC hDC, LPCSTR lpString, int nCount, LPRECT lpRect, UINT uFormat)
{
    DeviceContext* dc = get_dc(hDC);
    if (!dc || !lpRect || (!lpString && nCount != 0))
        return 0;
    std::string text = nCount < 0 ? std::string(lpString) : std::string(lpString ? lpString : "", size_t(nCount));

    const RealizedFont& font = dc_font(*dc);
    const TEXTMETRICA& tm = font.tm;
    Layout layout{font, uFormat, std::max(1L, long(tm.tmAveCharWidth) * 8)};
    long line_height = tm.tmHeight + ((uFormat & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);

    // The rectangle in surface pixels.
    double x0, y0, x1, y1;
    dc->to_device.apply(lpRect->left, lpRect->top, &x0, &y0);
    dc->to_device.apply(lpRect->right, lpRect->bottom, &x1, &y1);
    RECT box = normalized(RECT{round_coord(x0), round_coord(y0), round_coord(x1), round_coord(y1)});
    long box_width = long(box.right) - box.left;

    std::vector<Line> lines;
    if (!text.empty()) {
        std::vector<std::string> sources;
        if (uFormat & DT_SINGLELINE) {
            sources.push_back(text);
        } else {
            std::string cur;
            for (size_t i = 0; i < text.size(); ++i) {
                char c = text[i];
                if (c == '\r' || c == '\n') {
                    sources.push_back(cur);
                    cur.clear();
                    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                        ++i;
                    continue;
                }
                cur += c;
            }
            sources.push_back(cur);
        }
        for (const std::string& src : sources) {
            Line line = strip_prefixes(src, uFormat);
            if ((uFormat & DT_WORDBREAK) && !(uFormat & DT_SINGLELINE))
                wrap(line, layout, box_width, &lines);
            else
                lines.push_back(line);
        }
    }
    for (Line& line : lines)
        line.width = layout.width_of(line.text);

    long widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, line.width);
    long total_height = long(lines.size()) * line_height;
    double sx = logical_scale_x(*dc), sy = logical_scale_y(*dc);
    auto logical_h = [&](long device) { return int(std::lround(device / (sy > 0 ? sy : 1))); };

    if (uFormat & DT_CALCRECT) {
        // The rectangle takes the size of the text: as wide as its widest line (for
        // wrapped text at most the rectangle's width, unless a word is wider), as
        // high as its lines.
        int lw = int(std::lround(widest / (sx > 0 ? sx : 1)));
        int lh = logical_h(total_height);
        lpRect->right = lpRect->left + (dc->to_device.m11 < 0 ? -lw : lw);
        lpRect->bottom = lpRect->top + (dc->to_device.m22 < 0 ? -lh : lh);
        return lh;
    }
    if (lines.empty())
        return 0;

    long top = box.top;
    if (uFormat & DT_SINGLELINE) {
        if (uFormat & DT_VCENTER)
            top = box.top + (long(box.bottom - box.top) - line_height) / 2;
        else if (uFormat & DT_BOTTOM)
            top = box.bottom - line_height;
    }

    RECT clip = effective_clip(*dc);
    if (!(uFormat & DT_NOCLIP))
        clip = intersect(clip, box);
    TextDirection upright;
    UINT align = uFormat & (DT_CENTER | DT_RIGHT);
    long y = top;
    for (const Line& line : lines) {
        long x = box.left;
        if (align == DT_RIGHT)
            x = box.right - line.width;
        else if (align == DT_CENTER)
            x = box.left + (box_width - line.width) / 2;
        long baseline = y + tm.tmAscent;
        for (const Segment& seg : segments_of(line, layout)) {
            const char* s = line.text.data() + seg.start;
            int n = int(seg.length);
            paint_run(*dc, font, upright, double(x + seg.x), double(baseline), s, n, nullptr,
                      text_width(font, s, n), clip);
        }
        for (int m : line.marks) {
            long mx = x + x_of_char(line, layout, size_t(m));
            unsigned char c = static_cast<unsigned char>(line.text[size_t(m)]);
            draw_text_bar(*dc, upright, double(mx), double(baseline + font.underline_position),
                          double(font.advance[c]), font.underline_thickness, plain_color(dc->state.text_color),
                          clip);
        }
        y += line_height;
    }

    long bottom_offset = y - box.top;
    if ((uFormat & DT_SINGLELINE) && (uFormat & (DT_VCENTER | DT_BOTTOM)))
        bottom_offset = top + line_height - box.top;
    return logical_h(bottom_offset);
}
