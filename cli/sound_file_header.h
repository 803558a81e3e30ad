// What decode learns from a sound file's own header before any reader sees it: the kind of
// file its first bytes name, and whether the file is shorter than its header says. Readers
// read a truncated file as far as it goes without a word (libsndfile takes a PCM file's
// length from the file when the header gives more), so the header is walked here, on both
// builds alike.
#pragma once

#include <cstdint>
#include <string>

// The kind of sound file whose header the file open as `fd` starts with, as messages name
// it: "WAV", "AIFF", "AU", "W64", "CAF", "Ogg" or "FLAC"; nullptr for any other bytes (raw
// samples among them).
const char* SoundFileKind(int fd);

// Whether the file of `fileBytes` bytes open as `fd`, of the `kind` SoundFileKind gave,
// ends before its samples do, or within its header; then `problem` says so, starting
// "truncated <kind> file: ". A length left unknown by a writer to a pipe (a size of 0 or
// all ones) is no truncation. Of a FLAC file only the metadata is walked: the frames are
// the reader's to check, and the count of them its header gives.
bool IsTruncatedSoundFile(int fd, std::int64_t fileBytes, const char* kind,
                          std::string& problem);
