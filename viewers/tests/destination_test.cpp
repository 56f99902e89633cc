#include <gtest/gtest.h>

#include "viewer.h"

namespace {

std::string describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Frames and areas in 0.01 mm; expected rectangles as left, top, right, bottom.
TEST(DestinationTest, OstrelCentresOnTheOriginHalvingFirst)
{
    struct Case {
        LONG W, H;
        RECT expect;
    };
    const Case cases[] = {
        {12000, 8000, {-6000, 4000, 6000, -4000}},
        {10001, 8000, {-5000, 4000, 5000, -4000}},   // odd width: one unit narrower
        {10001, 7999, {-5000, 3999, 5000, -3999}},
        {1, 1, {0, 0, 0, 0}},
        {0, 0, {0, 0, 0, 0}},
        {-4001, 3000, {2000, 1500, -2000, -1500}},   // a mirrored frame rounds toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(RotatedDestination(c.W, c.H)), describe(c.expect)) << c.W << " x " << c.H;
}

TEST(DestinationTest, BrannicCentresInTheAreaHalvingSumsAndDifferences)
{
    struct Case {
        LONG Lx, Ly, W, H;
        RECT expect;
    };
    const Case cases[] = {
        {20000, 10000, 12000, 8000, {4000, 9000, 16000, 1000}},
        {20000, 10000, 10001, 8000, {4999, 9000, 15000, 1000}},     // odd width: exactly W wide
        {20000, 10001, 10001, 7999, {4999, 9000, 15000, 1001}},
        // Larger than the area: centred all the same, sticking out on both sides.
        {10000, 6000, 30000, 20000, {-10000, 13000, 20000, -7000}},
        {10000, 6000, 30001, 20000, {-10000, 13000, 20000, -7000}}, // Lx + W odd: one unit narrower
        // A zero-sized area: centred on its bottom-left corner, the origin.
        {0, 0, 12000, 8000, {-6000, 4000, 6000, -4000}},
        {0, 0, 10001, 8001, {-5000, 4000, 5000, -4000}},
        // Near the limits of a LONG: the sums do not wrap.
        {2000000000, 1000000000, 2000000000, 2000000000, {0, 1500000000, 2000000000, -500000000}},
        {2147483647, 2147483647, 2147483647, 2147483647, {0, 2147483647, 2147483647, 0}},
        {-2147483647 - 1, 0, 2147483647, 2147483647, {-2147483647, 1073741823, 0, -1073741823}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(UprightDestination(c.Lx, c.Ly, c.W, c.H)), describe(c.expect))
            << c.W << " x " << c.H << " in " << c.Lx << " x " << c.Ly;
}

}  // namespace
