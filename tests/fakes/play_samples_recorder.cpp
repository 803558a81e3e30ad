// The recording PlaySamples of the synthesis tests.
#include "tests/fakes/play_samples_recorder.h"

#include "audio/audio_output.h"

namespace {
std::vector<PlaySamplesRecord> plays;
}  // namespace

const std::vector<PlaySamplesRecord>& RecordedPlays() { return plays; }

void ResetRecordedPlays() { plays.clear(); }

void PlaySamples(const std::int16_t* samples, std::int32_t count) {
  // Samples keeps the caller's pointer, which may dangle after the call; Copy owns its values. A
  // null pointer or non-positive count is still recorded, with Copy empty.
  PlaySamplesRecord record{samples, count, {}};
  if (samples != nullptr && count > 0) record.Copy.assign(samples, samples + count);
  plays.push_back(std::move(record));
}
