// The device layer on libpulse: one playback stream on the default sink or a chosen one,
// driven by a threaded main loop. A buffer is written whole after a short silence and
// drained; the drain's end (or the server going away or falling silent) is reported from
// the main loop's thread. Every wait is bounded.
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/audio_device.h"
#include "audio/pulse_devices.h"
#include "audio/pulse_wait.h"

struct AudioDevice {
  pa_threaded_mainloop* Loop;
  pa_context* Context;
  pa_stream* Stream;
  AudioDeviceCallback Callback;
  std::uintptr_t Instance;
  // The rest is guarded by the main loop's lock.
  AudioBufferHeader* Playing;  // written, drain not yet reported
  bool Broken;          // the context or the stream failed, or the server let a request
                        // time out: nothing plays any more
  pa_usec_t Until;      // when an open or a listing gives up waiting
  pa_usec_t LatencyUs;  // the largest the server has reported for the stream
  // While a buffer plays the server is asked for the stream's timing every CheckIntervalUs;
  // TimingAskedAt is when the request not yet answered went out, 0 when none is out.
  pa_time_event* Check;
  pa_usec_t TimingAskedAt;
};

namespace {

// A live server connects and makes the stream in milliseconds; a stopped one never
// answers, and the desktop window stays unpainted while its open waits. This is far
// above the first and short enough for the second, even on a loaded machine running a
// sanitizer build.
constexpr pa_usec_t OpenTimeoutUs = 1'500'000;
// A round trip to a live server takes about a millisecond; a stopped one never answers.
constexpr pa_usec_t RequestTimeoutUs = 1'000'000;
// How often a playing buffer's server is asked whether it still answers. A stopped server
// never ends the buffer, and a sink's latency can hold the end back by seconds, so the
// silence of the server ends the buffer, within this and RequestTimeoutUs of it.
constexpr pa_usec_t CheckIntervalUs = 250'000;
constexpr double FullLevel = 65535.0;
// Silence written before every buffer that has samples. To mix a stream's new samples in
// at once the server takes back what the sink has rendered ahead of them, and the record
// streams on the sink's monitor lose what it takes back beyond what they still hold: on a
// stock null sink the first 7-9 ms of every buffer for a recorder of 10 ms fragments (as
// listen and station read a monitor), up to 15 ms for one of 20 ms, about 40 ms for one of
// 50 ms, and 20 ms for a stream begun while the sink was still far ahead. A call's dot
// pattern lasts 17 ms. What is lost is then silence, and the call reaches recorders of up
// to 25 ms whole; the silence delays the sound as little as that allows.
constexpr std::uint32_t LeadInMs = 25;
constexpr std::uint32_t LeadInBytes = ProgramSampleFormat.RateHz / 1000 * LeadInMs *
                                      ProgramSampleFormat.Channels *
                                      ProgramSampleFormat.BitsPerSample / 8;
constexpr unsigned char LeadIn[LeadInBytes] = {};

// How mixers name the program and its stream. The role is the one libpulse has for test
// signals: it keeps the stream out of the policies that duck or pause other streams for a
// call ("phone") and away from the event sounds' own volume ("event").
constexpr const char* ProgramName = "KOVRA DSC Modulation Generator";
constexpr const char* StreamRole = "test";

// The sink the next open plays on; empty for the server's routing. User-interface thread.
std::string chosenOutput;

// The one device; in use between a successful open and its close.
AudioDevice device{};
bool deviceInUse = false;

// Reports the playing buffer as finished (`how`: played or interrupted). Main loop's
// thread, with the lock held.
void ReportDone(AudioDevice& d, std::uintptr_t how) {
  AudioBufferHeader* header = d.Playing;
  if (header == nullptr) return;
  d.Playing = nullptr;
  SetBufferFlags(*header, AudioBufferDone);
  if (d.Callback != nullptr) {
    d.Callback(&d, AudioDeviceMessage::Done, d.Instance, reinterpret_cast<std::uintptr_t>(header),
               how);
  }
}

// The server went away or dropped the stream: a drain in flight never calls back, so the
// buffer ends here. Main loop's thread.
void MarkBroken(AudioDevice& d) {
  d.Broken = true;
  ReportDone(d, AudioBufferInterrupted);
}

void OnContextState(pa_context* context, void* userdata) {
  auto& d = *static_cast<AudioDevice*>(userdata);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) MarkBroken(d);
  pa_threaded_mainloop_signal(d.Loop, 0);
}

