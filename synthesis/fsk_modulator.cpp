// The FSK modulator and the rendering of a bit stream.
#include "synthesis/fsk_modulator.h"

#include <cmath>

#include "synthesis/sine.h"

namespace {

// One sample: advance the phase, wrap it once, scale the sine and store it truncated.
// Without Clamp the caller has made sure that |peak| <= 32767, so no value can leave the
// 16-bit range and the clamps would never act.
template <bool Clamp>
inline void NextSample(double& phase, double phaseStep, double peak, std::int16_t* out) {
  phase = phaseStep + phase;
  if (phase > TwoPi) phase = phase - TwoPi;
  double value = Sine(phase) * peak;
  if constexpr (Clamp) {
    if (value > 32767.0) {
      value = 32767.0;
    } else if (value < -32768.0) {
      value = -32768.0;
    } else if (value != value) {
      value = 0.0;  // an infinite peak times sin 0; converting it would be undefined
    }
  }
  *out = static_cast<std::int16_t>(value);
}

template <bool Clamp>
void ModulateSamples(const std::uint8_t* bits, std::int32_t bitCount, std::int32_t sampleCount,
                     double zeroStep, double oneStep, double peak, std::int16_t* destination) {
  const double samples = static_cast<double>(sampleCount);
  const double bitsAsDouble = static_cast<double>(bitCount);
  // The bit index of sample i comes from the double quotient (i / sampleCount) * bitCount,
  // not from integer division: at some boundaries the first sample of a bit still takes
  // the preceding bit's value.
  const auto bitOf = [&](std::int32_t i) {
    auto k = static_cast<std::int32_t>(
        std::floor((static_cast<double>(i) / samples) * bitsAsDouble));
    return k >= bitCount ? bitCount - 1 : k;
  };
  const auto stepOf = [&](std::int32_t k) { return bits[k] != 0 ? oneStep : zeroStep; };

  double phase = 0.0;
  if (bitCount <= 0 || sampleCount % bitCount != 0) {
    for (std::int32_t i = 0; i < sampleCount; ++i) {
      NextSample<Clamp>(phase, stepOf(bitOf(i)), peak, destination + i);
    }
    return;
  }
  // A whole number of samples per bit: the quotient of a sample inside a bit lies at least
  // one sample's worth away from any integer, far beyond its rounding error, so only the
  // first sample of each bit needs the formula; the others belong to that bit.
  const std::int32_t perBit = sampleCount / bitCount;
  std::int16_t* out = destination;
  for (std::int32_t bit = 0; bit < bitCount; ++bit) {
    NextSample<Clamp>(phase, stepOf(bitOf(bit * perBit)), peak, out++);
    const double phaseStep = stepOf(bit);
    for (std::int32_t j = 1; j < perBit; ++j) NextSample<Clamp>(phase, phaseStep, peak, out++);
  }
}

}  // namespace

ModulatedSamples ModulateFsk(const std::uint8_t* bits, std::int32_t bitCount, double centreHz,
                             double zeroDeviationHz, double oneDeviationHz, double sampleRateHz,
                             double bitRate, double amplitude, std::int16_t* destination) {
  if (bitCount < 0) bitCount = 0;
  if (amplitude > 1.0) amplitude = 1.0;
  const double peak = FullScale * amplitude;
  // Rounded, not truncated: the double quotient lands just below 40 * bitCount for some
  // counts.
  const auto sampleCount =
      static_cast<std::int32_t>(std::round(sampleRateHz * (static_cast<double>(bitCount) / bitRate)));
  const double step = 1.0 / sampleRateHz;
  if (destination == nullptr) return ModulatedSamples{nullptr, 0};

  // Both phase increments, formed exactly as ((centre + deviation) * 2 pi) * step.
  const double zeroStep = ((centreHz + zeroDeviationHz) * TwoPi) * step;
  const double oneStep = ((centreHz + oneDeviationHz) * TwoPi) * step;
  if (peak >= -FullScale && peak <= FullScale) {
    ModulateSamples<false>(bits, bitCount, sampleCount, zeroStep, oneStep, peak, destination);
  } else {
    ModulateSamples<true>(bits, bitCount, sampleCount, zeroStep, oneStep, peak, destination);
  }
  return ModulatedSamples{destination, sampleCount};
}

std::int32_t RenderBitStream(const BitStream& stream, double amplitude, SampleBuffer& buffer) {
  // The stream never holds more than its capacity, which modulates to 40960 samples;
  // clamping the count keeps any caller within the SampleBuffer.
  std::int32_t bitCount = stream.Count;
  if (bitCount < 0) bitCount = 0;
  if (bitCount > BitStreamCapacity) bitCount = BitStreamCapacity;
  const ModulatedSamples out =
      ModulateFsk(stream.Bits, bitCount, VhfModem, amplitude, buffer.Samples);
  return out.Count > MaxTransmitSamples ? MaxTransmitSamples : out.Count;
}
