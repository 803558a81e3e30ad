// Sound files on Linux through libsndfile, which reads WAV and every other format it knows.
#include <sndfile.h>
#include <unistd.h>

#include "cli/sound_file.h"

struct SoundFile {
  SNDFILE* File;
  sf_count_t Frames;
};

const char* const SoundFileHelp =
    "a WAV file or any other sound file libsndfile reads, at {rates} samples per second with "
    "up to {channels} channels, of which --channel-index is decoded, resampled to 48000";

namespace {

// libsndfile's "Format not recognised." as a part of a sentence.
std::string Phrase(const char* text) {
  std::string s = text != nullptr ? text : "";
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

}  // namespace

SoundFile* OpenSoundFile(int fd, int& rateHz, int& channels, std::string& problem) {
  SF_INFO format{};
  // libsndfile takes the descriptor over and closes it with the file.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &format, SF_TRUE);
  if (file == nullptr) {
    close(fd);
    problem = "no sound file that libsndfile reads (" + Phrase(sf_strerror(nullptr)) + ")";
    return nullptr;
  }
  rateHz = format.samplerate;
  channels = format.channels;
  return new SoundFile{file, format.frames};
}

std::int64_t ReadSoundFile(SoundFile* f, float* interleaved, std::int32_t frames,
                           std::string& problem) {
  const sf_count_t count = sf_readf_float(f->File, interleaved, frames);
  if (sf_error(f->File) != SF_ERR_NO_ERROR) {
    problem = Phrase(sf_strerror(f->File));
    return -1;
  }
  return count > 0 ? count : 0;
}

std::int64_t SoundFileFrames(const SoundFile* f) {
  // libsndfile gives the largest count for a length it does not know (an Ogg file's whose
  // last page is missing).
  return f->Frames >= 0 && f->Frames < SF_COUNT_MAX ? f->Frames : -1;
}

void CloseSoundFile(SoundFile* f) {
  if (f == nullptr) return;
  sf_close(f->File);
  delete f;
}
