// liquid-dsp behind the input resampler. The stop band is set where the alias of anything
// outside the receiver's band stays far below a 16-bit input's own noise.
#include "cli/input_resampler.h"

#include <liquid/liquid.h>

#include "encoding/modem.h"

namespace {

constexpr float StopBandDb = 80.0f;

}  // namespace

bool InitInputResampler(InputResampler& r, int inputRateHz, std::string& problem) {
  r = InputResampler{nullptr, 1.0, 0.0, {}};
  if (inputRateHz == ProgramSampleFormat.RateHz) return true;
  r.Ratio = SampleRateHz / inputRateHz;
  msresamp_rrrf q = msresamp_rrrf_create(static_cast<float>(r.Ratio), StopBandDb);
  if (q == nullptr) {
    problem = "cannot resample " + std::to_string(inputRateHz) + " samples per second";
    return false;
  }
  r.Stages = q;
  // liquid-dsp's header speaks of output samples; an impulse through it shows input samples.
  r.DelayS = static_cast<double>(msresamp_rrrf_get_delay(q)) / inputRateHz;
  return true;
}

const std::vector<float>& ResampleInput(InputResampler& r, const float* samples,
                                        std::int32_t count) {
  if (r.Stages == nullptr) {
    r.Out.assign(samples, samples + count);
    return r.Out;
  }
  // liquid-dsp asks for room for 1 + 2 r n samples.
  r.Out.resize(static_cast<std::size_t>(2.0 * r.Ratio * count + 2.0));
  unsigned written = 0;
  msresamp_rrrf_execute(static_cast<msresamp_rrrf>(r.Stages), const_cast<float*>(samples),
                        static_cast<unsigned>(count), r.Out.data(), &written);
  r.Out.resize(written);
  return r.Out;
}

void FreeInputResampler(InputResampler& r) {
  if (r.Stages != nullptr) msresamp_rrrf_destroy(static_cast<msresamp_rrrf>(r.Stages));
  r.Stages = nullptr;
}
