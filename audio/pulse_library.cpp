// libpulse, loaded when the program first talks to the sound server rather than when it
// starts: libpulse and the thirty libraries behind it cost a command-line process that
// only writes a file more time than all its signal work. Each libpulse function the
// device uses is defined here, hidden from other libraries, and forwards to the loaded
// library; without one, every call fails the way libpulse reports failure.
#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <atomic>

#include "audio/pulse_library_internal.h"

namespace {

// The test seams of pulse_library_internal.h; unset, each call goes to libpulse.
std::atomic<PulseMainloopStartFunction> mainloopStartForTests{nullptr};
// Nothing sets this back to zero, so a test that wants the disconnects of one step reads the count
// before and after and takes the difference.
std::atomic<int> contextDisconnectCalls{0};

// The first caller loads the library and the static keeps the handle; C++ makes threads that
// arrive together wait for that one dlopen. A failure is kept too: once nullptr, no later call
// tries again. There is no dlclose, because every forwarding function keeps a pointer into the
// library for the rest of the process.
void* PulseLibrary() {
  // RTLD_NOW resolves all functions at load, so a library with missing dependencies fails here as
  // nullptr and not in the middle of a later call. RTLD_LOCAL keeps its names from serving
  // libraries loaded afterwards.
  static void* const library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  return library;
}

// Searching through the handle matters: it finds libpulse's own function and not the forwarding
// function of the same name in this program, which would then call itself without end. The result
// is nullptr without the library and also when the library lacks just this name, so a single
// function can fail while the others work.
void* PulseSymbol(const char* name) {
  void* library = PulseLibrary();
  return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace

// Defines `name` with its libpulse signature; `failed` is what it gives without the
// library.
#define KOVRA_PULSE(ret, name, params, args, failed)                                      \
  extern "C" __attribute__((visibility("hidden"))) ret name params {                      \
    static const auto real = reinterpret_cast<decltype(&::name)>(PulseSymbol(#name));     \
    return real != nullptr ? real args : failed;                                          \
  }
// The form for functions without a result: lacking the library, the call does nothing and the
// caller gets no sign of it. In both macros the pointer is looked up at the function's first call
// and kept, even when null. The types come from libpulse's headers, so a name they do not declare,
// or a parameter list that differs from theirs, does not compile.
#define KOVRA_PULSE_VOID(name, params, args)                                              \
  extern "C" __attribute__((visibility("hidden"))) void name params {                     \
    static const auto real = reinterpret_cast<decltype(&::name)>(PulseSymbol(#name));     \
    if (real != nullptr) real args;                                                       \
  }

// An entry gives the return type, name, parameters, the arguments to pass on and the failure
// value. The parentheses keep a list with commas together as one macro argument, and the argument
// list is pasted straight after `real`: here the body becomes `real != nullptr ? real () :
// nullptr`. The arguments must repeat the parameter names in their order, as two of the same type
// could be swapped unnoticed.
KOVRA_PULSE(pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), (), nullptr)
KOVRA_PULSE_VOID(pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m))
// A test may stand in for the start (pulse_library_internal.h).
extern "C" __attribute__((visibility("hidden"))) int pa_threaded_mainloop_start(
    pa_threaded_mainloop* m) {
  if (const PulseMainloopStartFunction start = mainloopStartForTests.load()) return start(m);
  static const auto real = reinterpret_cast<decltype(&::pa_threaded_mainloop_start)>(
      PulseSymbol("pa_threaded_mainloop_start"));
  // A negative result is libpulse's sign of failure, so a caller that checks the start handles a
  // missing library like a loop that did not start.
  return real != nullptr ? real(m) : -1;
}
// Without the library, lock gives no exclusion and wait returns at once, so a loop around wait
// would spin. WaitForPulse does not get that far: pa_context_rttime_new then gives nullptr and it
// returns before its loop. New code that waits needs a similar way out.
KOVRA_PULSE_VOID(pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m))
KOVRA_PULSE_VOID(pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m))
KOVRA_PULSE_VOID(pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m))
KOVRA_PULSE_VOID(pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m))
KOVRA_PULSE_VOID(pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int wait_for_accept),
                 (m, wait_for_accept))
KOVRA_PULSE(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m),
            nullptr)

KOVRA_PULSE(pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name), (api, name),
            nullptr)
KOVRA_PULSE_VOID(pa_context_unref, (pa_context * c), (c))
KOVRA_PULSE(int, pa_context_connect,
            (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
            (c, server, flags, api), -1)
// Counted for the tests (pulse_library_internal.h).
extern "C" __attribute__((visibility("hidden"))) void pa_context_disconnect(pa_context* c) {
  // Counted before the forwarding, so a call adds one even when there is no library to pass it to.
  // The addition is atomic because the count may be read from another thread meanwhile.
  contextDisconnectCalls.fetch_add(1);
  static const auto real =
      reinterpret_cast<decltype(&::pa_context_disconnect)>(PulseSymbol("pa_context_disconnect"));
  if (real != nullptr) real(c);
}
// The failure value is a final state, so code waiting for the context to become ready or fail
// stops instead of waiting for a change that cannot come. The stream and operation states below
// follow the same rule: WaitForPulseOperation sees PA_OPERATION_CANCELLED as no longer running,
// yet not as done. Functions that begin an operation give nullptr, which it reports as false
// without waiting.
KOVRA_PULSE(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c),
            PA_CONTEXT_FAILED)
KOVRA_PULSE_VOID(pa_context_set_state_callback,
                 (pa_context * c, pa_context_notify_cb_t cb, void* userdata), (c, cb, userdata))
