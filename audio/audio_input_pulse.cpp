// The sound input on libpulse: a record stream on a threaded main loop whose read callback
// only wakes the reader; the reader takes the fragments under the loop's lock, keeps what
// does not fit the caller's block for the next read, and never waits longer than asked.
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstring>
#include <vector>

#include "audio/audio_input.h"
#include "audio/pulse_devices.h"
#include "audio/pulse_wait.h"

namespace {

// As the output's: far above a live server's answer, short against a stopped one's silence.
constexpr pa_usec_t OpenTimeoutUs = 1'500'000;
constexpr pa_usec_t RequestTimeoutUs = 1'000'000;
// A live stream delivers a fragment every 10 ms, a monitor of a sink that renders ahead in
// bursts at least every second; a stopped server keeps the connection and sends nothing.
// After this long without samples the stream counts as lost, as WinMM's input does.
constexpr pa_usec_t StallTimeoutUs = 3'000'000;
// The server hands samples over in fragments of this length, so that a call's end reaches
// the receiver within a few of them.
constexpr std::uint32_t FragmentBytes = ProgramSampleFormat.RateHz / 100 *
                                        ProgramSampleFormat.Channels *
                                        ProgramSampleFormat.BitsPerSample / 8;
constexpr const char* ProgramName = "KOVRA DSC Modulation Generator";
constexpr const char* StreamRole = "test";

struct Connection {
  pa_threaded_mainloop* Loop = nullptr;
  pa_context* Context = nullptr;
  pa_stream* Stream = nullptr;
  // Guarded by the loop's lock.
  bool Broken = false;
  std::vector<std::int16_t> Kept;  // recorded, not yet read
  std::size_t KeptFrom = 0;
  pa_usec_t LastDeliveredUs = 0;   // when the stream became ready or last delivered
  pa_usec_t ReadyUs = 0;           // when the stream became ready
  // When the server first had samples for the stream, and how many bytes; 0 before.
  pa_usec_t FirstReadableUs = 0;
  std::size_t FirstReadableBytes = 0;
  bool Started = false;          // the first samples are in Kept
  std::size_t SilenceGiven = 0;  // samples of the time before them kept as silence or left out
};

// The one stream; the caller's thread.
Connection input;
bool inputOpen = false;

void OnContextState(pa_context* context, void* userdata) {
  auto& c = *static_cast<Connection*>(userdata);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) c.Broken = true;
  pa_threaded_mainloop_signal(c.Loop, 0);
}

void OnStreamState(pa_stream* stream, void* userdata) {
  auto& c = *static_cast<Connection*>(userdata);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) c.Broken = true;
  pa_threaded_mainloop_signal(c.Loop, 0);
}

// Main loop's thread: notes when the first samples came, and wakes the reader.
void OnReadable(pa_stream*, size_t bytes, void* userdata) {
  auto& c = *static_cast<Connection*>(userdata);
  if (c.FirstReadableUs == 0) {
    c.FirstReadableUs = pa_rtclock_now();
    c.FirstReadableBytes = bytes;
  }
  pa_threaded_mainloop_signal(c.Loop, 0);
}

// Waits, lock held, until `finished()` or `timeoutUs` has passed; gives `finished()`.
template <typename Finished>
bool WaitFor(Connection& c, pa_usec_t timeoutUs, Finished finished) {
  return WaitForPulse(c.Loop, c.Context, timeoutUs, finished);
}

// Lock not held; no callback comes afterwards.
void TearDown(Connection& c) {
  if (c.Loop == nullptr) return;
  pa_threaded_mainloop_lock(c.Loop);
  if (c.Stream != nullptr) {
    pa_stream_set_state_callback(c.Stream, nullptr, nullptr);
    pa_stream_set_read_callback(c.Stream, nullptr, nullptr);
    pa_stream_disconnect(c.Stream);
  }
  if (c.Context != nullptr) {
    pa_context_set_state_callback(c.Context, nullptr, nullptr);
    pa_context_disconnect(c.Context);
  }
  pa_threaded_mainloop_unlock(c.Loop);
  pa_threaded_mainloop_stop(c.Loop);
  if (c.Stream != nullptr) pa_stream_unref(c.Stream);
  if (c.Context != nullptr) pa_context_unref(c.Context);
  pa_threaded_mainloop_free(c.Loop);
  c = Connection{};
}

