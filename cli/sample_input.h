// What decode reads: a sound file through the platform's reader (one of its channels), or
// raw s16le mono from a file or standard input, in blocks resampled to the receiver's
// SampleRateHz. Every problem with the input is one line naming it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/input_resampler.h"
#include "cli/sound_file.h"

struct SampleInput {
  std::string Shown;  // the input as messages name it: the path echoed, or "standard input"
  SoundFile* File;    // nullptr for raw input
  int Fd;             // raw input's descriptor; -1 for a sound file
  bool OwnsFd;
  bool UsageError;  // the request's options do not fit the input (--rate with a sound file)
  const char* Kind;  // of sound file, as its header names it (sound_file_header.h); or nullptr
  std::int64_t FramesRead;
  int RateHz;
  int Channels;
  int Channel;
  std::vector<float> Frames;  // one block at the input's rate, before the resampler
  std::vector<float> Interleaved;  // one block of several channels
  std::vector<unsigned char> Raw;  // one block of raw input
  std::size_t PendingBytes;   // of a raw sample split between two reads
  bool Flushed;               // the resampler has given what it held at the end
  InputResampler Resampler;
};

// Opens what `request` names (InputPath, HasRate, RateHz, ChannelIndex). Gives false with
// a one-line `error` naming the input: it does not exist or cannot be read, is empty, is no
// sound file, is a truncated one, or has a rate or channel count decode does not take; or,
// with UsageError set, it is a sound file that --rate would have read as raw samples.
bool OpenSampleInput(const CliRequest& request, SampleInput& input, std::string& error);

// Reads the next block and gives its samples at SampleRateHz in `out` (cleared first,
// possibly empty while a resampler fills). Gives false at the end of the input, with
// `error` empty, or when reading failed, with a one-line `error`.
bool ReadSampleInput(SampleInput& input, std::vector<float>& out, std::string& error);

// Seconds from the input's first sample to the receiver's sample `index`: the resampler's
// delay taken off.
double InputSeconds(const SampleInput& input, std::int64_t index);

void CloseSampleInput(SampleInput& input);
