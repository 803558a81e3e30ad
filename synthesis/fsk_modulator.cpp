// The FSK modulator, the one SampleBuffer, and the CALL button's transmit operation.
#include "synthesis/fsk_modulator.h"

#include <cmath>

#include "audio/audio_output.h"
#include "encoding/bit_stream.h"

namespace {
SampleBuffer theSampleBuffer{};
}  // namespace

SampleBuffer& TheSampleBuffer() { return theSampleBuffer; }

ModulatedSamples ModulateFsk(const std::uint8_t* bits, std::int32_t bitCount, double centreHz,
                             double zeroDeviationHz, double oneDeviationHz, double sampleRateHz,
                             double bitRate, double amplitude, std::int16_t* destination) {
  if (amplitude > 1.0) amplitude = 1.0;
  const double peak = FullScale * amplitude;
  // Rounded, not truncated: the double quotient lands just below 40 * bitCount for some
  // counts.
  const auto sampleCount =
      static_cast<std::int32_t>(std::round(sampleRateHz * (static_cast<double>(bitCount) / bitRate)));
  const double step = 1.0 / sampleRateHz;
  if (destination == nullptr) return ModulatedSamples{nullptr, 0};

  double phase = 0.0;
  for (std::int32_t i = 0; i < sampleCount; ++i) {
    // The bit index comes from the double quotient, not from i / 40: at some boundaries
    // the first sample of a bit still takes the preceding bit's value.
    auto k = static_cast<std::int32_t>(std::floor(
        (static_cast<double>(i) / static_cast<double>(sampleCount)) * static_cast<double>(bitCount)));
    if (k >= bitCount) k = bitCount - 1;
    const double deviation = bits[k] != 0 ? oneDeviationHz : zeroDeviationHz;
    phase = ((centreHz + deviation) * TwoPi) * step + phase;
    if (phase > TwoPi) phase = phase - TwoPi;
    double value = std::sin(phase) * peak;
    if (value > 32767.0) {
      value = 32767.0;
    } else if (value < -32768.0) {
      value = -32768.0;
    }
    destination[i] = static_cast<std::int16_t>(value);
  }
  return ModulatedSamples{destination, sampleCount};
}

std::int32_t RenderCurrentBitStream(double amplitude) {
  const BitStream& stream = TheCurrentBitStream();
  // The stream never holds more than its capacity, which modulates to 40960 samples;
  // clamping the count keeps any caller within the SampleBuffer.
  std::int32_t bitCount = stream.Count;
  if (bitCount < 0) bitCount = 0;
  if (bitCount > BitStreamCapacity) bitCount = BitStreamCapacity;
  const ModulatedSamples out = ModulateFsk(stream.Bits, bitCount, CentreHz, ZeroDeviationHz,
                                           OneDeviationHz, SampleRateHz, BitRate, amplitude,
                                           theSampleBuffer.Samples);
  return out.Count > MaxTransmitSamples ? MaxTransmitSamples : out.Count;
}

void TransmitCurrentBitStream(double amplitude) {
  const std::int32_t count = RenderCurrentBitStream(amplitude);
  PlaySamples(theSampleBuffer.Samples, count);
}