// Connects `c` and waits, bounded, until the context is ready. False with nothing left to
// take down when it cannot.
bool Connect(Connection& c) {
  c.Loop = pa_threaded_mainloop_new();
  if (c.Loop == nullptr) return false;
  c.Context = pa_context_new(pa_threaded_mainloop_get_api(c.Loop), ProgramName);
  if (c.Context == nullptr) {
    TearDown(c);
    return false;
  }
  pa_context_set_state_callback(c.Context, OnContextState, &c);
  // No autospawn: a missing server is an error here, not a reason to start one.
  if (pa_context_connect(c.Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(c.Loop) < 0) {
    TearDown(c);
    return false;
  }
  pa_threaded_mainloop_lock(c.Loop);
  const bool ready = WaitFor(c, OpenTimeoutUs, [&] {
    return pa_context_get_state(c.Context) == PA_CONTEXT_READY || c.Broken;
  }) && !c.Broken;
  pa_threaded_mainloop_unlock(c.Loop);
  if (!ready) TearDown(c);
  return ready;
}

// The samples in `us` of the stream's time.
std::size_t SamplesIn(pa_usec_t us) {
  return static_cast<std::size_t>(us * ProgramSampleFormat.RateHz * ProgramSampleFormat.Channels /
                                  1'000'000);
}

// The time before the stream's first samples comes as silence. A monitor gives a stream
// only what its sink renders after the stream began, so on a sink that had rendered far
// ahead (a stock null sink with nothing asking for less renders 2 s ahead) the first
// samples come that much later; without the silence a call heard then would begin the
// input, as if it had been playing since the open, and the input's samples would lag the
// time. While none have come the silence is kept as time passes, less what a live
// stream's first samples take (FirstSamplesUs), and only until the stream would count as
// stalled; when they come, the rest of the time they took, less what they cover. At most
// MostSilenceAtOnceUs is kept at a time: more would hold back the samples behind it (a
// station that mutes its receiver while it sends would then hear the end of its own call
// after it has stopped muting), so time the reader spent elsewhere is left out.
constexpr pa_usec_t FirstSamplesUs = 20'000;
constexpr pa_usec_t MostSilenceAtOnceUs = 50'000;

// The silence from what was kept so far up to `due` samples since the stream became ready.
// Lock held.
void KeepSilenceUpTo(Connection& c, std::size_t due) {
  if (due <= c.SilenceGiven) return;
  const std::size_t most = SamplesIn(MostSilenceAtOnceUs);
  c.Kept.resize(c.Kept.size() + (due - c.SilenceGiven < most ? due - c.SilenceGiven : most));
  c.SilenceGiven = due;
}

// Before the first samples: the silence due so far. Lock held.
void KeepSilenceSoFar(Connection& c) {
  const pa_usec_t since = pa_rtclock_now() - c.ReadyUs;
  if (since > FirstSamplesUs && since < StallTimeoutUs) {
    KeepSilenceUpTo(c, SamplesIn(since - FirstSamplesUs));
  }
}

// At the first samples: the rest of the silence before them. Lock held.
void KeepSilenceBeforeFirst(Connection& c) {
  const pa_usec_t first = c.FirstReadableUs != 0 ? c.FirstReadableUs : pa_rtclock_now();
  const std::size_t missed = SamplesIn(first > c.ReadyUs ? first - c.ReadyUs : 0);
  const std::size_t covered = c.FirstReadableBytes / 2;
  if (missed > covered) KeepSilenceUpTo(c, missed - covered);
  c.Started = true;
}

// Moves the fragments the server has delivered into c.Kept, after the silence before the
// first of them. Lock held.
void TakeFragments(Connection& c) {
  for (;;) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(c.Stream, &data, &bytes) < 0 || bytes == 0) return;
    c.LastDeliveredUs = pa_rtclock_now();
    if (!c.Started) KeepSilenceBeforeFirst(c);
    const std::size_t count = bytes / 2;
    if (count == 0) {  // no whole sample: nothing to keep, and no storage to hand memcpy
      pa_stream_drop(c.Stream);
      continue;
    }
    const std::size_t at = c.Kept.size();
    c.Kept.resize(at + count);
    // A hole in the stream (no data, a length) is silence.
    if (data != nullptr) {
      std::memcpy(c.Kept.data() + at, data, count * 2);
    } else {
      std::memset(c.Kept.data() + at, 0, count * 2);
    }
    pa_stream_drop(c.Stream);
  }
}

}  // namespace

