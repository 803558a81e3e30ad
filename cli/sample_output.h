// Writes samples for kovra-dsc-cli: a WAV file in the ProgramSampleFormat or raw s16le,
// to a path or to standard output.
#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_options.h"

// Writes `count` samples to `path` ("-" is standard output) in `format` (FromPath: as
// FormatOfPath says, raw for "-", .raw and .s16, WAV otherwise). The whole output is made in memory first, then written whole
// as WriteOutputFile says (output_file.h): a file of that name is replaced only once the
// new one is complete. Gives false with a one-line `error` naming the path and the
// system's reason.
bool WriteSamples(const std::string& path, SampleFormat format, const std::int16_t* samples,
                  std::int32_t count, std::string& error);
