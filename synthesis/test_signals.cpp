// The steady test tones and the dot pattern, both into a caller's sample buffer.
#include "synthesis/test_signals.h"

#include <cmath>

#include "synthesis/sine.h"

std::int32_t GenerateTone(double frequencyHz, double durationS, double sampleRateHz, double peak,
                          std::int16_t* destination, std::int32_t capacity) {
  // Compared as doubles first, so that no duration converts out of range.
  const double wanted = durationS * sampleRateHz;
  if (capacity < 0) capacity = 0;
  std::int32_t count = 0;
  if (wanted >= static_cast<double>(capacity)) {
    count = capacity;
  } else if (wanted > 0.0) {
    count = static_cast<std::int32_t>(wanted);
  }
  const double step = (frequencyHz * TwoPi) / sampleRateHz;
  for (std::int32_t i = 0; i < count; ++i) {
    // The phase comes afresh from the index, never accumulated.
    double value = Sine(static_cast<double>(i) * step) * peak;
    if (value > 32767.0) {
      value = 32767.0;
    } else if (value < -32768.0) {
      value = -32768.0;
    } else if (value != value) {
      value = 0.0;  // an infinite peak times sin 0; converting it would be undefined
    }
    destination[i] = static_cast<std::int16_t>(value);
  }
  return count;
}

std::int32_t RenderTone(double frequencyHz, double durationS, double amplitude,
                        SampleBuffer& buffer) {
  // Two more than the tone's own count, so the capacity never limits a tone that fits;
  // a longer tone stops at the end of the SampleBuffer.
  const double own = durationS * SampleRateHz;
  std::int32_t capacity = SampleBufferCapacity;
  if (own < static_cast<double>(SampleBufferCapacity)) {
    capacity = (own > 0.0 ? static_cast<std::int32_t>(own) : 0) + 2;
    if (capacity > SampleBufferCapacity) capacity = SampleBufferCapacity;
  }
  const double peak = FullScale * amplitude;
  return GenerateTone(frequencyHz, durationS, SampleRateHz, peak, buffer.Samples, capacity);
}

std::int32_t RenderDotting(double amplitude, BitStream& stream, SampleBuffer& buffer) {
  for (int j = 0; j < DottingBits; ++j) stream.Bits[j] = static_cast<std::uint8_t>(j % 2);
  stream.Count = DottingBits;
  const ModulatedSamples out =
      ModulateFsk(stream.Bits, DottingBits, VhfModem, amplitude, buffer.Samples);
  return out.Count > MaxTransmitSamples ? MaxTransmitSamples : out.Count;
}