void OnStreamState(pa_stream* stream, void* userdata) {
  auto& d = *static_cast<AudioDevice*>(userdata);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) MarkBroken(d);
  pa_threaded_mainloop_signal(d.Loop, 0);
}

void OnDrained(pa_stream*, int success, void* userdata) {
  auto& d = *static_cast<AudioDevice*>(userdata);
  ReportDone(d, success ? AudioBufferPlayed : AudioBufferInterrupted);
}

// Main loop's thread. The time a sample written now takes to be heard after the ones the
// stream holds: what the sink holds ahead of what it plays, which a sink that renders far
// ahead (a null sink with rewinds, a network or Bluetooth one) makes long, and the way to
// the server. It changes as the sink renders, so the largest reported is kept.
void OnTimingInfo(pa_stream* stream, int success, void* userdata) {
  auto& d = *static_cast<AudioDevice*>(userdata);
  d.TimingAskedAt = 0;
  const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
  if (timing != nullptr) {
    const pa_usec_t latency = timing->sink_usec + timing->transport_usec;
    if (latency > d.LatencyUs) d.LatencyUs = latency;
  }
  pa_threaded_mainloop_signal(d.Loop, 0);
}

// Asks for the stream's timing unless a request is out already, without waiting. Either
// thread, lock held.
void AskTiming(AudioDevice& d) {
  if (d.TimingAskedAt != 0) return;
  if (pa_operation* timing = pa_stream_update_timing_info(d.Stream, OnTimingInfo, &d)) {
    pa_operation_unref(timing);
    d.TimingAskedAt = pa_rtclock_now();
  }
}

// Main loop's thread, every CheckIntervalUs while a buffer plays: a server that has let
// a timing request go unanswered for RequestTimeoutUs has stopped, and the buffer ends
// interrupted, as when it goes away.
void OnCheck(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto& d = *static_cast<AudioDevice*>(userdata);
  if (d.Playing == nullptr || d.Broken) return;
  const pa_usec_t now = pa_rtclock_now();
  if (d.TimingAskedAt != 0 && now - d.TimingAskedAt >= RequestTimeoutUs) {
    MarkBroken(d);
    return;
  }
  AskTiming(d);
  pa_context_rttime_restart(d.Context, d.Check, now + CheckIntervalUs);
}

// Waits, with the lock held, until `finished()` holds, or `timeoutUs` passes. Gives
// whether it holds. User-interface thread.
template <typename Finished>
bool WaitFor(AudioDevice& d, pa_usec_t timeoutUs, Finished finished) {
  return WaitForPulse(d.Loop, d.Context, timeoutUs, finished);
}

// Waits, bounded, for an operation to finish; cancels it when it does not. A server that
// lets a request time out has stopped (or hangs): it is counted as gone, so that the next
// request gives up at once instead of waiting as long again, and a buffer playing ends
// interrupted. Lock held.
bool WaitForOperation(AudioDevice& d, pa_operation* operation) {
  bool timedOut = false;
  const bool finished =
      WaitForPulseOperation(d.Loop, d.Context, operation, RequestTimeoutUs, d.Broken, &timedOut);
  if (timedOut) MarkBroken(d);
  return finished;
}

// Takes the stream and the connection down and frees the loop, started or not.
// User-interface thread, lock not held; no callback comes afterwards.
void TearDown(AudioDevice& d) {
  pa_threaded_mainloop_lock(d.Loop);
  if (d.Check != nullptr) pa_threaded_mainloop_get_api(d.Loop)->time_free(d.Check);
  if (d.Stream != nullptr) {
    pa_stream_set_state_callback(d.Stream, nullptr, nullptr);
    pa_stream_disconnect(d.Stream);
  }
  pa_context_set_state_callback(d.Context, nullptr, nullptr);
  pa_context_disconnect(d.Context);
  pa_threaded_mainloop_unlock(d.Loop);
  pa_threaded_mainloop_stop(d.Loop);
  if (d.Stream != nullptr) pa_stream_unref(d.Stream);
  pa_context_unref(d.Context);
  pa_threaded_mainloop_free(d.Loop);
  d = AudioDevice{};
}

bool IsOpen(AudioDeviceHandle handle) { return handle == &device && deviceInUse; }

