// What a private server's monitor captured of samples that a Windows program played
// through WinMM and Wine's PulseAudio driver, and the wait for all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"

// How a capture holds the samples played: from its first non-zero sample on, sample for
// sample (within `tolerance`), with runs of silence in between allowed. Wine's PulseAudio
// driver pads its stream with silence when the stream runs dry on a busy machine and then
// plays on, so a run is allowed where a sample is missing, never a wrong sample.
struct CaptureMatch {
  std::size_t Matched = 0;  // samples played found, in order
  bool Wrong = false;       // a captured sample differs from the one played
  std::size_t SilentRuns = 0;
  std::size_t SilentSamples = 0;
  std::size_t SilenceAfter = 0;  // zeros after the last sample found, to the recording's end
  std::size_t End = 0;           // where the recording goes on after the last sample found
  std::int16_t Want = 0, Got = 0;  // at the first wrong sample
};

// The samples played are looked for from the recording's first non-zero sample at or
// after `from` (where an earlier sound's match ended).
CaptureMatch MatchCapture(const std::vector<std::int16_t>& want,
                          const std::vector<std::int16_t>& recorded, int tolerance,
                          std::size_t from = 0);

// Waits (at most `timeoutMs`) until the recording holds all of `want`, shows a wrong
// sample, or has half a second of silence after the last sample found. The program ends
// when WinMM reports its buffer done, while the server may still hold the last
// milliseconds, so the wait is here, not in the program.
CaptureMatch WaitForCapture(const MonitorRecording& recording,
                            const std::vector<std::int16_t>& want, int tolerance,
                            int timeoutMs, std::size_t from = 0);

// One line on what was found, for a failure's message.
std::string DescribeCapture(const CaptureMatch& m, std::size_t wanted);
