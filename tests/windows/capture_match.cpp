// Matching a capture against the samples played, and waiting for it.
#include "tests/windows/capture_match.h"

#include <chrono>
#include <cstdlib>
#include <thread>

// Walks the recording and the played samples side by side, stepping over zeros where another
// sample was due and stopping at the first other mismatch. WaitForCapture repeats that walk on a
// fresh read until the result settles or time runs out. One match's End serves as the next
// search's from.
CaptureMatch MatchCapture(const std::vector<std::int16_t>& want,
                          const std::vector<std::int16_t>& recorded, int tolerance,
                          std::size_t from) {
  CaptureMatch m;
  std::size_t j = from;
  while (j < recorded.size() && recorded[j] == 0) ++j;
  m.End = j;
  if (j >= recorded.size()) return m;
  while (m.Matched < want.size() && j < recorded.size()) {
    const int w = want[m.Matched], g = recorded[j];
    // Tested before the check for zero, so a zero that was really played counts as matched, not as
    // padding.
    if (std::abs(g - w) <= tolerance) {
      ++m.Matched;
      m.End = ++j;
      continue;
    }
    if (g != 0) {
      m.Wrong = true;
      m.Want = want[m.Matched];
      m.Got = recorded[j];
      return m;
    }
    // The played sample is not silent, so the whole run of zeros is padding.
    std::size_t run = 0;
    while (j + run < recorded.size() && recorded[j + run] == 0) ++run;
    // Zeros up to the end may still grow, so End and the run counts stay as they are: against 5 7,
    // 5 0 0 7 gives one run of two, 5 0 0 gives SilenceAfter 2.
    if (j + run == recorded.size()) {
      m.SilenceAfter = run;
      break;
    }
    ++m.SilentRuns;
    m.SilentSamples += run;
    j += run;
  }
  return m;
}

CaptureMatch WaitForCapture(const MonitorRecording& recording,
                            const std::vector<std::int16_t>& want, int tolerance,
                            int timeoutMs, std::size_t from) {
  constexpr std::size_t NothingMoreComing = 24000;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const CaptureMatch m = MatchCapture(want, ReadRecording(recording), tolerance, from);
    // SilenceAfter stays 0 until a sample has matched, so leading silence alone lasts to the
    // timeout.
    if (m.Matched == want.size() || m.Wrong || m.SilenceAfter >= NothingMoreComing ||
        std::chrono::steady_clock::now() >= until) {
      return m;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string DescribeCapture(const CaptureMatch& m, std::size_t wanted) {
  std::string line = std::to_string(m.Matched) + " of " + std::to_string(wanted) +
                     " samples found; " + std::to_string(m.SilentRuns) +
                     " runs of silence in between, " + std::to_string(m.SilentSamples) + " samples";
  if (m.Wrong) line += ", then want " + std::to_string(m.Want) + " got " + std::to_string(m.Got);
  return line;
}
