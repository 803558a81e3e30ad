// The values that the program's description fixes, pinned here once: every other test reads
// them from VhfModem and ProgramSampleFormat.
#include "encoding/modem.h"

#include <gtest/gtest.h>

namespace {

TEST(Modem, VhfIs1200BitsPerSecondWithAOneAt1300HzAndAZeroAt2100Hz) {
  EXPECT_EQ(VhfModem.BitRate, 1200.0);
  EXPECT_EQ(VhfModem.OneToneHz(), 1300.0);
  EXPECT_EQ(VhfModem.ZeroToneHz(), 2100.0);
  // The modulator's parameters as the description gives them: 1700 Hz shifted by 400 Hz.
  EXPECT_EQ(VhfModem.CentreHz, 1700.0);
  EXPECT_EQ(VhfModem.ZeroDeviationHz, 400.0);
  EXPECT_EQ(VhfModem.OneDeviationHz, -400.0);
  EXPECT_EQ(VhfModem.DotPatternBits, 20);
  EXPECT_EQ(VhfModem.SamplesPerBit(), 40.0);
}

TEST(Modem, SamplesAre48000PerSecondMonoSigned16BitInAFourSecondBuffer) {
  EXPECT_EQ(ProgramSampleFormat.RateHz, 48000);
  EXPECT_EQ(ProgramSampleFormat.Channels, 1);
  EXPECT_EQ(ProgramSampleFormat.BitsPerSample, 16);
  EXPECT_EQ(SampleRateHz, 48000.0);
  EXPECT_EQ(SampleBufferCapacity, 192000);
}

}  // namespace
