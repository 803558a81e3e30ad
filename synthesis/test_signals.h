// The test signals of the main window: a steady tone, and the 1024-bit dot pattern in the
// DSC modulation, rendered into a caller's sample buffer.
#pragma once

#include <cstdint>

#include "encoding/bit_stream.h"
#include "synthesis/fsk_modulator.h"

inline constexpr double ToneDurationS = 4.0;
inline constexpr int DottingBits = 1024;

// Writes durationS * sampleRateHz samples (truncated; at most `capacity`, none for a
// duration that is not positive) of sin(i * 2 pi f / rate) * peak into `destination`
// and returns how many. Any peak is safe: beyond full scale the samples are clamped, and
// a sample that is no number is 0.
std::int32_t GenerateTone(double frequencyHz, double durationS, double sampleRateHz, double peak,
                          std::int16_t* destination, std::int32_t capacity);

// The tone that the main window plays, into `buffer`; returns its sample count. A tone
// longer than the buffer holds is cut to its capacity.
std::int32_t RenderTone(double frequencyHz, double durationS, double amplitude,
                        SampleBuffer& buffer);

// Rewrites `stream` (the current bit stream) with the dot pattern 0, 1, 0, 1, ... (1024
// bits), modulates it into `buffer` and returns the sample count (40960).
std::int32_t RenderDotting(double amplitude, BitStream& stream, SampleBuffer& buffer);
