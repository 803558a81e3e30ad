// Writes samples for kovra-dsc-cli: a WAV file (PCM s16, mono, 48000 Hz) or raw s16le,
// to a path or to standard output.
#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_options.h"

// Writes `count` samples to `path` ("-" is standard output) in `format` (FromPath: raw
// for "-", WAV otherwise). The whole output is made in memory first. A file is written
// under a new name in the same folder, with the permissions a new file gets, and renamed
// to `path` only when it is complete, so a failure (a full disk, a file-size limit) leaves
// an existing file of that name as it was and no partial file behind. A symbolic link is
// followed (the file it names is replaced, the link stays); a device or a pipe named by
// `path`, also through a link such as /dev/stdout, is written directly. Gives false with a
// one-line `error` naming the path and the system's reason.
bool WriteSamples(const std::string& path, SampleFormat format, const std::int16_t* samples,
                  std::int32_t count, std::string& error);
