// Opening and reading decode's input. A path is opened once, so that every message comes
// from the one descriptor the sound-file reader then reads; a sound file's header is
// checked against the file's length first (sound_file_header.h).
#include "cli/sample_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>

#include "cli/argument_echo.h"
#include "cli/sound_file_header.h"

namespace {

constexpr std::int32_t BlockFrames = 16384;

// Raw samples and sound files are bytes: Windows's C runtime would take them for text.
#ifdef _WIN32
constexpr int OpenFlags = O_RDONLY | O_BINARY;
#else
constexpr int OpenFlags = O_RDONLY | O_CLOEXEC;
#endif

bool Refuse(const SampleInput& in, const std::string& problem, std::string& error) {
  error = in.Shown + ": " + problem;
  return false;
}

bool CheckShape(SampleInput& in, std::string& error) {
  if (in.RateHz < MinInputRateHz || in.RateHz > MaxInputRateHz) {
    return Refuse(in,
                  std::to_string(in.RateHz) + " samples per second; decode takes " +
                      std::to_string(MinInputRateHz) + " to " + std::to_string(MaxInputRateHz),
                  error);
  }
  if (in.Channels < 1 || in.Channels > MaxInputChannels) {
    return Refuse(in,
                  std::to_string(in.Channels) + " channels; decode takes 1 to " +
                      std::to_string(MaxInputChannels),
                  error);
  }
  if (in.Channel >= in.Channels) {
    return Refuse(in,
                  "has " + std::to_string(in.Channels) +
                      (in.Channels == 1 ? " channel" : " channels") + ", no channel index " +
                      std::to_string(in.Channel),
                  error);
  }
  std::string problem;
  if (!InitInputResampler(in.Resampler, in.RateHz, problem)) return Refuse(in, problem, error);
  return true;
}

}  // namespace

bool OpenSampleInput(const CliRequest& r, SampleInput& in, std::string& error) {
  in = SampleInput{};
  in.Fd = -1;
  in.Channel = r.ChannelIndex;
  in.Channels = 1;
  in.RateHz = r.RateHz;
  const bool fromStdin = r.InputPath == "-";
  in.Shown = fromStdin ? "standard input" : EchoArgument(r.InputPath);
  if (fromStdin) {
    in.Fd = 0;
#ifdef _WIN32
    _setmode(0, _O_BINARY);
#endif
    return CheckShape(in, error);
  }
  const int fd = open(r.InputPath.c_str(), OpenFlags);
  if (fd < 0) {
    // Windows refuses to open a folder at all, as no access.
    struct stat folder {};
    const int reason = errno;
    return Refuse(in,
                  std::strerror(reason == EACCES && stat(r.InputPath.c_str(), &folder) == 0 &&
                                        S_ISDIR(folder.st_mode)
                                    ? EISDIR
                                    : reason),
                  error);
  }
  in.Fd = fd;
  in.OwnsFd = true;
  struct stat info {};
  if (fstat(fd, &info) != 0) return Refuse(in, std::strerror(errno), error);
  if (S_ISDIR(info.st_mode)) return Refuse(in, std::strerror(EISDIR), error);
  if (S_ISREG(info.st_mode) && info.st_size == 0) return Refuse(in, "empty file", error);
  // A pipe cannot be read twice: what it holds is for the reader alone.
  const char* kind = S_ISREG(info.st_mode) ? SoundFileKind(fd) : nullptr;
  in.Kind = kind;
  if (r.HasRate && kind != nullptr) {
    in.UsageError = true;
    error = "--rate: " + in.Shown + " is a " + kind +
            " file, whose header gives its rate; --rate is for raw s16le input";
    return false;
  }
  if (r.HasRate) return CheckShape(in, error);

  std::string problem;
  if (IsTruncatedSoundFile(fd, info.st_size, kind, problem)) return Refuse(in, problem, error);
  // The reader takes the descriptor over and closes it with the file.
  in.OwnsFd = false;
  in.Fd = -1;
  in.File = OpenSoundFile(fd, in.RateHz, in.Channels, problem);
  if (in.File == nullptr) return Refuse(in, problem, error);
  return CheckShape(in, error);
}

namespace {

// At the end of the input: silence for as long as the resampler holds samples back.
bool FlushResampler(SampleInput& in, std::vector<float>& out) {
  if (in.Resampler.Stages == nullptr || in.Flushed) return false;
  in.Flushed = true;
  const auto held = static_cast<std::size_t>(std::ceil(in.Resampler.DelayS * in.RateHz)) + 16;
  in.Frames.assign(held, 0.0f);
  ResampleInput(in.Resampler, in.Frames.data(), static_cast<std::int32_t>(held));
  out.swap(in.Resampler.Out);
  return true;
}

}  // namespace

