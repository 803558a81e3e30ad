// Continuous-phase FSK of a band's modem (VhfModem for every call the program sends) into a
// caller's sample buffer, and the rendering of a bit stream as CALL hands it to the sound
// card. All arithmetic is double precision in a fixed order, so the samples are the same on
// every build.
#pragma once

#include <cstdint>

#include "encoding/bit_stream.h"
#include "encoding/modem.h"

// Of full scale: every call and test signal the program plays.
inline constexpr double DefaultAmplitude = 0.7;
inline constexpr double FullScale = 32767.0;
inline constexpr double TwoPi = 6.283185307179586;
// What one buffer may hand to the audio output (one less than the SampleBuffer holds).
inline constexpr std::int32_t MaxTransmitSamples = SampleBufferCapacity - 1;

struct SampleBuffer {
  std::int16_t Samples[SampleBufferCapacity];  // in the ProgramSampleFormat
};

struct ModulatedSamples {
  std::int16_t* Samples;  // the destination, or nullptr when none was given
  std::int32_t Count;     // samples written
};

// Modulates `bitCount` bits (non-zero byte = 1; a negative count is 0) at `amplitude` of
// full scale (above 1.0 counts as 1.0; a sample that is no number is 0) into
// `destination`, which must have room for round(sampleRateHz * bitCount / bitRate)
// samples: VhfModem.SamplesPerBit() per bit at SampleRateHz.
ModulatedSamples ModulateFsk(const std::uint8_t* bits, std::int32_t bitCount, double centreHz,
                             double zeroDeviationHz, double oneDeviationHz, double sampleRateHz,
                             double bitRate, double amplitude, std::int16_t* destination);

// ModulateFsk with `modem`'s values at SampleRateHz.
inline ModulatedSamples ModulateFsk(const std::uint8_t* bits, std::int32_t bitCount,
                                    const Modem& modem, double amplitude,
                                    std::int16_t* destination) {
  return ModulateFsk(bits, bitCount, modem.CentreHz, modem.ZeroDeviationHz, modem.OneDeviationHz,
                     SampleRateHz, modem.BitRate, amplitude, destination);
}

// Modulates `stream` with VhfModem into `buffer` and returns the number of
// samples that CALL hands to the audio output (at most MaxTransmitSamples).
std::int32_t RenderBitStream(const BitStream& stream, double amplitude, SampleBuffer& buffer);
