// Test support for metafiles: a reference screen of exactly 4 pixels per
// millimetre (so a 64-pixel picture has a 16 mm frame), recording a picture with
// ordinary GDI calls, and playing it onto a canvas.
#pragma once

#include <functional>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {

constexpr int kPx = 64;                  // canvas and picture size in pixels
constexpr LONG kFrame = kPx * 100 / 4;   // the same in 0.01 mm

class EmfTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        DisplayMetrics m;
        m.width = m.height = 1000;
        m.width_mm = m.height_mm = 250;
        set_display_metrics(m);
    }

    // Records draw on a metafile DC whose frame is the whole kPx square.
    static HENHMETAFILE record(const std::function<void(HDC)>& draw, RECT frame = {0, 0, kFrame, kFrame})
    {
        HDC mdc = CreateEnhMetaFileA(0, nullptr, &frame, nullptr);
        draw(mdc);
        return CloseEnhMetaFile(mdc);
    }

    // Plays a metafile onto a white canvas, onto dest (the whole canvas by default).
    static BOOL play(const Canvas& canvas, HENHMETAFILE mf, RECT dest = {0, 0, kPx, kPx})
    {
        return PlayEnhMetaFile(canvas.dc(), mf, &dest);
    }

    static HENHMETAFILE from_bytes(const std::vector<uint8_t>& bytes)
    {
        return SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    }
};

}  // namespace winplat::gdi::testing