bool ReadSampleInput(SampleInput& in, std::vector<float>& out, std::string& error) {
  // At the receiver's own rate the samples go straight into `out`; else through the
  // resampler, whose output then changes places with `out`.
  const bool resampled = in.Resampler.Stages != nullptr;
  std::vector<float>& mono = resampled ? in.Frames : out;
  // Left at its length, so that making room for the next block writes nothing.
  if (in.File != nullptr && resampled && SoundFileHasShorts(in.File)) {
    // One channel of 16-bit samples: straight from the file into the resampler.
    const unsigned char* samples = nullptr;
    std::string problem;
    const std::int64_t count = ReadSoundFileShorts(in.File, BlockFrames, samples, problem);
    if (count < 0) return Refuse(in, problem, error);
    in.FramesRead += count;
    if (count == 0) {
      out.clear();
      return FlushResampler(in, out);
    }
    ResampleShorts(in.Resampler, samples, static_cast<std::int32_t>(count));
    out.swap(in.Resampler.Out);
    return true;
  }
  if (in.File != nullptr) {
    std::vector<float>& frames = in.Channels == 1 ? mono : in.Interleaved;
    frames.resize(static_cast<std::size_t>(BlockFrames) * static_cast<std::size_t>(in.Channels));
    std::string problem;
    const std::int64_t count = ReadSoundFile(in.File, frames.data(), BlockFrames, problem);
    if (count < 0) return Refuse(in, problem, error);
    in.FramesRead += count;
    if (count == 0) {
      // libsndfile reads a FLAC file cut off between two frames to that end without a word;
      // its header gives the exact count.
      const std::int64_t given = SoundFileFrames(in.File);
      if (in.Kind != nullptr && std::strcmp(in.Kind, "FLAC") == 0 && given > in.FramesRead) {
        return Refuse(in,
                      "truncated FLAC file: its header gives " + std::to_string(given) +
                          " frames of samples, the file holds " + std::to_string(in.FramesRead),
                      error);
      }
      out.clear();
      return FlushResampler(in, out);
    }
    mono.resize(static_cast<std::size_t>(count));
    if (in.Channels > 1) {
      for (std::int64_t i = 0; i < count; ++i) {
        mono[static_cast<std::size_t>(i)] =
            frames[static_cast<std::size_t>(i * in.Channels + in.Channel)];
      }
    }
  } else {
    in.Raw.resize(static_cast<std::size_t>(BlockFrames) * 2);
    std::int64_t n = 0;
    do {
      n = read(in.Fd, in.Raw.data() + in.PendingBytes,
               static_cast<unsigned>(in.Raw.size() - in.PendingBytes));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Refuse(in, std::strerror(errno), error);
    if (n == 0) {  // a last odd byte is no sample
      out.clear();
      return FlushResampler(in, out);
    }
    const std::size_t bytes = in.PendingBytes + static_cast<std::size_t>(n);
    if (resampled) {
      ResampleShorts(in.Resampler, in.Raw.data(), static_cast<std::int32_t>(bytes / 2));
      out.swap(in.Resampler.Out);
      in.PendingBytes = bytes % 2;
      if (in.PendingBytes != 0) in.Raw[0] = in.Raw[bytes - 1];
      return true;
    }
    mono.resize(bytes / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
      const auto v = static_cast<std::int16_t>(
          static_cast<std::uint16_t>(in.Raw[2 * i] | (in.Raw[2 * i + 1] << 8)));
      mono[i] = static_cast<float>(v) * (1.0f / 32768.0f);
    }
    in.PendingBytes = bytes % 2;
    if (in.PendingBytes != 0) in.Raw[0] = in.Raw[bytes - 1];
  }
  if (resampled) {
    ResampleInput(in.Resampler, mono.data(), static_cast<std::int32_t>(mono.size()));
    out.swap(in.Resampler.Out);
  }
  return true;
}

double InputSeconds(const SampleInput& in, std::int64_t index) {
  const double seconds = static_cast<double>(index) / SampleRateHz - in.Resampler.DelayS;
  return seconds > 0.0 ? seconds : 0.0;
}

void CloseSampleInput(SampleInput& in) {
  CloseSoundFile(in.File);
  if (in.OwnsFd && in.Fd >= 0) close(in.Fd);
  FreeInputResampler(in.Resampler);
  in.File = nullptr;
  in.Fd = -1;
}
