// The input "resampler" of the Windows build, which has no liquid-dsp: an input at the
// receiver's own rate passes as it is, and any other rate is refused when decode opens it,
// so that no call is ever decoded from samples at a rate the receiver does not expect.
#include "cli/input_resampler.h"

#include "encoding/modem.h"

bool InitInputResampler(InputResampler& r, int inputRateHz, std::string& problem) {
  r = InputResampler{nullptr, 1.0, 0.0, {}};
  if (inputRateHz == ProgramSampleFormat.RateHz) return true;
  problem = std::to_string(inputRateHz) + " samples per second; this build of decode takes " +
            std::to_string(ProgramSampleFormat.RateHz) + " only (it has no resampler)";
  return false;
}

const std::vector<float>& ResampleInput(InputResampler& r, const float* samples,
                                        std::int32_t count) {
  r.Out.assign(samples, samples + count);
  return r.Out;
}

void FreeInputResampler(InputResampler&) {}
