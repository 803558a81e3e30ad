// The WAV file kovra-dsc-cli writes: PCM signed 16-bit mono at the program's sample rate,
// the canonical RIFF header (one format chunk, one data chunk), then the samples; the same
// bytes on every platform.
#pragma once

#include <cstdint>
#include <vector>

// Appends the whole file for `count` samples (none for a count below 1) to `out`.
void AppendWav(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& out);