// Makes `d`'s loop and context and starts connecting them to the server; the connection
// is ready once the context's state says so, within OpenTimeoutUs of now (d.Until). Gives
// false, with nothing left to take down, when it cannot start. User-interface thread.
bool Connect(AudioDevice& d) {
  d.Loop = pa_threaded_mainloop_new();
  if (d.Loop == nullptr) return false;
  d.Context = pa_context_new(pa_threaded_mainloop_get_api(d.Loop), ProgramName);
  if (d.Context == nullptr) {
    pa_threaded_mainloop_free(d.Loop);
    d = AudioDevice{};
    return false;
  }
  d.Until = pa_rtclock_now() + OpenTimeoutUs;
  pa_context_set_state_callback(d.Context, OnContextState, &d);
  // No autospawn: a missing server is an error here, not a reason to start one.
  // A connect that got under way must be taken down even when the loop never started:
  // TearDown disconnects before it lets the context go.
  if (pa_context_connect(d.Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(d.Loop) < 0) {
    TearDown(d);
    return false;
  }
  return true;
}

// What is left of the open's time, in microseconds.
pa_usec_t Remaining(const AudioDevice& d) {
  const pa_usec_t now = pa_rtclock_now();
  return now < d.Until ? d.Until - now : 0;
}

struct VolumeReply {
  pa_threaded_mainloop* Loop;
  bool Got;
  pa_volume_t Volume;
};

// The waits above wake only when signalled, so every reply signals.
void OnSinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
  auto& reply = *static_cast<VolumeReply*>(userdata);
  if (eol == 0 && info != nullptr) {
    reply.Got = true;
    reply.Volume = pa_cvolume_avg(&info->volume);
  }
  pa_threaded_mainloop_signal(reply.Loop, 0);
}

void OnVolumeSet(pa_context*, int, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<AudioDevice*>(userdata)->Loop, 0);
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// libpulse is not built for ThreadSanitizer: it creates some of its mutexes lazily on the
// main loop's thread and hands them over through its own atomics, which the sanitizer
// cannot see, so the first lock of such a mutex elsewhere looks like a race on the
// mutex's memory. Only that is hidden; races in this file's callbacks are still reported.
extern "C" const char* __tsan_default_suppressions() { return "race:pa_mutex_lock\n"; }
#endif

// User-interface thread. The format is the output's; the stream is always the
// ProgramSampleSpec, so anything else is refused.
int AudioDeviceOpen(AudioDeviceHandle* handle, const AudioFormat& format,
                    AudioDeviceCallback callback, std::uintptr_t instance) {
  if (handle == nullptr || deviceInUse || format.FormatTag != 1 ||
      format.Channels != ProgramSampleSpec.channels ||
      format.SamplesPerSec != ProgramSampleSpec.rate ||
      format.BitsPerSample != ProgramSampleFormat.BitsPerSample) {
    return AudioDeviceError;
  }
  AudioDevice& d = device;
  d = AudioDevice{};
  d.Callback = callback;
  d.Instance = instance;
  if (!Connect(d)) return AudioDeviceError;

  pa_threaded_mainloop_lock(d.Loop);
  bool ready = WaitFor(d, Remaining(d), [&] {
    return pa_context_get_state(d.Context) == PA_CONTEXT_READY || d.Broken;
  }) && !d.Broken;
  if (ready) {
    const pa_sample_spec streamFormat = ProgramSampleSpec;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, StreamRole);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, KOVRA_APP_ID);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, KOVRA_APP_ID);
    d.Stream = pa_stream_new_with_proplist(d.Context, ProgramName, &streamFormat, nullptr,
                                           properties);
    pa_proplist_free(properties);
    ready = d.Stream != nullptr;
  }
  bool noSuchOutput = false;
  if (ready) {
    pa_stream_set_state_callback(d.Stream, OnStreamState, &d);
    const char* sink = chosenOutput.empty() ? nullptr : chosenOutput.c_str();
    ready = pa_stream_connect_playback(d.Stream, sink, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) == 0 &&
            WaitFor(d, Remaining(d), [&] {
              return pa_stream_get_state(d.Stream) == PA_STREAM_READY || d.Broken;
            }) &&
            !d.Broken;
    // The server refuses a stream to a sink it does not know at once, as no entity, and
    // one to a name that no sink can have as invalid; the rest of the request is valid.
    const int error = pa_context_errno(d.Context);
    noSuchOutput = !ready && sink != nullptr &&
                   pa_stream_get_state(d.Stream) == PA_STREAM_FAILED &&
                   (error == PA_ERR_NOENTITY || error == PA_ERR_INVALID);
  }
  // The sink's latency before anything is written: what it holds ahead then is what a
  // buffer written soon after waits behind.
  if (ready) {
    ready = WaitForPulseOperation(d.Loop, d.Context,
                                  pa_stream_update_timing_info(d.Stream, OnTimingInfo, &d),
                                  Remaining(d), d.Broken) &&
            !d.Broken;
  }
  pa_threaded_mainloop_unlock(d.Loop);
  if (!ready) {
    TearDown(d);
    return noSuchOutput ? AudioDeviceNoSuchOutput : AudioDeviceError;
  }

  deviceInUse = true;
  *handle = &d;
  if (callback != nullptr) callback(&d, AudioDeviceMessage::Open, instance, 0, 0);
  return AudioDeviceOk;
}

