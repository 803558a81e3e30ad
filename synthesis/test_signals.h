// The test signals of the main window: a steady tone, and the 1024-bit dot pattern in the
// DSC modulation, generated into the SampleBuffer and handed to the audio output. Callers
// check IsAudioOutputReady() first, since these write the SampleBuffer.
#pragma once

#include <cstdint>

inline constexpr double ToneDurationS = 4.0;
inline constexpr int DottingBits = 1024;

// Writes durationS * sampleRateHz samples (truncated; at most `capacity`, none for a
// duration that is not positive) of sin(i * 2 pi f / rate) * peak into `destination`
// and returns how many.
std::int32_t GenerateTone(double frequencyHz, double durationS, double sampleRateHz, double peak,
                          std::int16_t* destination, std::int32_t capacity);

// The tone that PlayTone hands over, in the SampleBuffer; returns its sample count. A
// tone longer than the SampleBuffer holds is cut to its capacity.
std::int32_t RenderTone(double frequencyHz, double durationS, double amplitude);

// Rewrites the current bit stream with the dot pattern 0, 1, 0, 1, ... (1024 bits),
// modulates it into the SampleBuffer and returns the sample count (40960).
std::int32_t RenderDotting(double amplitude);

// RenderTone, then PlaySamples.
void PlayTone(double frequencyHz, double durationS, double amplitude);

// RenderDotting, then PlaySamples.
void PlayDotting(double amplitude);
