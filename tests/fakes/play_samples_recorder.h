// Stands in for the audio output in the synthesis tests: PlaySamples records what it was
// handed instead of playing it.
#pragma once

#include <cstdint>
#include <vector>

struct PlaySamplesRecord {
  const std::int16_t* Samples;
  std::int32_t Count;
  std::vector<std::int16_t> Copy;  // the samples as they were when handed over
};

// Every PlaySamples since the last reset, in order.
const std::vector<PlaySamplesRecord>& RecordedPlays();
void ResetRecordedPlays();
