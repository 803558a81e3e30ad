// A prepared call survives modulation: a small tone detector recovers its bit stream from
// the samples that CALL hands to the audio output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"

namespace {

constexpr auto BitSamples = static_cast<int>(VhfModem.SamplesPerBit());

// Magnitude of the frequency `hz` over one bit's samples (a single-bin DFT).
double Magnitude(const std::int16_t* s, double hz) {
  double re = 0.0, im = 0.0;
  for (int n = 0; n < BitSamples; ++n) {
    const double w = TwoPi * hz * n / SampleRateHz;
    re += s[n] * std::cos(w);
    im -= s[n] * std::sin(w);
  }
  return std::hypot(re, im);
}

// Over 40 samples a tone of amplitude A gives about A/2 * 40 in its own bin. In the other
// bin, 800 Hz away, it leaks A/2 * |sin(40 d/2) / sin(d/2)| with d = 2 pi 800 / 48000,
// about A/2 * 16.5, plus at most A/2 * 2.3 from the image at the sum frequency. The worst
// ratio is thus (40 - 2.3) / (16.5 + 2.3), about 2.0; a bit is accepted when its tone wins
// by 1.5, half-way between that and no margin, so one stray sample at a bit boundary
// cannot flip a decision but a wrong tone would.
constexpr double RequiredMargin = 1.5;

TEST(RoundTrip, EveryCallTypeDecodesToItsBitStream) {
  MessageDetails d{};
  ResetMessageDetails(d);
  CopyField(d.Channel, "16");
  CopyField(d.TxChannel, "1078");
  const auto buffer = std::make_unique<SampleBuffer>();
  for (int type = 1; type <= CallTypeCount; ++type) {
    SCOPED_TRACE(type);
    const PreparedCall call = PrepareCall(static_cast<CallType>(type), d, UtcTime{12, 34, 0});
    ASSERT_EQ(call.Refusal, nullptr) << call.Refusal;
    const BitStream& stream = call.Bits;
    ASSERT_EQ(RenderBitStream(stream, DefaultAmplitude, *buffer), stream.Count * BitSamples);
    for (int bit = 0; bit < stream.Count; ++bit) {
      const double mark = Magnitude(buffer->Samples + BitSamples * bit, VhfModem.OneToneHz());
      const double space = Magnitude(buffer->Samples + BitSamples * bit, VhfModem.ZeroToneHz());
      const bool one = mark > space;
      ASSERT_GE(one ? mark / space : space / mark, RequiredMargin) << "bit " << bit;
      ASSERT_EQ(one, stream.Bits[bit] == 1) << "bit " << bit;
    }
  }
}

}  // namespace