KOVRA_PULSE(pa_time_event*, pa_context_rttime_new,
            (const pa_context* c, pa_usec_t usec, pa_time_event_cb_t cb, void* userdata),
            (c, usec, cb, userdata), nullptr)
KOVRA_PULSE_VOID(pa_context_rttime_restart, (const pa_context* c, pa_time_event* e, pa_usec_t usec),
                 (c, e, usec))
KOVRA_PULSE(pa_operation*, pa_context_get_sink_input_info,
            (pa_context * c, uint32_t idx, pa_sink_input_info_cb_t cb, void* userdata),
            (c, idx, cb, userdata), nullptr)
KOVRA_PULSE(int, pa_context_errno, (const pa_context* c), (c), PA_ERR_UNKNOWN)
KOVRA_PULSE(pa_operation*, pa_context_get_server_info,
            (pa_context * c, pa_server_info_cb_t cb, void* userdata), (c, cb, userdata), nullptr)
KOVRA_PULSE(pa_operation*, pa_context_get_sink_info_list,
            (pa_context * c, pa_sink_info_cb_t cb, void* userdata), (c, cb, userdata), nullptr)
KOVRA_PULSE(pa_operation*, pa_context_set_sink_input_volume,
            (pa_context * c, uint32_t idx, const pa_cvolume* volume, pa_context_success_cb_t cb,
             void* userdata),
            (c, idx, volume, cb, userdata), nullptr)

KOVRA_PULSE_VOID(pa_operation_cancel, (pa_operation * o), (o))
KOVRA_PULSE(pa_operation_state_t, pa_operation_get_state, (const pa_operation* o), (o),
            PA_OPERATION_CANCELLED)
KOVRA_PULSE_VOID(pa_operation_unref, (pa_operation * o), (o))

KOVRA_PULSE(pa_stream*, pa_stream_new_with_proplist,
            (pa_context * c, const char* name, const pa_sample_spec* ss, const pa_channel_map* map,
             pa_proplist* p),
            (c, name, ss, map, p), nullptr)
KOVRA_PULSE(int, pa_stream_connect_playback,
            (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags,
             const pa_cvolume* volume, pa_stream* sync_stream),
            (s, dev, attr, flags, volume, sync_stream), -1)
KOVRA_PULSE(int, pa_stream_disconnect, (pa_stream * s), (s), -1)
KOVRA_PULSE(pa_operation*, pa_stream_drain,
            (pa_stream * s, pa_stream_success_cb_t cb, void* userdata), (s, cb, userdata), nullptr)
KOVRA_PULSE(uint32_t, pa_stream_get_index, (const pa_stream* s), (s), PA_INVALID_INDEX)
KOVRA_PULSE(pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s), PA_STREAM_FAILED)
KOVRA_PULSE_VOID(pa_stream_set_state_callback,
                 (pa_stream * s, pa_stream_notify_cb_t cb, void* userdata), (s, cb, userdata))
KOVRA_PULSE_VOID(pa_stream_unref, (pa_stream * s), (s))
KOVRA_PULSE(int, pa_stream_write,
            (pa_stream * s, const void* data, size_t nbytes, pa_free_cb_t free_cb, int64_t offset,
             pa_seek_mode_t seek),
            (s, data, nbytes, free_cb, offset, seek), -1)
KOVRA_PULSE(pa_operation*, pa_stream_update_timing_info,
            (pa_stream * s, pa_stream_success_cb_t cb, void* userdata), (s, cb, userdata), nullptr)
KOVRA_PULSE(const pa_timing_info*, pa_stream_get_timing_info, (pa_stream * s), (s), nullptr)

// The sound input's record stream and the list of the server's inputs.
KOVRA_PULSE(int, pa_stream_connect_record,
            (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags),
            (s, dev, attr, flags), -1)
KOVRA_PULSE_VOID(pa_stream_set_read_callback,
                 (pa_stream * s, pa_stream_request_cb_t cb, void* userdata), (s, cb, userdata))
KOVRA_PULSE(int, pa_stream_peek, (pa_stream * s, const void** data, size_t* nbytes),
            (s, data, nbytes), -1)
KOVRA_PULSE(int, pa_stream_drop, (pa_stream * s), (s), -1)
KOVRA_PULSE(pa_operation*, pa_context_get_source_info_list,
            (pa_context * c, pa_source_info_cb_t cb, void* userdata), (c, cb, userdata), nullptr)

KOVRA_PULSE(pa_proplist*, pa_proplist_new, (void), (), nullptr)
KOVRA_PULSE_VOID(pa_proplist_free, (pa_proplist * p), (p))
KOVRA_PULSE(int, pa_proplist_sets, (pa_proplist * p, const char* key, const char* value),
            (p, key, value), -1)

KOVRA_PULSE(pa_volume_t, pa_cvolume_avg, (const pa_cvolume* a), (a), PA_VOLUME_MUTED)
KOVRA_PULSE(pa_cvolume*, pa_cvolume_set, (pa_cvolume * a, unsigned channels, pa_volume_t v),
            (a, channels, v), nullptr)
KOVRA_PULSE(pa_volume_t, pa_sw_volume_from_linear, (double v), (v), PA_VOLUME_MUTED)
KOVRA_PULSE(double, pa_sw_volume_to_linear, (pa_volume_t v), (v), 0.0)
KOVRA_PULSE(pa_usec_t, pa_rtclock_now, (void), (), 0)

// User-interface thread, while no device is open.
void SetPulseMainloopStartForTests(PulseMainloopStartFunction start) {
  // Affects later starts only; a main loop that already runs is left alone. The function stays
  // installed until the next call here, so a test has to pass nullptr when it ends.
  mainloopStartForTests.store(start);
}

// Any thread.
int PulseContextDisconnectCalls() { return contextDisconnectCalls.load(); }
