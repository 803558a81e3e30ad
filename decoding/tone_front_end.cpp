// The oscillator tables and the bit correlations read back from the history.
#include "decoding/tone_front_end.h"

#include <cmath>

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double ToneHz[2] = {OneToneHz, ZeroToneHz};

}  // namespace

void InitToneFrontEnd(ToneFrontEnd& fe) {
  for (int t = 0; t < 2; ++t) {
    for (int n = 0; n < OscillatorPeriod; ++n) {
      // Reduced to one period before the sine, so the table is exact to rounding.
      const double turns = std::fmod(ToneHz[t] * n, ReceiverRateHz) / ReceiverRateHz;
      fe.OscRe[t][n] = std::cos(TwoPi * turns);
      fe.OscIm[t][n] = -std::sin(TwoPi * turns);
    }
  }
  fe.BlockerIn = fe.BlockerOut = 0.0;
  for (int t = 0; t < 2; ++t) fe.SumRe[t] = fe.SumIm[t] = 0.0;
  for (double& r : fe.Recent) r = 0.0;
  fe.Count = 0;
  fe.Phase = 0;
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < CorrelatorHistory; ++i) fe.ZRe[t][i] = fe.ZIm[t][i] = 0.0f;
  }
}

BitCorrelation CorrelateBit(const ToneFrontEnd& fe, std::int64_t start) {
  // The window sum ends at start + 39 and is referred to absolute time; turning it by
  // e^{+j w start} refers it to the window's first sample.
  const auto slot = static_cast<std::int32_t>((start + BitSamples - 1) & (CorrelatorHistory - 1));
  auto k = static_cast<std::int32_t>(start % OscillatorPeriod);
  if (k < 0) k += OscillatorPeriod;
  BitCorrelation c{};
  for (int t = 0; t < 2; ++t) {
    const double zr = fe.ZRe[t][slot], zi = fe.ZIm[t][slot];
    const double cr = fe.OscRe[t][k], ci = -fe.OscIm[t][k];
    c.Re[t] = static_cast<float>(zr * cr - zi * ci);
    c.Im[t] = static_cast<float>(zr * ci + zi * cr);
  }
  return c;
}
