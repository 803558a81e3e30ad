// Sound files in the Windows build: WAV files through the program's own reader.
#include <unistd.h>

#include "cli/sound_file.h"
#include "cli/wav_reader.h"

// Wraps the WAV reader in a heap-allocated handle: a successful open hands it to the caller, the
// read functions forward to the reader inside it, and CloseSoundFile releases it.
struct SoundFile {
  WavReader Wav;
};

const char* const SoundFileHelp =
    "a WAV file (integer PCM of 8, 16, 24 or 32 bits, or float) at {rates} samples per second "
    "with up to {channels} channels, of which --channel-index is decoded, resampled to {rate}";

// Takes over fd whatever the outcome: a failed open closes it here and leaves rateHz and channels
// unset.
SoundFile* OpenSoundFile(int fd, int& rateHz, int& channels, std::string& problem) {
  auto* file = new SoundFile{};
  if (!OpenWavReader(fd, file->Wav, problem)) {
    close(fd);
    delete file;
    return nullptr;
  }
  rateHz = file->Wav.RateHz;
  channels = file->Wav.Channels;
  return file;
}

std::int64_t ReadSoundFile(SoundFile* file, float* interleaved, std::int32_t frames,
                           std::string& problem) {
  return ReadWavFrames(file->Wav, interleaved, frames, problem);
}

bool SoundFileHasShorts(const SoundFile* file) { return WavHasShorts(file->Wav); }

// Passes back a pointer through samples, where ReadSoundFile takes the caller's buffer.
std::int64_t ReadSoundFileShorts(SoundFile* file, std::int32_t frames,
                                 const unsigned char*& samples, std::string& problem) {
  return ReadWavShorts(file->Wav, frames, samples, problem);
}

// A WAV file's length is checked against its header before it is opened.
std::int64_t SoundFileFrames(const SoundFile*) { return -1; }

void CloseSoundFile(SoundFile* file) {
  if (file == nullptr) return;
  // The descriptor is read from the object, so this must precede the delete.
  close(file->Wav.Fd);
  delete file;
}
