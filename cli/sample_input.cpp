// Opening and reading decode's input. A path is opened once, so that every message comes
// from the one descriptor libsndfile then reads; a WAV file's data chunk is checked against
// the file's length, since libsndfile reads a truncated one without a word.
#include "cli/sample_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "cli/argument_echo.h"

namespace {

constexpr std::int32_t BlockFrames = 16384;

std::uint32_t Little32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Whether `fd` holds a RIFF WAVE file whose data chunk runs past the file's end; then
// `problem` says by how much. A size of 0 or all ones is what a writer to a pipe leaves
// when it cannot know the length, and is no truncation.
bool IsTruncatedWav(int fd, off_t fileBytes, std::string& problem) {
  unsigned char head[12];
  if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
      std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return false;
  }
  off_t at = 12;
  unsigned char chunk[8];
  while (at + 8 <= fileBytes && pread(fd, chunk, sizeof chunk, at) == 8) {
    const std::uint32_t size = Little32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      const off_t held = fileBytes - (at + 8);
      if (size == 0 || size == 0xffffffffu || static_cast<off_t>(size) <= held) return false;
      problem = "truncated WAV file: its header gives " + std::to_string(size) +
                " bytes of samples, the file holds " + std::to_string(held);
      return true;
    }
    at += 8 + static_cast<off_t>(size) + (size & 1u);
  }
  return false;
}

// libsndfile's "Format not recognised." as a part of a sentence.
std::string Phrase(const char* text) {
  std::string s = text != nullptr ? text : "";
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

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
  if (!InitInputResampler(in.Resampler, in.RateHz)) {
    return Refuse(in, "cannot resample " + std::to_string(in.RateHz) + " samples per second",
                  error);
  }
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
    return CheckShape(in, error);
  }
  const int fd = open(r.InputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Refuse(in, std::strerror(errno), error);
  in.Fd = fd;
  in.OwnsFd = true;
  struct stat info {};
  if (fstat(fd, &info) != 0) return Refuse(in, std::strerror(errno), error);
  if (S_ISDIR(info.st_mode)) return Refuse(in, std::strerror(EISDIR), error);
  if (S_ISREG(info.st_mode) && info.st_size == 0) return Refuse(in, "empty file", error);
  if (r.HasRate) return CheckShape(in, error);

  std::string problem;
  if (S_ISREG(info.st_mode) && IsTruncatedWav(fd, info.st_size, problem)) {
    return Refuse(in, problem, error);
  }
  SF_INFO format{};
  // libsndfile takes the descriptor over and closes it with the file.
  in.File = sf_open_fd(fd, SFM_READ, &format, SF_TRUE);
  in.OwnsFd = false;
  in.Fd = -1;
  if (in.File == nullptr) {
    close(fd);
    return Refuse(in, "no sound file that libsndfile reads (" + Phrase(sf_strerror(nullptr)) + ")",
                  error);
  }
  in.RateHz = format.samplerate;
  in.Channels = format.channels;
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
  mono.clear();
  if (in.File != nullptr) {
    std::vector<float>& frames = in.Channels == 1 ? mono : in.Interleaved;
    frames.resize(static_cast<std::size_t>(BlockFrames) * static_cast<std::size_t>(in.Channels));
    const sf_count_t count = sf_readf_float(in.File, frames.data(), BlockFrames);
    if (sf_error(in.File) != SF_ERR_NO_ERROR) {
      return Refuse(in, Phrase(sf_strerror(in.File)), error);
    }
    if (count <= 0) {
      out.clear();
      return FlushResampler(in, out);
    }
    mono.resize(static_cast<std::size_t>(count));
    if (in.Channels > 1) {
      for (sf_count_t i = 0; i < count; ++i) {
        mono[static_cast<std::size_t>(i)] =
            frames[static_cast<std::size_t>(i * in.Channels + in.Channel)];
      }
    }
  } else {
    in.Raw.resize(static_cast<std::size_t>(BlockFrames) * 2);
    ssize_t n = 0;
    do {
      n = read(in.Fd, in.Raw.data() + in.PendingBytes, in.Raw.size() - in.PendingBytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Refuse(in, std::strerror(errno), error);
    if (n == 0) {  // a last odd byte is no sample
      out.clear();
      return FlushResampler(in, out);
    }
    const std::size_t bytes = in.PendingBytes + static_cast<std::size_t>(n);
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
  if (in.File != nullptr) sf_close(in.File);
  if (in.OwnsFd && in.Fd >= 0) close(in.Fd);
  FreeInputResampler(in.Resampler);
  in.File = nullptr;
  in.Fd = -1;
}
