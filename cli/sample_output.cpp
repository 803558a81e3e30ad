// The samples as a WAV file or raw s16le, made in memory, then handed whole to the
// platform's file writing (output_file.h).
#include "cli/sample_output.h"

#include <vector>

#include "cli/output_file.h"
#include "cli/wav_file.h"

namespace {

void AppendRaw(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& out) {
  out.reserve(static_cast<std::size_t>(count) * 2);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
  }
}

}  // namespace

bool WriteSamples(const std::string& path, SampleFormat format, const std::int16_t* samples,
                  std::int32_t count, std::string& error) {
  const bool toStdout = path == "-";
  const bool wav = format == SampleFormat::Wav ||
                   (format == SampleFormat::FromPath && FormatOfPath(path) == SampleFormat::Wav);
  std::vector<unsigned char> bytes;
  if (wav) {
    AppendWav(samples, count, bytes);
  } else {
    AppendRaw(samples, count, bytes);
  }
  if (toStdout) return WriteStandardOutput(bytes, error);
  return WriteOutputFile(path, bytes, error);
}
