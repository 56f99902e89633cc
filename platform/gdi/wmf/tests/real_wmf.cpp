/*
 * Builds three metafiles in memory from fixed seeds, so a run can be compared with the last one.
 * Each builder opens with start(), which sets the mapping and window, appends its records to a
 * WmfBytes, and closes with eof().bytes(). Objects are known by slot number alone, so the order of
 * the create records decides what later select and delete records mean. The table at the end pairs
 * each builder with its box, and a picture is made only when its function is called.
 */
#include "gdi/wmf/tests/real_wmf.h"

#include <string>

#include <windows.h>

#include "gdi/wmf/tests/wmf_bytes.h"

namespace winplat::testing::real_wmf {

namespace {

using W = WmfBytes;

// A small linear congruential generator: the same pictures on every run.
struct Random {
    uint32_t state;
    // Arithmetic wraps at 32 bits by design. The low 8 bits are dropped because they repeat
    // soonest in such a generator. The result is 0 to n - 1, and n must not be 0. Each call moves
    // the state, so adding or reordering draws changes the rest of the picture.
    uint32_t next(uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

W start(int width, int height, uint16_t objects)
{
    W w(objects);
    w.record(META_SETMAPMODE, {MM_ANISOTROPIC});
    w.record(META_SETWINDOWORG, {0, 0});
    // Metafile parameters are stored last argument first, so the vertical extent leads: the
    // equation writes 300, then 800.
    w.record(META_SETWINDOWEXT, {height, width});
    return w;
}

std::vector<uint8_t> clip_art()
{
    const int size = 600;
    Random r{7};
    W w = start(size, size, 8);
    uint32_t pens[3] = {0x000000, 0x404040, 0x102060};
    // The pens take slots 0 to 2, with widths 1 to 3, which leaves slot 3 as the lowest free one
    // for the brushes below.
    for (int i = 0; i < 3; ++i)
        w.record(META_CREATEPENINDIRECT, {PS_SOLID, 1 + i, 0, W::lo(pens[i]), W::hi(pens[i])});
    w.record(META_SETPOLYFILLMODE, {ALTERNATE});
    for (int i = 0; i < 3000; ++i) {
        uint32_t color = r.next(0xFFFFFF);
        w.record(META_CREATEBRUSHINDIRECT, {BS_SOLID, W::lo(color), W::hi(color), 0});  // slot 3
        w.record(META_SELECTOBJECT, {3});
        w.record(META_SELECTOBJECT, {int32_t(r.next(3))});
        // The radius is 8 to 47, so a corner near the left or top edge can go negative, down to
        // -47.
        int cx = int(r.next(size)), cy = int(r.next(size)), radius = 8 + int(r.next(40));
        int n = 3 + int(r.next(10));
        std::vector<int32_t> v;
        for (int k = 0; k < n; ++k) {
            v.push_back(cx + int(r.next(2 * radius)) - radius);
            v.push_back(cy + int(r.next(2 * radius)) - radius);
        }
        std::vector<uint8_t> points;
        // Points go out as 16-bit little-endian words, x before y unlike the record parameters;
        // -47 becomes D1 FF.
        for (int32_t p : v) {
            points.push_back(uint8_t(p));
            points.push_back(uint8_t(p >> 8));
        }
        w.record(META_POLYGON, {n}, points);
        // Frees slot 3 so that the next brush lands there again. Without this, brushes would fill
        // the 8 declared slots within five passes and the fixed index 3 would go stale.
        w.record(META_DELETEOBJECT, {3});
    }
    return w.eof().bytes();
}

std::vector<uint8_t> equation()
{
    const int width = 800, height = 300;
    Random r{11};
    W w = start(width, height, 4);
    // The five words are height, width, escapement, orientation and weight. Of the bytes after
    // them, the charset is at 3 and the NUL-terminated face name starts at 8.
    auto font = [&](int height_units, int charset, const std::string& face) {
        std::vector<uint8_t> b(8 + face.size() + 1, 0);
        b[3] = uint8_t(charset);
        for (size_t i = 0; i < face.size(); ++i)
            b[8 + i] = uint8_t(face[i]);
        w.record(META_CREATEFONTINDIRECT, {height_units, 0, 0, 0, FW_NORMAL}, b);
    };
    font(-20, SYMBOL_CHARSET, "Symbol");          // slot 0
    font(-20, ANSI_CHARSET, "Times New Roman");   // slot 1
    font(-13, SYMBOL_CHARSET, "Symbol");          // slot 2: indexes
    font(-13, ANSI_CHARSET, "Times New Roman");   // slot 3
    w.record(META_SETTEXTALIGN, {TA_BASELINE | TA_LEFT});
    w.record(META_SETBKMODE, {TRANSPARENT});
    const std::string symbols = "abgdpqlmsSDPW\xE5\xF2\xD6\xB9\xA3\xB3\xB1\xAE\xA5\xB6\xE6\xE7\xE8\xF6\xF7\xF8";
    const std::string latin = "xyzabcnkf=+()123";
    for (int i = 0; i < 600; ++i) {
        // 40 columns by 15 lines: the last piece, i = 599, starts at x = 751, y = 282, inside the
        // 800 by 300 box.
        int line = i / 40, column = i % 40;
        int x = 10 + column * 19, y = 30 + line * 18;
        bool sub = r.next(4) == 0;
        bool symbol = r.next(2) == 0;
        // Relies on the creation order above: the face picks 0 or 1 and an index adds 2, so a
        // small Latin piece selects slot 3.
        w.record(META_SELECTOBJECT, {(symbol ? 0 : 1) + (sub ? 2 : 0)});
        const std::string& set = symbol ? symbols : latin;
        std::string text(1, set[r.next(uint32_t(set.size()))]);
        if (r.next(3) == 0)
            text += set[r.next(uint32_t(set.size()))];
        std::vector<uint8_t> chars(text.begin(), text.end());
        if (r.next(2) == 0) {
            // TEXTOUT keeps its position behind the string, hence the trailing words.
            w.record(META_TEXTOUT, {int32_t(chars.size())}, chars, {y + (sub ? 5 : 0), x});
        } else {
            // EXTTEXTOUT puts the position first, and with options 0 no rectangle follows. The
            // advances must start on a word boundary, so an odd string is padded here; record()
            // pads only the end of the whole body.
            std::vector<int32_t> dx(chars.size(), 9);
            std::vector<uint8_t> body = chars;
            if (body.size() % 2)
                body.push_back(0);
            for (int32_t d : dx) {
                body.push_back(uint8_t(d));
                body.push_back(0);
            }
            w.record(META_EXTTEXTOUT, {y + (sub ? 5 : 0), x, int32_t(chars.size()), 0}, body);
        }
    }
    return w.eof().bytes();
}

std::vector<uint8_t> dib_page()
{
    const int width = 800, height = 980;
    Random r{3};
    W w = start(width, height, 1);
    std::vector<uint8_t> face = {0, 0, 0, 0, 0, 0, 0, 0, 'A', 'r', 'i', 'a', 'l', 0};
    w.record(META_CREATEFONTINDIRECT, {-12, 0, 0, 0, FW_NORMAL}, face);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SETSTRETCHBLTMODE, {COLORONCOLOR});
    for (int i = 0; i < 24; ++i) {
        int pw = 96, ph = 72;
        std::vector<uint32_t> px(size_t(pw) * size_t(ph));
        uint32_t base = r.next(0xFFFFFF);
        // A gradient by plain addition: at x = 95 the low byte gains 285 and carries into the
        // next, and the mask keeps the sum to 24 bits.
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                px[size_t(y) * size_t(pw) + size_t(x)] = (base + uint32_t(x * 3) + (uint32_t(y * 2) << 8)) & 0xFFFFFF;
        int col = i % 4, row = i / 4;
        int x = 20 + col * 195, y = 20 + row * 160;
        // StretchDIBits arguments in reverse: source height and width, source origin, then
        // destination 130 by 180 at y, x.
        w.record(META_STRETCHDIB,
                 {W::lo(SRCCOPY), W::hi(SRCCOPY), DIB_RGB_COLORS, ph, pw, 0, 0, 130, 180, y, x}, W::dib24(pw, ph, px));
        std::string caption = "Photograph " + std::to_string(i + 1);
        w.record(META_TEXTOUT, {int32_t(caption.size())}, std::vector<uint8_t>(caption.begin(), caption.end()),
                 {y + 134, x});
    }
    return w.eof().bytes();
}

}  // namespace

// The sizes must match those each builder passes to start().
const RealWmf kRealWmfs[] = {
    {"clip_art_wmf", clip_art, 600, 600},
    {"equation_wmf", equation, 800, 300},
    {"dib_page_wmf", dib_page, 800, 980},
};
const size_t kRealWmfCount = sizeof kRealWmfs / sizeof kRealWmfs[0];

}  // namespace winplat::testing::real_wmf
