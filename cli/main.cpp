// kovra-dsc-cli: the desktop program's calls and test signals from the command line, on
// the same encoding, synthesis and audio code. Exit status 0 done, 2 usage error or
// refused field, 1 anything else that failed.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/utc_source.h"
#include "cli/call_records.h"
#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "cli/decode_session.h"
#include "cli/listen_session.h"
#include "cli/play_session.h"
#include "cli/sample_output.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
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

// The file is written as asked, clipped samples and all (a receiver may be tested on a
// clipped signal); the line says how much and what keeps the peaks inside.
void WarnClipped(std::int32_t clipped, std::int32_t written, const Impairments& im) {
  char share[32] = "less than 0.1%";
  if (std::int64_t{clipped} * 1000 >= written) {
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * clipped / written);
  }
  std::fprintf(stderr, "kovra-dsc-cli: warning: %s of the samples clipped, %d of %d (%s)\n", share,
               static_cast<int>(clipped), static_cast<int>(written),
               std::isfinite(im.SnrDb) ? "lower --amplitude or raise --snr" : "lower --amplitude");
}

// decode --format symbols prints a received call's symbols through the same function.
void PrintNumbers(const DscSymbol* symbols, int count) {
  std::fputs(SymbolLine(symbols, count).c_str(), stdout);
}

// What picking the call type in the dialog does: check the fields, compose at the
// request's time, lay out the sequence and build the bit stream. Gives false after
// printing the refusal, which begins with the option that set the refused field.
bool PrepareRequestedCall(const CliRequest& r, PreparedCall& call) {
  if (std::string error; !CheckCliDetails(r, error)) {
    Fail(ExitUsage, error);
    return false;
  }
  const UtcTime utc = r.HasUtc ? UtcTime{r.UtcHour, r.UtcMinute, 0} : SystemUtcTime();
  call = PrepareCall(r.Call, r.Details, utc);
  if (call.Refusal == nullptr) return true;
  Fail(ExitUsage, call.Refusal);
  return false;
}

// The samples of a call or the dot pattern, in the session's sample buffer.
std::int32_t RenderSignal(const CliRequest& r, Session& session) {
  if (r.Signal == CliSignal::Dotting) {
    return RenderDotting(r.Amplitude, session.CurrentBitStream, session.Samples);
  }
  return RenderBitStream(session.CurrentBitStream, r.Amplitude, session.Samples);
}

// The tone as RenderTone makes it, sample for sample, but as long as --seconds asks: a
// file is not bound by the sample buffer that play fills.
std::vector<std::int16_t> ToneSamples(const CliRequest& r) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(r.Seconds * SampleRateHz) + 1);
  const std::int32_t count =
      GenerateTone(r.ToneHz, r.Seconds, SampleRateHz, FullScale * r.Amplitude, samples.data(),
                   static_cast<std::int32_t>(samples.size()));
  samples.resize(static_cast<std::size_t>(count));
  return samples;
}

int Play(const CliRequest& r, Session& session) {
  if (const int status = BeginPlaySession(r.Level, r.Device); status != 0) return status;
  std::int32_t handed = -1;
  switch (r.Signal) {
    case CliSignal::Tone:
      handed = PlayTone(session, r.ToneHz, r.Seconds, DefaultAmplitude);
      break;
    case CliSignal::Dotting:
      handed = PlayDotting(session, DefaultAmplitude);
      break;
    case CliSignal::Call:
    case CliSignal::Recording:
    case CliSignal::Live:
      handed = TransmitCurrentBitStream(session, DefaultAmplitude);
      break;
  }
  return FinishPlaySession(handed);
}

int Run(const CliRequest& r) {
  if (r.Command == CliCommand::Calls) {
    std::fputs(CliCallsListing().c_str(), stdout);
    return ExitDone;
  }
  if (r.Command == CliCommand::Devices) {
    std::string listing;
    int status = ListOutputDevices(listing);
    if (status == 0) status = ListInputDevices(listing);
    if (status == 0) std::fputs(listing.c_str(), stdout);
    return status;
  }
  if (r.Command == CliCommand::Decode) return DecodeRecording(r);
  if (r.Command == CliCommand::Listen) return ListenLive(r);
  Session& session = TheSession();
  PreparedCall call{};
  if (r.Signal == CliSignal::Call) {
    if (!PrepareRequestedCall(r, call)) return ExitUsage;
    session.CurrentBitStream = call.Bits;
  }
  switch (r.Command) {
    case CliCommand::Symbols:
      PrintNumbers(call.Symbols.Symbols, call.Symbols.Count);
      return ExitDone;
    case CliCommand::Sequence:
      PrintNumbers(call.Sequence.Symbols, call.Sequence.Length);
      return ExitDone;
    case CliCommand::Bits: {
      const BitStream& stream = call.Bits;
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
      std::vector<std::int16_t> tone;
      const std::int16_t* samples = session.Samples.Samples;
      std::int32_t count = 0;
      if (r.Signal == CliSignal::Tone) {
        tone = ToneSamples(r);
        samples = tone.data();
        count = static_cast<std::int32_t>(tone.size());
      } else {
        count = RenderSignal(r, session);
      }
      std::int32_t written = count;
      std::int32_t clipped = 0;
      std::vector<std::int16_t> impaired;
      if (ImpairsSamples(r.Impair)) {
        impaired.resize(static_cast<std::size_t>(ImpairedLength(count, r.Impair)));
        written = ApplyImpairments(samples, count, r.Impair, impaired.data(),
                                   static_cast<std::int32_t>(impaired.size()), &clipped);
        samples = impaired.data();
      }
      std::string error;
      if (!WriteSamples(r.OutputPath, r.Format, samples, written, error)) {
        return Fail(ExitFailed, error);
      }
      if (clipped > 0) WarnClipped(clipped, written, r.Impair);
      return ExitDone;
    }
    case CliCommand::Play:
      return Play(r, session);
    case CliCommand::Calls:
    case CliCommand::Devices:
    case CliCommand::Decode:
    case CliCommand::Listen:
      break;
  }
  return ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Beyond a file-size limit a write then fails with EFBIG and is reported, instead of the
  // signal ending the program with a partial file.
  // (Windows has no such limit and no such signal.)
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  if (argc < 2) {
    std::fputs(CliHelpText("").c_str(), stderr);
    return ExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::fputs(CliHelpText(argc > 2 ? argv[2] : "").c_str(), stdout);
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
    std::fputs(CliHelpText(first).c_str(), stdout);
    return ExitDone;
  }
  const int status = Run(request);
  if (std::fflush(stdout) != 0) {
    return Fail(ExitFailed, std::string("standard output: ") + std::strerror(errno));
  }
  return status;
}
