// Times the audio output on a live sound server (bench/audio_latency.sh starts a private
// one): from PlaySamples to the first sample on the sink's monitor, and from the last
// sample played to WM_PLAYBACK_DONE. Prints the figures; asserts nothing.
// usage: audio_latency_probe SAMPLES.raw MONITOR_SOURCE [RUNS]
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <semaphore>
#include <thread>
#include <vector>

#include "audio/audio_output.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int MaxSamples = MaxPlaySamples;
constexpr double RateHz = SampleRateHz;
constexpr std::size_t ChunkSamples = 240;  // 5 ms: the resolution of the capture times

std::int16_t samples[MaxSamples];
std::binary_semaphore playbackDone{0};
std::atomic<Clock::time_point::rep> doneAt{0};

// The time is stored before the semaphore is released, so once main has acquired it, doneAt holds
// the time of that completion.
void OnPlaybackDone(unsigned message, std::uintptr_t, std::intptr_t) {
  if (message != WM_PLAYBACK_DONE) return;
  doneAt.store(Clock::now().time_since_epoch().count());
  playbackDone.release();
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Capture {
  std::atomic<bool> Running{false};
  std::atomic<bool> Stop{false};
  // When the first non-zero sample was at the monitor; 0 until seen.
  std::atomic<Clock::time_point::rep> FirstAt{0};
  std::atomic<std::int64_t> SamplesSinceFirst{0};
  // A plain bool is enough: Record writes it before setting Running, and main reads it only after
  // seeing Running true.
  bool Failed = false;
};

// Records the monitor in 5 ms chunks; a sample's time is the chunk's arrival minus the
// record latency and the samples behind it in the chunk.
void Record(const char* source, Capture& capture) {
  const pa_sample_spec format{PA_SAMPLE_S16LE,
                              static_cast<std::uint32_t>(ProgramSampleFormat.RateHz),
                              static_cast<std::uint8_t>(ProgramSampleFormat.Channels)};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // In bytes, two per sample: 480 for a chunk. Asking for fragments this small keeps the server
  // from delivering larger pieces, which would make the arrival times coarser.
  attr.fragsize = ChunkSamples * 2;
  int error = 0;
  pa_simple* s = pa_simple_new(nullptr, "latency probe", PA_STREAM_RECORD, source, "monitor",
                               &format, nullptr, &attr, &error);
  if (s == nullptr) {
    std::fprintf(stderr, "record: %s\n", pa_strerror(error));
    capture.Failed = true;
    // Set on failure as well, since main waits for Running without a time limit before it looks at
    // Failed.
    capture.Running.store(true);
    return;
  }
  std::int16_t chunk[ChunkSamples];
  while (!capture.Stop.load()) {
    if (pa_simple_read(s, chunk, sizeof chunk, &error) < 0) break;
    const Clock::time_point arrived = Clock::now();
    capture.Running.store(true);
    if (capture.FirstAt.load() != 0) {
      capture.SamplesSinceFirst.fetch_add(ChunkSamples);
      continue;
    }
    const auto first = std::find_if(chunk, chunk + ChunkSamples, [](std::int16_t v) { return v != 0; });
    if (first == chunk + ChunkSamples) continue;
    // Counts the first non-zero sample and those after it. With that sample at index 200 of 240,
    // behind is 40, or 833 us at 48 kHz; with a latency of 10000 us the sample is dated 10.833 ms
    // before the chunk's arrival.
    const auto behind = static_cast<double>(chunk + ChunkSamples - first);
    const double latencyUs = static_cast<double>(pa_simple_get_latency(s, &error));
    const auto at = arrived - std::chrono::microseconds(static_cast<std::int64_t>(
                                  latencyUs + behind / RateHz * 1e6));
    // Stored before FirstAt, whose non-zero value switches later chunks to plain counting.
    capture.SamplesSinceFirst.store(static_cast<std::int64_t>(behind));
    capture.FirstAt.store(at.time_since_epoch().count());
  }
  pa_simple_free(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SAMPLES.raw MONITOR_SOURCE [RUNS]\n", argv[0]);
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  // Reads whole 16-bit samples in the machine's byte order; an odd last byte and whatever exceeds
  // MaxSamples are left out.
  const auto count = static_cast<std::int32_t>(std::fread(samples, 2, MaxSamples, in));
  std::fclose(in);
  // Text that is not a number gives 0 runs, which ends in exit code 1 because nothing was
  // measured.
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  std::int32_t firstNonZero = 0;
  while (firstNonZero < count && samples[firstNonZero] == 0) ++firstNonZero;
  // The last sample leaves the monitor this long after the first non-zero one.
  const double lastAfterFirstS = (count - 1 - firstNonZero) / RateHz;

  SetAudioOutputOwner(OnPlaybackDone);
  if (OpenAudioOutput() != 0) {
    std::fprintf(stderr, "Unable To Initialize Sound Card\n");
    return 1;
  }
  std::vector<double> starts;
  std::vector<double> ends;
  std::printf("%d samples (%.3f s), %d runs\n", count, count / RateHz, runs);
  for (int run = 0; run < runs; ++run) {
    Capture capture;
    std::thread recorder(Record, argv[2], std::ref(capture));
    while (!capture.Running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (capture.Failed) {
      // The thread must be joined before the return, as destroying a joinable std::thread ends the
      // program.
      recorder.join();
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Taken before the call, so the start figure includes the time PlaySamples itself needs.
    const Clock::time_point played = Clock::now();
    PlaySamples(samples, count);
    const bool done = playbackDone.try_acquire_for(std::chrono::seconds(15));
    // Keep recording until the whole signal has passed the monitor.
    const auto until = Clock::now() + std::chrono::seconds(2);
    // Both sides count from the first non-zero sample: 1000 samples with 10 leading zeros need 990
    // captured. The two seconds bound the wait when the monitor delivers fewer.
    while (Clock::now() < until &&
           capture.SamplesSinceFirst.load() < count - firstNonZero) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    capture.Stop.store(true);
    recorder.join();
    if (!done || capture.FirstAt.load() == 0) {
      std::printf("  run %d: %s\n", run + 1, done ? "nothing captured" : "no completion");
      continue;
    }
    ReleaseFinishedBuffer();
    const Clock::time_point first{Clock::duration{capture.FirstAt.load()}};
    // Calculated from the first sample, because trailing zeros cannot be told from silence in the
    // capture. The end figure is negative when completion is reported before the last sample has
    // reached the monitor.
    const Clock::time_point last =
        first + std::chrono::microseconds(static_cast<std::int64_t>(lastAfterFirstS * 1e6));
    const Clock::time_point completed{Clock::duration{doneAt.load()}};
    starts.push_back(Ms(first - played));
    ends.push_back(Ms(completed - last));
    std::printf("  run %d: PlaySamples to first sample %7.1f ms, last sample to completion %7.1f ms"
                " (capture times +-5 ms)\n",
                run + 1, starts.back(), ends.back());
  }
  CloseAudioOutput();
  // Also keeps the medians below from indexing empty vectors.
  if (starts.empty()) return 1;
  // Each list is sorted by itself, so the two medians may come from different runs. With an even
  // number the upper middle value is taken: of four, the third smallest.
  std::sort(starts.begin(), starts.end());
  std::sort(ends.begin(), ends.end());
  std::printf("median: PlaySamples to first sample %.1f ms, last sample to completion %.1f ms "
              "(goal: both within 50 ms)\n",
              starts[starts.size() / 2], ends[ends.size() / 2]);
  return 0;
}
