// The WAV file kovra-dsc-cli writes: PCM signed 16-bit, mono, 48000 Hz, the 44-byte
// header of a RIFF file with one format chunk and one data chunk, then the samples. The
// same bytes on every platform.
#pragma once

#include <cstdint>
#include <vector>

// Appends the whole file for `count` samples (none for a count below 1) to `out`.
void AppendWav(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& out);
