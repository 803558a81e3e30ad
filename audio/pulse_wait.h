// What the libpulse output and input share: the program's sample format as a stream's, a
// bounded wait on a threaded main loop, a bounded wait for one operation, and a name copied
// into a fixed field. A stopped server never answers, so no wait here lasts longer than it
// is told.
#pragma once

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/thread-mainloop.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoding/modem.h"

static_assert(ProgramSampleFormat.BitsPerSample == 16, "the streams are PA_SAMPLE_S16LE");
// The stream format of both directions: the ProgramSampleFormat.
inline constexpr pa_sample_spec ProgramSampleSpec{
    PA_SAMPLE_S16LE, static_cast<std::uint32_t>(ProgramSampleFormat.RateHz),
    static_cast<std::uint8_t>(ProgramSampleFormat.Channels)};

namespace pulse_wait {

struct Deadline {
  pa_threaded_mainloop* Loop;
  bool Passed;
};

// Main loop's thread: the deadline has come; wakes the waiter.
inline void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto& deadline = *static_cast<Deadline*>(userdata);
  deadline.Passed = true;
  pa_threaded_mainloop_signal(deadline.Loop, 0);
}

}  // namespace pulse_wait

// Waits, with the loop's lock held, until `finished()` holds or `timeoutUs` has passed,
// and gives whether it holds. The callbacks that change what `finished` reads signal the
// loop.
template <typename Finished>
bool WaitForPulse(pa_threaded_mainloop* loop, pa_context* context, pa_usec_t timeoutUs,
                  Finished finished) {
  pulse_wait::Deadline deadline{loop, false};
  pa_time_event* timer = pa_context_rttime_new(context, pa_rtclock_now() + timeoutUs,
                                               pulse_wait::OnDeadline, &deadline);
  if (timer == nullptr) return finished();
  while (!finished() && !deadline.Passed) pa_threaded_mainloop_wait(loop);
  pa_threaded_mainloop_get_api(loop)->time_free(timer);
  return finished();
}

// Waits, lock held, at most `timeoutUs` for `operation` (or until `broken` is set), and
// cancels it when it has not finished. Gives whether it finished; releases the operation.
// `timedOut`, when given, tells whether the time ran out with the server still silent.
inline bool WaitForPulseOperation(pa_threaded_mainloop* loop, pa_context* context,
                                  pa_operation* operation, pa_usec_t timeoutUs,
                                  const bool& broken, bool* timedOut = nullptr) {
  if (timedOut != nullptr) *timedOut = false;
  if (operation == nullptr) return false;
  const bool done = WaitForPulse(loop, context, timeoutUs, [&] {
    return broken || pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
  });
  if (timedOut != nullptr) *timedOut = !done;
  const bool finished = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  if (!finished) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return finished;
}

// `from` into `to`, cut short at a character's start where it does not fit.
template <std::size_t N>
void CopyCut(char (&to)[N], const char* from) {
  std::size_t length = from != nullptr ? std::strlen(from) : 0;
  if (length >= N) {
    length = N - 1;
    while (length > 0 && (static_cast<unsigned char>(from[length]) & 0xC0) == 0x80) --length;
  }
  if (length > 0) std::memcpy(to, from, length);
  to[length] = '\0';
}
