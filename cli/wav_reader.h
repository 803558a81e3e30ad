// The program's own reader of WAV files, for the Windows build, which has no libsndfile:
// RIFF WAVE of integer PCM in 8, 16, 24 or 32 bits or IEEE float in 32 or 64, plain or as
// WAVE_FORMAT_EXTENSIBLE, any number of channels, read from a descriptor in blocks of
// frames. Samples come out as libsndfile gives them: integers over 2^(bits-1), 8-bit
// ones offset by 128 first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavReader {
  int Fd;
  int RateHz;
  int Channels;
  int SampleBytes;  // of one sample of one channel
  bool Float;
  std::uint64_t DataLeft;   // bytes of the data chunk not read yet
  bool ToTheEnd;            // a data chunk of size 0 or all ones: a writer to a pipe's
  std::vector<unsigned char> Bytes;  // one block as read
  std::size_t HeldBytes;    // of a frame split between two reads, at the start of Bytes
};

// Reads the header from the start of the file open as `fd` (which stays the caller's) up
// to the first sample. Gives false with a phrase in `problem` when it is no RIFF WAVE
// file, has no format or data chunk, or holds samples of a kind not read here.
bool OpenWavReader(int fd, WavReader& reader, std::string& problem);

// Reads up to `frames` frames into `interleaved` (Channels floats a frame). Gives how many;
// 0 at the end of the data chunk or of the file; -1 with a phrase in `problem` when a read
// fails. A last frame cut short by the end is no frame.
std::int64_t ReadWavFrames(WavReader& reader, float* interleaved, std::int32_t frames,
                           std::string& problem);
