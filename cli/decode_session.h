// decode and listen alike: a receiver fed block by block, and each call's record printed
// and flushed as soon as the receiver reports it; damaged and undecodable frames only with
// --damaged. Each call's NMEA sentence goes to the network too when an NMEA sink is given.
#pragma once

#include <cstdint>
#include <memory>

#include "cli/call_records.h"
#include "cli/cli_options.h"
#include "cli/nmea_sink.h"
#include "decoding/receiver.h"

// A receiver, too large for a stack, with where its calls go.
struct CallPrinter {
  std::unique_ptr<Receiver> Rx;
  RecordFormat Format;
  bool ReportDamaged;  // the receiver reports damaged and undecodable frames, and they print
  // Where a call the receiver placed at its own sample `index` began in the input.
  CallPlace (*Place)(const void* context, std::int64_t index);
  const void* Context;
  NmeaSink* Nmea;        // where each call's sentence goes beside its record; nullptr: nowhere
  std::int64_t Printed;  // calls printed so far
};

// With the request's --format and --damaged, and `nmea` (open, or nullptr) for the sentences.
void InitCallPrinter(CallPrinter& printer, const CliRequest& request,
                     CallPlace (*place)(const void*, std::int64_t), const void* context,
                     NmeaSink* nmea = nullptr);

// Feeds `count` samples at SampleRateHz (floats of full scale 1.0, or 16-bit values)
// and prints every call that ends among them. Gives false when standard output fails.
bool FeedCallPrinter(CallPrinter& printer, const float* samples, std::int32_t count);
bool FeedCallPrinter(CallPrinter& printer, const std::int16_t* samples, std::int32_t count);

// At the end of the input: prints the calls whose samples are all in.
bool FinishCallPrinter(CallPrinter& printer);

// decode: reads the request's input to its end. 0 when it was read whole (whether or not it
// held a call); 1 with one line on standard error when it could not be opened or read, or
// the NMEA sink could not be opened (before anything is read); 2 with one line when the
// options do not fit it (--rate with a sound file).
int DecodeRecording(const CliRequest& request);
