// Continuous-phase FSK at 1200 bit/s (1 bit 1300 Hz, 0 bit 2100 Hz) into a caller's sample
// buffer, and the rendering of a bit stream as CALL hands it to the sound card. All
// arithmetic is double precision in a fixed order, so the samples are the same on every
// build.
#pragma once

#include <cstdint>

#include "encoding/bit_stream.h"

inline constexpr int SampleBufferCapacity = 192000;  // 4.0 s
inline constexpr double SampleRateHz = 48000.0;
inline constexpr double CentreHz = 1700.0;
inline constexpr double ZeroDeviationHz = 400.0;
inline constexpr double OneDeviationHz = -400.0;
inline constexpr double BitRate = 1200.0;  // bit/s
inline constexpr double DefaultAmplitude = 0.7;
inline constexpr double FullScale = 32767.0;
inline constexpr double TwoPi = 6.283185307179586;
// What one buffer may hand to the audio output (one less than the SampleBuffer holds).
inline constexpr std::int32_t MaxTransmitSamples = 191999;

struct SampleBuffer {
  std::int16_t Samples[SampleBufferCapacity];  // mono, 48000 per second
};

struct ModulatedSamples {
  std::int16_t* Samples;  // the destination, or nullptr when none was given
  std::int32_t Count;     // samples written
};

// Modulates `bitCount` bits (non-zero byte = 1; a negative count is 0) at `amplitude` of
// full scale (above 1.0 counts as 1.0; a sample that is no number is 0) into
// `destination`, which must have room for round(sampleRateHz * bitCount / bitRate)
// samples: 40 per bit with the program's values.
ModulatedSamples ModulateFsk(const std::uint8_t* bits, std::int32_t bitCount, double centreHz,
                             double zeroDeviationHz, double oneDeviationHz, double sampleRateHz,
                             double bitRate, double amplitude, std::int16_t* destination);

// Modulates `stream` with the program's values into `buffer` and returns the number of
// samples that CALL hands to the audio output (at most MaxTransmitSamples).
std::int32_t RenderBitStream(const BitStream& stream, double amplitude, SampleBuffer& buffer);
