// The sound files decode reads, behind one small interface with one implementation per
// platform: on Linux the program's own WAV reader for the WAV files it reads and libsndfile
// for the rest (sound_file_sndfile.cpp), the WAV reader alone on Windows (sound_file_wav.cpp),
// where there is no libsndfile.
#pragma once

#include <cstdint>
#include <string>

struct SoundFile;  // defined by each implementation

// decode's help on what FILE may be, with {rates} and {channels} for the reader's limits
// and {rate} for the receiver's.
extern const char* const SoundFileHelp;

// Reads the header of the file open as `fd` (from its start) and takes the descriptor over,
// also when it fails. Gives the file with its rate and channel count, or nullptr with a
// phrase in `problem` ("no sound file that libsndfile reads (format not recognised)").
SoundFile* OpenSoundFile(int fd, int& rateHz, int& channels, std::string& problem);

// Reads up to `frames` frames of interleaved samples of full scale 1.0 into `interleaved`.
// Gives how many; 0 at the end; -1 with a phrase in `problem` when reading failed.
std::int64_t ReadSoundFile(SoundFile* file, float* interleaved, std::int32_t frames,
                           std::string& problem);

// Whether ReadSoundFileShorts reads the file: one channel of 16-bit integers that the
// program's own WAV reader reads, so that they need no conversion before the resampler.
bool SoundFileHasShorts(const SoundFile* file);

// Up to `frames` samples of such a file as 16-bit little-endian integers, at `samples`
// until the next read. Gives how many as ReadSoundFile does.
std::int64_t ReadSoundFileShorts(SoundFile* file, std::int32_t frames,
                                 const unsigned char*& samples, std::string& problem);

// The frames the file's header gives; -1 when it gives none or the reader does not say.
std::int64_t SoundFileFrames(const SoundFile* file);

// Closes the file and its descriptor. Nothing for nullptr.
void CloseSoundFile(SoundFile* file);
