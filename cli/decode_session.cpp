// The receive loop of decode and listen, and decode's reading of a file or standard input
// through it.
#include "cli/decode_session.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/sample_input.h"

namespace {

// Room for one batch, not a limit on the calls in a block: Feed goes on from where the receiver
// stopped, and FinishCallPrinter asks again after a full batch.
constexpr std::int32_t CallCapacity = 8;

// Stops at the first record that standard output refuses; the rest of the batch is then neither
// printed nor sent.
bool Print(CallPrinter& p, const DecodedCall* calls, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    std::string record = CallRecord(calls[i], p.Format, p.Place(p.Context, calls[i].FirstSample),
                                    p.ReportDamaged);
    // Nothing for a damaged frame without --damaged, or in NMEA.
    if (!record.empty()) {
#ifdef _WIN32
      // Standard output is text there, whose every line end becomes CR LF: a sentence's own
      // CR LF would come out with two CRs.
      for (std::size_t at = record.find("\r\n"); at != std::string::npos;
           at = record.find("\r\n", at)) {
        // Only the CR goes, so `at` is now on the LF and the search resumes there.
        record.erase(at, 1);
      }
#endif
      // The flush also brings out a write error here, which fputs alone may leave in the buffer.
      if (std::fputs(record.c_str(), stdout) < 0 || std::fflush(stdout) != 0) return false;
      ++p.Printed;
    }
    if (p.Nmea != nullptr) SendNmeaSentence(*p.Nmea, CallNmea(calls[i]));  // none if damaged
  }
  return true;
}

template <typename Sample>
bool Feed(CallPrinter& p, const Sample* samples, std::int32_t count) {
  DecodedCall calls[CallCapacity];
  std::int32_t at = 0;
  while (at < count) {
    // The receiver may take less than it is offered: after 600 of 1000 samples, the next pass
    // offers the 400 from samples + 600.
    const FeedResult f = FeedReceiver(*p.Rx, samples + at, count - at, calls, CallCapacity);
    if (!Print(p, calls, f.Calls)) return false;
    at += f.Consumed;
  }
  return true;
}

struct RecordingPlace {
  const SampleInput* Input;
};

// Goes by way of time, since the receiver's sample numbers are not the recording's: 2.5 s into a
// 44100 Hz input is its sample 110250. Rounded, as the product can fall just below a whole number.
CallPlace PlaceInRecording(const void* context, std::int64_t index) {
  const SampleInput& in = *static_cast<const RecordingPlace*>(context)->Input;
  const double seconds = InputSeconds(in, index);
  return CallPlace{seconds, std::llround(seconds * in.RateHz)};
}

int Failed(const std::string& message, int status = 1) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", message.c_str());
  return status;
}

}  // namespace

void InitCallPrinter(CallPrinter& p, const CliRequest& r,
                     CallPlace (*place)(const void*, std::int64_t), const void* context,
                     NmeaSink* nmea) {
  // Allocated once; a printer set up again keeps its receiver, which InitReceiver sets anew.
  if (!p.Rx) p.Rx = std::make_unique<Receiver>();
  ReceiverSettings settings;
  settings.ReportDamaged = r.ReportDamaged;
  InitReceiver(*p.Rx, settings);
  p.Format = r.Records;
  p.ReportDamaged = r.ReportDamaged;
  p.Place = place;
  // Kept as a pointer and read at each call printed, so the context must outlive the printer's
  // use.
  p.Context = context;
  p.Nmea = nmea;
  p.Printed = 0;
}

bool FeedCallPrinter(CallPrinter& p, const float* samples, std::int32_t count) {
  return Feed(p, samples, count);
}

bool FeedCallPrinter(CallPrinter& p, const std::int16_t* samples, std::int32_t count) {
  return Feed(p, samples, count);
}

bool FinishCallPrinter(CallPrinter& p) {
  DecodedCall calls[CallCapacity];
  for (;;) {
    const std::int32_t n = FinishReceiver(*p.Rx, calls, CallCapacity);
    if (!Print(p, calls, n)) return false;
    // A full batch may have left calls behind: 11 come as 8 and 3, while exactly 8 take a second,
    // empty round.
    if (n < CallCapacity) return true;
  }
}

int DecodeRecording(const CliRequest& r) {
  SampleInput input;
  std::string error;
  if (!OpenSampleInput(r, input, error)) {
    CloseSampleInput(input);
    return Failed(error, input.UsageError ? 2 : 1);
  }
  NmeaSink nmea;
  if (!OpenNmeaSink(r.Nmea, nmea, error)) {
    CloseSampleInput(input);
    return Failed(error);
  }
  RecordingPlace place{&input};
  CallPrinter printer;
  InitCallPrinter(printer, r, PlaceInRecording, &place, &nmea);
  std::vector<float> block;
  bool printed = true;
  // Reading ends with false both at the end of the input and on a failure; only `error` tells them
  // apart.
  while (printed && ReadSampleInput(input, block, error)) {
    printed = FeedCallPrinter(printer, block.data(), static_cast<std::int32_t>(block.size()));
  }
  // A read error skips the finish and makes `printed` false too, so `error` must be looked at
  // first below.
  printed = printed && error.empty() && FinishCallPrinter(printer);
  CloseSampleInput(input);
  CloseNmeaSink(nmea);
  if (!error.empty()) return Failed(error);
  if (!printed) return Failed(std::string("standard output: ") + std::strerror(errno));
  return 0;
}