// User-interface thread. Refused once the server has gone away.
int AudioDevicePrepare(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  pa_threaded_mainloop_lock(d.Loop);
  const bool broken = d.Broken;
  pa_threaded_mainloop_unlock(d.Loop);
  if (broken) return AudioDeviceError;
  SetBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

// User-interface thread. Hands the whole buffer to the server at once, after LeadIn
// (libpulse copies both), and asks for a drain, whose end is the buffer's end.
int AudioDeviceWrite(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr ||
      (LoadBufferFlags(*header) & AudioBufferPrepared) == 0) {
    return AudioDeviceError;
  }
  AudioDevice& d = *handle;
  pa_threaded_mainloop_lock(d.Loop);
  int result = AudioDeviceError;
  if (!d.Broken && d.Playing == nullptr) {
    ClearBufferFlags(*header, AudioBufferDone);
    // An empty buffer is only drained: libpulse aborts on a write of nothing.
    const bool written =
        header->BufferLength == 0 ||
        (pa_stream_write(d.Stream, LeadIn, LeadInBytes, nullptr, 0, PA_SEEK_RELATIVE) == 0 &&
         pa_stream_write(d.Stream, header->Data, header->BufferLength, nullptr, 0,
                         PA_SEEK_RELATIVE) == 0);
    if (written) {
      if (pa_operation* drain = pa_stream_drain(d.Stream, OnDrained, &d)) {
        d.Playing = header;
        pa_operation_unref(drain);
        result = AudioDeviceOk;
        // The timing once more with the buffer in, not waited for (the reply only ever
        // raises the latency), and again while it plays.
        AskTiming(d);
        const pa_usec_t next = pa_rtclock_now() + CheckIntervalUs;
        if (d.Check == nullptr) {
          d.Check = pa_context_rttime_new(d.Context, next, OnCheck, &d);
        } else {
          pa_context_rttime_restart(d.Context, d.Check, next);
        }
      }
    }
  }
  pa_threaded_mainloop_unlock(d.Loop);
  return result;
}

