// The drawing mode: `[Display] Antialias=` of winplat.ini, gray when it is missing
// or unknown, and what a tool sets instead.
#include <winplat/output_dc.h>

#include "gdi/gdi_internal.h"
#include "tests/temp_dir.h"

namespace winplat::gdi {
namespace {

// Writes a winplat.ini, resets the drawing mode and checks what the mode queries then report, with
// a reset in TearDown as well because a mode set by one test would otherwise carry over to the
// next.
class DrawingModeTest : public winplat::testing::KernelTest {
protected:
    void TearDown() override
    {
        drawing_mode_reset();
        KernelTest::TearDown();
    }
};

TEST_F(DrawingModeTest, TheSettingChoosesTheMode)
{
    const struct {
        const char* ini;
        Antialias mode;
    } cases[] = {
        {"", Antialias::Gray},
        {"[Display]\nAntialias=none\n", Antialias::None},
        {"[display]\nantialias = NONE\n", Antialias::None},
        {"[Display]\nAntialias=gray\n", Antialias::Gray},
        {"[Display]\nAntialias=smooth\n", Antialias::Gray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        write_platform_ini(c.ini);
        // The reset has to follow the write: it drops the mode left by the previous case, so the
        // queries below answer from the new file.
        drawing_mode_reset();
        EXPECT_EQ(antialias(), c.mode);
        EXPECT_EQ(aliased_drawing(), c.mode == Antialias::None);
    }
}

TEST_F(DrawingModeTest, ASetModeOverridesTheSetting)
{
    write_platform_ini("[Display]\nAntialias=none\n");
    drawing_mode_reset();
    set_antialias(Antialias::Gray);
    EXPECT_FALSE(aliased_drawing());
}

}  // namespace
}  // namespace winplat::gdi
