#include "picture.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <winplat/byte_reader.h>
#include <winplat/wmf_records.h>

namespace {

namespace emr = winplat::emr;
namespace wmr = winplat::wmr;

// The first window origin and extent a Windows metafile's records set.
struct FirstWindow {
    POINT org{0, 0};
    SIZE ext{0, 0};
    bool has_org = false;
};

int CALLBACK find_window(HDC, HANDLETABLE*, METARECORD* rec, int, LPARAM data)
{
    auto* w = reinterpret_cast<FirstWindow*>(data);
    if (rec->rdSize < 5)
        return 1;
    int16_t y = 0, x = 0;
    winplat::ByteReader params(reinterpret_cast<const uint8_t*>(rec), size_t(rec->rdSize) * 2);
    params.i16_at(6, &y);
    params.i16_at(8, &x);
    if (rec->rdFunction == META_SETWINDOWORG && !w->has_org) {
        w->org = POINT{x, y};
        w->has_org = true;
    } else if (rec->rdFunction == META_SETWINDOWEXT && x != 0 && y != 0) {
        w->ext = SIZE{x, y};
        return 0;
    }
    return 1;
}

// The whole file; a message naming the file and the reason when it cannot be
// read (a folder, a read error), for the one line emfrender prints.
std::string read_whole_file(const char* path, std::vector<uint8_t>* bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return std::string("cannot read ") + path + ": " + std::strerror(errno);
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    int failed = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (failed)
        return std::string("cannot read ") + path + ": " + std::strerror(failed);
    return "";
}

}  // namespace

std::string load_picture(const char* path, Picture* out)
{
    std::vector<uint8_t> bytes;
    std::string error = read_whole_file(path, &bytes);
    if (!error.empty())
        return error;
    winplat::ByteReader r(bytes.data(), bytes.size());
    uint32_t first = 0, signature = 0;
    r.u32_at(0, &first);
    r.u32_at(40, &signature);
    if (first == EMR_HEADER && signature == ENHMETA_SIGNATURE) {
        out->emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
        if (!out->emf)
            return std::string(path) + " is not a metafile";
        ENHMETAHEADER h{};
        GetEnhMetaFileHeader(out->emf, sizeof h, &h);
        out->width = std::fabs(double(h.rclFrame.right) - h.rclFrame.left);
        out->height = std::fabs(double(h.rclFrame.bottom) - h.rclFrame.top);
        return "";
    }
    // A Windows metafile: a placeable header gives its box and units per inch;
    // without one, its first window is the box, at 96 pixels per inch.
    size_t start = 0;
    double inch = 96;
    int16_t box[4] = {0, 0, 0, 0};
    uint16_t units = 0;
    wmr::Placeable placeable;
    if (first == wmr::kPlaceableKey && emr::read(r, &placeable, 0)) {
        box[0] = placeable.left;
        box[1] = placeable.top;
        box[2] = placeable.right;
        box[3] = placeable.bottom;
        units = placeable.inch;
        start = emr::size_of<wmr::Placeable>();
        inch = units;
    }
    if (bytes.size() > start)
        out->wmf = SetMetaFileBitsEx(UINT(bytes.size() - start), bytes.data() + start);
    if (!out->wmf)
        return std::string(path) + " is not a metafile";
    out->box = RECT{box[0], box[1], box[2], box[3]};
    if (start == 0 || box[0] == box[2] || box[1] == box[3] || units == 0) {
        FirstWindow w;
        EnumMetaFile(0, out->wmf, find_window, LPARAM(&w));
        out->box = RECT{w.org.x, w.org.y, w.org.x + w.ext.cx, w.org.y + w.ext.cy};
        if (units == 0)
            inch = 96;
    }
    if (out->box.right == out->box.left || out->box.bottom == out->box.top)
        return std::string(path) + " has no size: no placeable header and no window extent";
    out->width = std::fabs(double(out->box.right) - out->box.left) * 2540 / inch;
    out->height = std::fabs(double(out->box.bottom) - out->box.top) * 2540 / inch;
    return "";
}

BOOL play_picture(HDC dc, const Picture& picture, const RECT& dest, bool turned)
{
    if (picture.emf)
        return PlayEnhMetaFile(dc, picture.emf, &dest);
    if (turned) {
        // Turned, the picture goes through its enhanced form, whose placement a
        // world transform turns as a whole.
        std::vector<uint8_t> bits(GetMetaFileBitsEx(picture.wmf, 0, nullptr));
        GetMetaFileBitsEx(picture.wmf, UINT(bits.size()), bits.data());
        METAFILEPICT pict{MM_ANISOTROPIC, LONG(std::lround(picture.width)), LONG(std::lround(picture.height)), 0};
        HENHMETAFILE emf = SetWinMetaFileBits(UINT(bits.size()), bits.data(), nullptr, &pict);
        BOOL played = emf && PlayEnhMetaFile(dc, emf, &dest);
        DeleteEnhMetaFile(emf);
        return played;
    }
    // The logical box onto the rectangle, as programs show a placeable file; the
    // file's own mapping records act on top.
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, picture.box.left, picture.box.top, nullptr);
    SetWindowExtEx(dc, picture.box.right - picture.box.left, picture.box.bottom - picture.box.top, nullptr);
    SetViewportOrgEx(dc, dest.left, dest.top, nullptr);
    SetViewportExtEx(dc, dest.right - dest.left, dest.bottom - dest.top, nullptr);
    BOOL played = PlayMetaFile(dc, picture.wmf);
    RestoreDC(dc, saved);
    return played;
}

void free_picture(Picture* picture)
{
    if (picture->emf)
        DeleteEnhMetaFile(picture->emf);
    if (picture->wmf)
        DeleteMetaFile(picture->wmf);
    *picture = Picture{};
}