// User-interface thread.
int AudioDeviceUnprepare(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  pa_threaded_mainloop_lock(d.Loop);
  const bool playing = d.Playing == header;
  pa_threaded_mainloop_unlock(d.Loop);
  if (playing) return AudioDeviceStillPlaying;
  ClearBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

// User-interface thread. A buffer still playing keeps the device open, as on a sound
// card; otherwise the stream and the connection go, and Close is reported from here.
int AudioDeviceClose(AudioDeviceHandle handle) {
  if (!IsOpen(handle)) return AudioDeviceError;
  AudioDevice& d = *handle;
  pa_threaded_mainloop_lock(d.Loop);
  const bool playing = d.Playing != nullptr;
  pa_threaded_mainloop_unlock(d.Loop);
  if (playing) return AudioDeviceStillPlaying;

  const AudioDeviceCallback callback = d.Callback;
  const std::uintptr_t instance = d.Instance;
  TearDown(d);
  deviceInUse = false;
  if (callback != nullptr) callback(&device, AudioDeviceMessage::Close, instance, 0, 0);
  return AudioDeviceOk;
}

// User-interface thread. The stream's volume as a linear fraction of full amplitude,
// 0 to 65535, on both halves.
int AudioDeviceGetVolume(AudioDeviceHandle handle, std::uint32_t* level) {
  if (!IsOpen(handle) || level == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  VolumeReply reply{d.Loop, false, PA_VOLUME_NORM};
  pa_threaded_mainloop_lock(d.Loop);
  bool got = false;
  if (!d.Broken) {
    got = WaitForOperation(d, pa_context_get_sink_input_info(
                                  d.Context, pa_stream_get_index(d.Stream), OnSinkInputInfo,
                                  &reply)) &&
          reply.Got;
  }
  pa_threaded_mainloop_unlock(d.Loop);
  if (!got) return AudioDeviceError;
  double linear = pa_sw_volume_to_linear(reply.Volume);
  if (linear > 1.0) linear = 1.0;
  const auto word = static_cast<std::uint32_t>(std::lround(linear * FullLevel));
  *level = word | (word << 16);
  return AudioDeviceOk;
}

// User-interface thread. The low word (the left channel; the stream is mono) becomes the
// stream's volume: the samples are scaled by level / 65535.
int AudioDeviceSetVolume(AudioDeviceHandle handle, std::uint32_t level) {
  if (!IsOpen(handle)) return AudioDeviceError;
  AudioDevice& d = *handle;
  pa_cvolume volume;
  pa_cvolume_set(&volume, 1, pa_sw_volume_from_linear((level & 0xFFFFu) / FullLevel));
  pa_threaded_mainloop_lock(d.Loop);
  bool done = false;
  if (!d.Broken) {
    done = WaitForOperation(d, pa_context_set_sink_input_volume(
                                   d.Context, pa_stream_get_index(d.Stream), &volume, OnVolumeSet,
                                   &d));
  }
  pa_threaded_mainloop_unlock(d.Loop);
  return done ? AudioDeviceOk : AudioDeviceError;
}

// User-interface thread. Broken is set by the state callbacks on the main loop's thread,
// so it is read under the lock.
bool AudioDeviceIsLost(AudioDeviceHandle handle) {
  if (!IsOpen(handle)) return true;
  AudioDevice& d = *handle;
  pa_threaded_mainloop_lock(d.Loop);
  const bool broken = d.Broken;
  pa_threaded_mainloop_unlock(d.Loop);
  return broken;
}

// User-interface thread. Read under the lock: the timing replies write it on the main
// loop's thread. The silence before the buffer comes on top.
int AudioDeviceGetLatency(AudioDeviceHandle handle, std::uint32_t* microseconds) {
  if (!IsOpen(handle) || microseconds == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  pa_threaded_mainloop_lock(d.Loop);
  const pa_usec_t latency = d.LatencyUs + pa_usec_t{LeadInMs} * 1000;
  pa_threaded_mainloop_unlock(d.Loop);
  *microseconds = latency < UINT32_MAX ? static_cast<std::uint32_t>(latency) : UINT32_MAX;
  return AudioDeviceOk;
}

// User-interface thread, while no device is open.
void AudioDeviceChooseOutput(const char* name) { chosenOutput = name != nullptr ? name : ""; }

// User-interface thread. A connection of its own, so that an open device is not touched.
int AudioDeviceListOutputs(AudioOutputInfo* outputs, int capacity) {
  if (capacity < 0 || (outputs == nullptr && capacity > 0)) return -1;
  AudioDevice d{};
  if (!Connect(d)) return -1;
  pa_threaded_mainloop_lock(d.Loop);
  const bool ready = WaitFor(d, Remaining(d), [&] {
    return pa_context_get_state(d.Context) == PA_CONTEXT_READY || d.Broken;
  }) && !d.Broken;
  const int count = ready ? ListPulseDevices(d.Loop, d.Context, RequestTimeoutUs, d.Broken,
                                             pa_context_get_sink_info_list,
                                             &pa_server_info::default_sink_name, outputs, capacity)
                          : -1;
  pa_threaded_mainloop_unlock(d.Loop);
  TearDown(d);
  return count;
}

// Any thread. Where libpulse looks for the server when no configuration file names one:
// PULSE_SERVER, else the socket in its runtime folder. PipeWire serves the same socket.
void AudioDeviceDescribeServer(char* text, std::size_t capacity) {
  if (capacity == 0) return;
  const char* kind = "the PulseAudio or PipeWire sound server at";
  const char* server = std::getenv("PULSE_SERVER");
  const char* runtime = std::getenv("PULSE_RUNTIME_PATH");
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (server != nullptr && server[0] != '\0') {
    std::snprintf(text, capacity, "%s PULSE_SERVER=%s", kind, server);
  } else if (runtime != nullptr && runtime[0] != '\0') {
    std::snprintf(text, capacity, "%s unix:%s/native", kind, runtime);
  } else if (xdg != nullptr && xdg[0] != '\0') {
    std::snprintf(text, capacity, "%s unix:%s/pulse/native", kind, xdg);
  } else {
    std::snprintf(text, capacity, "%s its usual socket (XDG_RUNTIME_DIR is not set)", kind);
  }
}
