// The resampler between an input's own rate and the receiver's SampleRateHz, any rate
// decode takes: half-band stages by two and one polyphase stage of the program's own
// (input_resampler.cpp), the same on every platform. The receiver's band comes out flat and
// clean; a few taps a sample leave decode's time to the receiver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct InputResampler {
  void* Stages;       // the filters and their histories; nullptr when the rates are equal
  double Ratio;       // output samples per input sample
  double DelayS;      // how much later a sound comes out than it went in, in seconds
  std::vector<float> Out;
};

// Sets `resampler` up for `inputRateHz` into the receiver's rate. Gives false with a
// phrase naming the rate in `problem` when it cannot be made.
bool InitInputResampler(InputResampler& resampler, int inputRateHz, std::string& problem);

// Resamples `count` samples; the result is in resampler.Out (the samples themselves when
// the rates are equal), valid until the next call, which may take its place.
const std::vector<float>& ResampleInput(InputResampler& resampler, const float* samples,
                                        std::int32_t count);

// The same for `count` 16-bit little-endian samples (of full scale 32768), converted as the
// first stage reads them.
const std::vector<float>& ResampleShorts(InputResampler& resampler, const unsigned char* samples,
                                         std::int32_t count);

void FreeInputResampler(InputResampler& resampler);