int OpenAudioInput(const char* source) {
  if (inputOpen) return AudioInputError;
  Connection& c = input;
  c = Connection{};
  if (!Connect(c)) return AudioInputError;

  const bool named = source != nullptr && source[0] != '\0';
  pa_threaded_mainloop_lock(c.Loop);
  const pa_sample_spec format = ProgramSampleSpec;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, StreamRole);
  c.Stream = pa_stream_new_with_proplist(c.Context, ProgramName, &format, nullptr, properties);
  pa_proplist_free(properties);
  bool ready = c.Stream != nullptr;
  bool noSuchSource = false;
  if (ready) {
    pa_stream_set_state_callback(c.Stream, OnStreamState, &c);
    pa_stream_set_read_callback(c.Stream, OnReadable, &c);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = FragmentBytes;
    ready = pa_stream_connect_record(c.Stream, named ? source : nullptr, &attributes,
                                     PA_STREAM_ADJUST_LATENCY) == 0 &&
            WaitFor(c, OpenTimeoutUs, [&] {
              return pa_stream_get_state(c.Stream) == PA_STREAM_READY || c.Broken;
            }) &&
            !c.Broken;
    // As for an output: a source the server does not know is refused at once as no
    // entity, a name no source can have as invalid.
    const int error = pa_context_errno(c.Context);
    noSuchSource = !ready && named && pa_stream_get_state(c.Stream) == PA_STREAM_FAILED &&
                   (error == PA_ERR_NOENTITY || error == PA_ERR_INVALID);
  }
  c.ReadyUs = c.LastDeliveredUs = pa_rtclock_now();
  pa_threaded_mainloop_unlock(c.Loop);
  if (!ready) {
    TearDown(c);
    return noSuchSource ? AudioInputNoSuchSource : AudioInputError;
  }
  inputOpen = true;
  return AudioInputOk;
}

int ReadAudioInput(std::int16_t* samples, int capacity, int timeoutMs) {
  if (!inputOpen || samples == nullptr || capacity <= 0) return -1;
  Connection& c = input;
  pa_threaded_mainloop_lock(c.Loop);
  const auto kept = [&] { return c.Kept.size() - c.KeptFrom; };
  TakeFragments(c);
  if (kept() == 0 && !c.Broken && timeoutMs > 0) {
    WaitFor(c, static_cast<pa_usec_t>(timeoutMs) * 1000, [&] {
      if (!c.Broken) TakeFragments(c);
      return c.Broken || kept() > 0;
    });
  }
  if (kept() == 0 && !c.Started && !c.Broken) KeepSilenceSoFar(c);
  const bool lost =
      kept() == 0 && (c.Broken || pa_rtclock_now() - c.LastDeliveredUs >= StallTimeoutUs);
  std::size_t n = kept() < static_cast<std::size_t>(capacity) ? kept()
                                                               : static_cast<std::size_t>(capacity);
  // An empty store may have no storage at all, which memcpy must not be handed.
  if (n > 0) std::memcpy(samples, c.Kept.data() + c.KeptFrom, n * 2);
  c.KeptFrom += n;
  if (c.KeptFrom == c.Kept.size()) {
    c.Kept.clear();
    c.KeptFrom = 0;
  }
  pa_threaded_mainloop_unlock(c.Loop);
  return lost ? -1 : static_cast<int>(n);
}

void CloseAudioInput() {
  if (!inputOpen) return;
  TearDown(input);
  inputOpen = false;
}

int AudioDeviceListInputs(AudioInputInfo* inputs, int capacity) {
  if (capacity < 0 || (inputs == nullptr && capacity > 0)) return -1;
  Connection c;
  if (!Connect(c)) return -1;
  pa_threaded_mainloop_lock(c.Loop);
  const int count = ListPulseDevices(c.Loop, c.Context, RequestTimeoutUs, c.Broken,
                                     pa_context_get_source_info_list,
                                     &pa_server_info::default_source_name, inputs, capacity);
  pa_threaded_mainloop_unlock(c.Loop);
  TearDown(c);
  return count;
}
