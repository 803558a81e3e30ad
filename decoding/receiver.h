// The VHF DSC receiver: a value the caller owns and feeds with blocks of samples at
// SampleRateHz, from a file or live, which reports each call when its last symbol is in. Inside,
// the tone front end, the phasing search and a few call readers at once, at the receiver's
// own rate (ReceiverRateHz); what it reports counts samples of its input.
#pragma once

#include <cstdint>

#include "decoding/call_parser.h"
#include "decoding/call_reader.h"
#include "decoding/phasing_search.h"
#include "decoding/tone_front_end.h"

inline constexpr int MaxCallReaders = 8;
inline constexpr int RecentRecords = 4;

// What was reported, to know a record of the same frame again.
struct ReportedRecord {
  std::int64_t FirstSample, EndSample;
  RecordKind Kind;
  std::int32_t Count;
  DscSymbol Symbols[MaxCallSymbols];
};

using ReceiverSettings = ReaderSettings;

// About 560 kB: keep it static or on the heap rather than on a thread's stack.
struct Receiver {
  ToneFrontEnd FrontEnd;
  PhasingSearch Search;
  CallReader Readers[MaxCallReaders];
  ReceiverSettings Settings;
  std::int64_t SearchNext;       // the last sample of the next window the search takes
  std::int32_t SearchTiming;     // the timing that takes it
  std::int64_t ReportedUntil;    // triggers before this input sample belong to a reported call
  std::int64_t ReportedFrom;
  ReportedRecord Recent[RecentRecords];  // the last records reported, in turn
  std::int64_t Reported;                  // records reported so far
};

struct FeedResult {
  std::int32_t Consumed;  // samples taken; fewer than given only when `calls` filled up
  std::int32_t Calls;     // calls written
};

// Sets `receiver` to its first sample, with `settings`.
void InitReceiver(Receiver& receiver, const ReceiverSettings& settings = {});

// Takes up to `count` samples and writes the calls that end among them to `calls`, in the
// order they end. When `capacity` calls are written it stops and says how many samples it
// took; feed the rest again. Samples as 16-bit values or as floats of full scale 1.0.
FeedResult FeedReceiver(Receiver& receiver, const std::int16_t* samples, std::int32_t count,
                        DecodedCall* calls, std::int32_t capacity);
FeedResult FeedReceiver(Receiver& receiver, const float* samples, std::int32_t count,
                        DecodedCall* calls, std::int32_t capacity);

// At the end of the input: feeds silence long enough for any call whose samples are all in
// to be read, and writes those calls. Gives how many.
std::int32_t FinishReceiver(Receiver& receiver, DecodedCall* calls, std::int32_t capacity);
