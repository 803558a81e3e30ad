// kovra-dsc-cli: the desktop program's calls and test signals from the command line, on
// the same encoding, synthesis and audio code. Exit status 0 done, 2 usage error or
// refused field, 1 anything else that failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_options.h"
#include "cli/play_session.h"
#include "cli/sample_output.h"
#include "encoding/bit_stream.h"
#include "encoding/call_composer.h"
#include "encoding/details_validation.h"
#include "encoding/transmit_sequence.h"
#include "encoding/utc_source.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"

#ifndef KOVRA_VERSION
#define KOVRA_VERSION "0"
#endif

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", message.c_str());
  return status;
}

UtcTime fixedUtc{};
UtcTime FixedUtc() { return fixedUtc; }

void PrintNumbers(const DscSymbol* symbols, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(symbols[i]);
  }
  std::printf("%s\n", line.c_str());
}

// What picking the call type in the dialog does: check the fields, compose, lay out the
// sequence and build the current bit stream. Gives false after printing the refusal.
bool PickCall(const CliRequest& r, CallSymbols& call) {
  if (const char* refusal = CheckDetailsForCall(r.Call, r.Details)) {
    Fail(ExitUsage, refusal);
    return false;
  }
  if (r.HasUtc) {
    fixedUtc = UtcTime{r.UtcHour, r.UtcMinute, 0};
    SetUtcSource(FixedUtc);
  }
  call = ComposeCall(r.Call, r.Details);
  BuildTransmitSequence(call.Symbols, call.Count);
  BuildBitStream(TheTransmitSequence());
  return true;
}

std::int32_t RenderSignal(const CliRequest& r) {
  switch (r.Signal) {
    case CliSignal::Tone:
      return RenderTone(r.ToneHz, r.Seconds, r.Amplitude);
    case CliSignal::Dotting:
      return RenderDotting(r.Amplitude);
    case CliSignal::Call:
      break;
  }
  return RenderCurrentBitStream(r.Amplitude);
}

int Play(const CliRequest& r) {
  if (const int status = BeginPlaySession(r.Level); status != 0) return status;
  switch (r.Signal) {
    case CliSignal::Tone:
      PlayTone(r.ToneHz, r.Seconds, DefaultAmplitude);
      break;
    case CliSignal::Dotting:
      PlayDotting(DefaultAmplitude);
      break;
    case CliSignal::Call:
      TransmitCurrentBitStream(DefaultAmplitude);
      break;
  }
  return FinishPlaySession(LastBufferSampleCount());
}

int Run(const CliRequest& r) {
  CallSymbols call{};
  if (r.Signal == CliSignal::Call && !PickCall(r, call)) return ExitUsage;
  switch (r.Command) {
    case CliCommand::Symbols:
      PrintNumbers(call.Symbols, call.Count);
      return ExitDone;
    case CliCommand::Sequence: {
      const TransmitSequence& seq = TheTransmitSequence();
      PrintNumbers(seq.Symbols, seq.Length);
      return ExitDone;
    }
    case CliCommand::Bits: {
      const BitStream& stream = TheCurrentBitStream();
      std::string line(static_cast<std::size_t>(stream.Count), '0');
      for (int i = 0; i < stream.Count; ++i) {
        if (stream.Bits[i]) line[static_cast<std::size_t>(i)] = '1';
      }
      std::printf("%s\n", line.c_str());
      return ExitDone;
    }
    case CliCommand::Render:
    case CliCommand::Tone:
    case CliCommand::Dotting: {
      const std::int32_t count = RenderSignal(r);
      std::string error;
      if (!WriteSamples(r.OutputPath, r.Format, TheSampleBuffer().Samples, count, error)) {
        return Fail(ExitFailed, error);
      }
      return ExitDone;
    }
    case CliCommand::Play:
      return Play(r);
  }
  return ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(CliHelpText(""), stderr);
    return ExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::fputs(CliHelpText(argc > 2 ? argv[2] : ""), stdout);
    return ExitDone;
  }
  if (first == "--version") {
    std::printf("kovra-dsc-cli %s\n", KOVRA_VERSION);
    return ExitDone;
  }
  CliRequest request;
  std::string error;
  if (!ParseCliRequest(argc - 1, argv + 1, request, error)) return Fail(ExitUsage, error);
  if (request.Help) {
    std::fputs(CliHelpText(first), stdout);
    return ExitDone;
  }
  const int status = Run(request);
  if (std::fflush(stdout) != 0) return Fail(ExitFailed, "cannot write standard output");
  return status;
}
