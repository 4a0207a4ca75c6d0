// The fuse's own binary64 arithmetic: one correct rounding per operation on any
// target. The expected values were worked out with exact rational arithmetic;
// each operation's cases include one where rounding first to the x87 unit's
// 64-bit significand and then to 53 bits gives the neighbour instead, so the
// 32-bit x86 build shows that no excess precision reaches a result.

#include "fuse/binary64.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fuse::binary64 {
namespace {

struct BinaryCase {
    double a, b, expected;
};

TEST(Binary64, BasicOperationsRoundOnceToNearest) {
    const BinaryCase sums[] = {
        {0x1p+0, 0x1.0000000000001p-53, 0x1.0000000000001p+0},  // just above a tie: up; twice rounded: 1
        {0x1p+0, 0x1p-53, 0x1p+0},                              // a tie: to even
        {0x1.0000000000001p+0, 0x1p-53, 0x1.0000000000002p+0},  // a tie: to even, up
        {0x1p+0, 0x1p-200, 0x1p+0},                             // far below the last place
        {0.1, 0.2, 0.30000000000000004},
        {0.0, 0.5, 0.5},
    };
    for (const BinaryCase& c : sums) {
        EXPECT_EQ(Add(c.a, c.b), c.expected) << c.a << " + " << c.b;
        EXPECT_EQ(Add(c.b, c.a), c.expected) << c.b << " + " << c.a;
    }

    const BinaryCase differences[] = {
        {0x1p+0, 0x1p-200, 0x1p+0},                // far below: rounds back up across the binade
        {0x1p+0, 0x1p-54, 0x1p+0},                 // a tie below 1: to even
        {0.3, 0.1, 0.19999999999999998},
        {0.01, 0.005, 0.005},
        {0.5, 0.5, 0.0},
    };
    for (const BinaryCase& c : differences) EXPECT_EQ(Subtract(c.a, c.b), c.expected) << c.a << " - " << c.b;

    const BinaryCase products[] = {
        {0x1.6c1ee36cdd46cp+0, 0x1.52b457e813ee7p+0, 0x1.e1c14b063c549p+0},  // twice rounded: ...548
        {0.034, 1.0, 0.034},
        {0.1, 3.0, 0.30000000000000004},
        {2.5, 1000.0, 2500.0},
        {0.0, 7.0, 0.0},
    };
    for (const BinaryCase& c : products) {
        EXPECT_EQ(Multiply(c.a, c.b), c.expected) << c.a << " * " << c.b;
        EXPECT_EQ(Multiply(c.b, c.a), c.expected) << c.b << " * " << c.a;
    }

    const BinaryCase quotients[] = {
        {0x1.78691a7e32181p+0, 0x1.3beb9e8a674f2p+0, 0x1.31045d2098fddp+0},  // twice rounded: ...fdc
        {1.0, 3.0, 0x1.5555555555555p-2},
        {2.0, 3.0, 0.6666666666666666},
        {2499.0, 1000.0, 2.499},
        {0.0, 3.0, 0.0},
    };
    for (const BinaryCase& c : quotients) EXPECT_EQ(Divide(c.a, c.b), c.expected) << c.a << " / " << c.b;

    const BinaryCase roots[] = {
        {0x1.0427e9b77d9c7p+0, 0, 0x1.0211d09bd7c69p+0},  // twice rounded: ...c68
        {2.0, 0, 0x1.6a09e667f3bcdp+0},
        {0.25, 0, 0.5},
        {0x1p-1021, 0, 0x1.6a09e667f3bcdp-511},  // odd exponent
        {0.0, 0, 0.0},
    };
    for (const BinaryCase& c : roots) EXPECT_EQ(SquareRoot(c.a), c.expected) << "sqrt " << c.a;
}

TEST(Binary64, CubeIsTheExactCubeRoundedOnce) {
    const BinaryCase cubes[] = {
        // Two multiplications round twice and give ...73f.
        {0x1.ee0df8091893ap+0, 0, 0x1.cc0752263973ep+2},
        {0.2, 0, 0.008000000000000002},
        {5.0, 0, 125.0},
        {0.0, 0, 0.0},
    };
    for (const BinaryCase& c : cubes) EXPECT_EQ(Cube(c.a), c.expected) << c.a << "^3";
}

TEST(Binary64, PowerTwoThirdsIsCorrectlyRounded) {
    // q^(2.0 / 3.0) rounded to nearest from a 120-digit evaluation; the
    // exponent lies 1/(3 * 2^53) below two thirds, which moves 8^e below 4.
    const BinaryCase powers[] = {
        {1.0, 0, 1.0},
        {0.125, 0, 0.25},
        {8.0, 0, 0x1.fffffffffffffp+1},
        {2.0, 0, 0x1.965fea53d6e3cp+0},
        {0.5, 0, 0x1.428a2f98d728bp-1},
        {0.0625, 0, 0x1.428a2f98d728bp-3},
        {3.0, 0, 0x1.0a402fcc79298p+1},
        {0.7, 0, 0x1.93a5b18b2c259p-1},
        {0x1.0429a0429a042p+2, 0, 0x1.4606d8eecdf9ap+1},  // 100 A of iron
        {0x1.03759f2298375p-3, 0, 0x1.024d17b315fe2p-2},  // 7,5 A of aluminium
        {0x1.3a5949591306ap+0, 0, 0x1.258dcb9d33fb3p+0},
        {0x1.5f394048babf8p+1, 0, 0x1.f5c0856374b61p+0},
        {0x1.e19b709c4920dp+0, 0, 0x1.86211d4e7a00ep+0},
        {0x1.850b324ff1ee2p+1, 0, 0x1.0c93bb43ae8b0p+1},
        {0x1.92db3c06cdb12p+1, 0, 0x1.12e5a84c7f22dp+1},
        {0x1.7f5a49594ecfcp-2, 0, 0x1.09f390cd8c5a9p-1},
        // The ends of the range: ln q near -690 and +690.
        {0x1.56e1fc2f8f359p-997, 0, 0x1.87e92154ef85cp-665},
        {0x1.7e43c8800759cp+996, 0, 0x1.4e718d7d761c4p+664},
        {0x1p-1000, 0, 0x1.428a2f98d731cp-667},
    };
    for (const BinaryCase& c : powers) EXPECT_EQ(PowerTwoThirds(c.a), c.expected) << c.a << "^(2/3)";
}

TEST(Binary64, OutsideTheDomainGivesNotANumber) {
    EXPECT_TRUE(std::isnan(Subtract(0.1, 0.2)));
    EXPECT_TRUE(std::isnan(Divide(1.0, 0.0)));
    EXPECT_TRUE(std::isnan(Add(-1.0, 1.0)));
    EXPECT_TRUE(std::isnan(Multiply(0x1p+1000, 0x1p+1000)));
    EXPECT_TRUE(std::isnan(PowerTwoThirds(0.0)));
    EXPECT_TRUE(std::isnan(SquareRoot(-4.0)));
}

}  // namespace
}  // namespace fuse::binary64
