// Sound files on Linux: WAV files of the sample formats the program's own reader reads
// (cli/wav_reader.h) through it, to the same samples as libsndfile gives, mapped into memory
// where libsndfile took the kernel's copy and one of its own (a fifth of decode's time at
// 384 kHz); every other file, and every WAV file that reader refuses, through libsndfile,
// which gives its own messages.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/sound_file.h"
#include "cli/wav_reader.h"

struct SoundFile {
  SNDFILE* File;  // nullptr when the program's own reader reads the file
  WavReader Wav;
  sf_count_t Frames;
  std::size_t Channels;
  bool Pcm16;                        // read as 16-bit integers and scaled here
  std::vector<std::int16_t> Shorts;  // one block of them
};

const char* const SoundFileHelp =
    "a WAV file or any other sound file libsndfile reads, at {rates} samples per second with "
    "up to {channels} channels, of which --channel-index is decoded, resampled to {rate}";

namespace {

// libsndfile's "Format not recognised." as a part of a sentence.
std::string Phrase(const char* text) {
  std::string s = text != nullptr ? text : "";
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

// libsndfile's error for a file it cannot open, "File does not exist or is not a regular
// file (possibly a pipe?)", is also what it gives when its MPEG decoder cannot start on a
// file it was handed open (an MP3 file, or a WAV file of format 0x55, with no MPEG frame
// where its samples begin): here the file always exists.
constexpr int UndecodableMpeg = 7;

// Standard error goes to the null device while libsndfile runs: the MPEG decoder it calls
// writes notes of its own there ("Note: Trying to resync..."), where the program's one
// line is all that is to appear. decode reads its file on one thread, which writes
// nothing else meanwhile.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// Full scale 1.0, eight at a time.
void ShortsToFloats(const std::int16_t* in, std::size_t n, float* out) {
  using Shorts = std::int16_t __attribute__((vector_size(16)));
  using Floats = float __attribute__((vector_size(32)));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    Shorts v;
    std::memcpy(&v, in + i, sizeof v);
    const Floats f = __builtin_convertvector(v, Floats) * (1.0f / 32768.0f);
    std::memcpy(out + i, &f, sizeof f);
  }
  for (; i < n; ++i) out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
}

// Whether the program's own reader reads the file open as `fd` as libsndfile would: a WAV
// file whose samples it reads, in containers as wide as the format chunk's bits need
// (libsndfile takes the bits, and would read 16-bit samples two bytes apart however wide
// the frame). Else the file is left at its start for libsndfile.
bool OwnReaderReads(int fd, WavReader& wav) {
  std::string refused;
  if (OpenWavReader(fd, wav, refused) && (wav.BitsPerSample + 7) / 8 == wav.SampleBytes) {
    return true;
  }
  lseek(fd, 0, SEEK_SET);
  return false;
}

}  // namespace

SoundFile* OpenSoundFile(int fd, int& rateHz, int& channels, std::string& problem) {
  if (WavReader wav; OwnReaderReads(fd, wav)) {
    rateHz = wav.RateHz;
    channels = wav.Channels;
    return new SoundFile{nullptr, std::move(wav), -1, static_cast<std::size_t>(channels), false,
                         {}};
  }
  SF_INFO format{};
  SNDFILE* file = nullptr;
  {
    const QuietStandardError quiet;
    // libsndfile takes the descriptor over and closes it with the file.
    file = sf_open_fd(fd, SFM_READ, &format, SF_TRUE);
  }
  if (file == nullptr) {
    close(fd);
    problem = sf_error(nullptr) == UndecodableMpeg
                  ? "MPEG audio that libsndfile cannot decode"
                  : "no sound file that libsndfile reads (" + Phrase(sf_strerror(nullptr)) + ")";
    return nullptr;
  }
  rateHz = format.samplerate;
  channels = format.channels;
  return new SoundFile{file, {}, format.frames, static_cast<std::size_t>(format.channels),
                       (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16, {}};
}

std::int64_t ReadSoundFile(SoundFile* f, float* interleaved, std::int32_t frames,
                           std::string& problem) {
  if (f->File == nullptr) return ReadWavFrames(f->Wav, interleaved, frames, problem);
  sf_count_t count = 0;
  {
    const QuietStandardError quiet;
    if (f->Pcm16) {
      // libsndfile's own conversion of 16-bit samples to float, one at a time, took as long
      // as the receiver on a file at 384 kHz; the scale is its own, so the samples are the
      // same.
      f->Shorts.resize(static_cast<std::size_t>(frames) * f->Channels);
      count = sf_readf_short(f->File, f->Shorts.data(), frames);
      const std::size_t n = count > 0 ? static_cast<std::size_t>(count) * f->Channels : 0;
      ShortsToFloats(f->Shorts.data(), n, interleaved);
    } else {
      count = sf_readf_float(f->File, interleaved, frames);
    }
  }
  if (sf_error(f->File) != SF_ERR_NO_ERROR) {
    problem = Phrase(sf_strerror(f->File));
    return -1;
  }
  return count > 0 ? count : 0;
}

bool SoundFileHasShorts(const SoundFile* f) { return f->File == nullptr && WavHasShorts(f->Wav); }

std::int64_t ReadSoundFileShorts(SoundFile* f, std::int32_t frames, const unsigned char*& samples,
                                 std::string& problem) {
  return ReadWavShorts(f->Wav, frames, samples, problem);
}

std::int64_t SoundFileFrames(const SoundFile* f) {
  // libsndfile gives the largest count for a length it does not know (that of an Ogg file
  // whose last page is missing).
  return f->Frames >= 0 && f->Frames < SF_COUNT_MAX ? f->Frames : -1;
}

void CloseSoundFile(SoundFile* f) {
  if (f == nullptr) return;
  if (f->File == nullptr) {
    close(f->Wav.Fd);
    delete f;
    return;
  }
  const QuietStandardError quiet;
  sf_close(f->File);
  delete f;
}
