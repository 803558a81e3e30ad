// The program's own sine: correctly rounded values at the ends of each way of reducing the
// argument, the special values, its symmetry, and (where the mathematics library is glibc,
// whose sine the samples were first made with) its distance from the library's sine.
#include "synthesis/sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "synthesis/fsk_modulator.h"

namespace {

// Each sine is the correctly rounded value, from decimal arithmetic with 900 digits
// (pi from Machin's formula, the Taylor series of sin on the argument reduced by 2 pi).
TEST(Sine, GivesTheCorrectlyRoundedSineAtTheEndsOfEachReduction) {
  const struct {
    const char* Name;
    double X;
    double Sin;
  } rows[] = {
      {"the first phase of the 1300 Hz tone", 0x1.5c81e15d4af9dp-3, 0x1.5ad3e9a500cacp-3},
      {"just below pi/4, the last without reduction", 0x1.921fb54442d17p-1, 0x1.6a09e667f3bccp-1},
      {"just above pi/4, the first with it", 0x1.921fb54442d19p-1, 0x1.6a09e667f3bcdp-1},
      {"pi", 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53},
      {"2 pi, where the modulator wraps its phase", 0x1.921fb54442d18p+2, -0x1.1a62633145c07p-52},
      {"3 pi/2", 0x1.2d97c7f3321d2p+2, -0x1p+0},
      {"355, nearly 113 pi", 0x1.63p+8, -0x1.f9bd0307d1de3p-16},
      {"the last sample of the 2100 Hz tone", 0x1.9c54f6a032458p+15, -0x1.15f47c3c04169p-2},
      {"just below 2^20, the last of the short reduction", 0x1.fffffffffffffp+19,
       0x1.526ccb2de52a8p-2},
      {"2^20, the first of the long reduction", 0x1p+20, 0x1.526ccb2fc8656p-2},
      {"10^22", 0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1},
      {"-10^22", -0x1.0f0cf064dd592p+73, 0x1.b453ab76bf397p-1},
      {"-1", -1.0, -0x1.aed548f090ceep-1},
      // 6381956970095103 * 2^798, of all doubles the nearest to a multiple of pi.
      {"the double nearest a multiple of pi", 0x1.6ac5b262ca1ffp+850, -0x1.14ae72e6ba22fp-60},
      {"the largest double", 0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(Sine(row.X), row.Sin) << std::hexfloat << Sine(row.X) << " for " << row.X;
  }
}

TEST(Sine, KeepsZerosAndTinyArgumentsAndGivesNoNumberForNoNumber) {
  EXPECT_EQ(Sine(0.0), 0.0);
  EXPECT_FALSE(std::signbit(Sine(0.0)));
  EXPECT_TRUE(std::signbit(Sine(-0.0)));
  EXPECT_EQ(Sine(1e-300), 1e-300);
  EXPECT_EQ(Sine(-0x1p-28), -0x1p-28);
  EXPECT_TRUE(std::isnan(Sine(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(Sine(-std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(Sine(std::numeric_limits<double>::quiet_NaN())));
}

// A sign slip in one quarter or in one reduction shows as a broken symmetry.
TEST(Sine, IsOddInEveryQuarterAndEveryReduction) {
  for (double x = 0.01; x < 0x1p24; x = x * 1.37 + 0.3) {
    SCOPED_TRACE(x);
    const double s = Sine(x);
    ASSERT_EQ(Sine(-x), -s);
    ASSERT_LE(std::fabs(s), 1.0);
  }
}

#if defined(__GLIBC__)
// glibc's sine is correctly rounded but for about one argument in a thousand; the program's
// is within one unit in the last place of it everywhere the samples reach.
TEST(Sine, IsWithinOneUnitOfGlibcsOnThePhasesOfTheSignals) {
  const auto withinOneUnit = [](double x) {
    const double want = std::sin(x);
    const double got = Sine(x);
    return got == want || got == std::nextafter(want, 2.0) || got == std::nextafter(want, -2.0);
  };
  for (int i = 1; i <= 100000; ++i) {
    const double phase = TwoPi * i / 100000.0;
    ASSERT_TRUE(withinOneUnit(phase)) << std::hexfloat << phase;
  }
  for (const double hz : {1300.0, 1700.0, 2100.0}) {
    const double step = (hz * TwoPi) / SampleRateHz;
    for (int i = 0; i < SampleBufferCapacity; i += 7) {
      ASSERT_TRUE(withinOneUnit(i * step)) << hz << " Hz, sample " << i;
    }
  }
}
#endif

}  // namespace
