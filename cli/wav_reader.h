// The program's own reader of WAV files, all the Windows build has (it has no libsndfile)
// and on Linux the quicker way to the WAV files it reads: RIFF WAVE of integer PCM in 8,
// 16, 24 or 32 bits or IEEE float in 32 or 64, plain or as WAVE_FORMAT_EXTENSIBLE, any
// number of channels, read from a descriptor in blocks of frames. Samples come out as
// libsndfile gives them: integers over 2^(bits-1), 8-bit ones offset by 128 first. On
// Linux a regular file is read through windows of it mapped into memory, which spares the
// kernel's copy; the Windows build reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A window of the file mapped into memory, unmapped with its owner.
struct WavWindow {
  const unsigned char* Start = nullptr;
  std::size_t Bytes = 0;
  std::uint64_t Offset = 0;  // of Start in the file
  WavWindow() = default;
  WavWindow(WavWindow&& other) noexcept;
  WavWindow& operator=(WavWindow&& other) noexcept;
  ~WavWindow();
};

struct WavReader {
  int Fd;
  int RateHz;
  int Channels;
  int SampleBytes;  // of one sample of one channel
  int BitsPerSample;  // as the format chunk gives it
  bool Float;
  std::uint64_t DataLeft;   // bytes of the data chunk not read yet
  bool ToTheEnd;            // a data chunk of size 0 or all ones: a writer to a pipe's
  std::vector<unsigned char> Bytes;  // one block as read
  std::size_t HeldBytes;    // of a frame split between two reads, at HeldAt in Bytes
  std::size_t HeldAt;       // moved to the start of Bytes by the next read
  bool Mapped;              // read through Window, not into Bytes
  std::uint64_t Position;   // in the file of the next sample, when mapped
  WavWindow Window;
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

// Whether ReadWavShorts reads the file: one channel of 16-bit integers, on a little-endian
// host.
bool WavHasShorts(const WavReader& reader);

// Up to `frames` samples of such a file as 16-bit little-endian integers, as they lie in the
// file: `samples` points at them (mapped, or as read) until the next read. Gives how many
// as ReadWavFrames does.
std::int64_t ReadWavShorts(WavReader& reader, std::int32_t frames, const unsigned char*& samples,
                           std::string& problem);
