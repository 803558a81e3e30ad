// Feeding the receiver: every sample through the front end, every SearchStride-th of its own
// to the phasing search, and the call readers advanced once per chunk of samples.
#include "decoding/receiver.h"

#include <algorithm>

#include "encoding/bit_stream.h"

namespace {

// Readers advance once per chunk of input; a chunk must stay well within the correlator
// history.
constexpr std::int32_t ChunkSamples = 1024;
static_assert(ChunkSamples / ReceiverDecimation * 4 < CorrelatorHistory);
// A search hit ends with the last bit of position 15; position 0 began this much earlier.
constexpr std::int64_t PhasingSpan = PhasingPositions * CodewordBits * BitSamples;
// Hits closer than this to a reader's start are the same call at a neighbouring timing.
constexpr std::int64_t SameCall = 3 * BitSamples / 4;
constexpr std::int32_t FinishSilence = 32768;  // input samples

// A search hit whose last window ends just before sample `after`.
void Trigger(Receiver& rx, std::int64_t after) {
  const std::int64_t start = after - PhasingSpan;
  if (InputSample(start) >= rx.ReportedFrom && InputSample(start) < rx.ReportedUntil) return;
  CallReader* idle = nullptr;
  for (CallReader& r : rx.Readers) {
    if (r.Stage == ReaderStage::Idle) {
      if (idle == nullptr) idle = &r;
      continue;
    }
    const std::int64_t d = start - r.TriggerStart;
    if (d <= SameCall && d >= -SameCall) return;
  }
  if (idle != nullptr) StartCallReader(*idle, start);
}

// Whether `call` is a record of a frame already reported: a call of the same symbols, or a
// damaged or undecodable frame, overlapping a reported one in time. Two calls of different
// symbols at once are two calls.
bool AlreadyReported(const Receiver& rx, const DecodedCall& call) {
  const std::int64_t known = rx.Reported < RecentRecords ? rx.Reported : RecentRecords;
  for (std::int64_t i = 0; i < known; ++i) {
    const ReportedRecord& old = rx.Recent[i];
    if (call.FirstSample >= old.EndSample || old.FirstSample >= call.EndSample) continue;
    if (call.Kind != RecordKind::Call) return true;
    if (old.Kind == RecordKind::Call && old.Count == call.Count &&
        std::equal(call.Symbols, call.Symbols + call.Count, old.Symbols)) {
      return true;
    }
  }
  return false;
}

void Remember(Receiver& rx, const DecodedCall& call) {
  ReportedRecord& r = rx.Recent[rx.Reported++ % RecentRecords];
  r.FirstSample = call.FirstSample;
  r.EndSample = call.EndSample;
  r.Kind = call.Kind;
  r.Count = call.Count;
  std::copy(call.Symbols, call.Symbols + call.Count, r.Symbols);
}

// Hands finished calls over, earliest end first. Gives how many were written.
std::int32_t Deliver(Receiver& rx, DecodedCall* calls, std::int32_t capacity) {
  std::int32_t written = 0;
  while (written < capacity) {
    CallReader* next = nullptr;
    for (CallReader& r : rx.Readers) {
      if (r.Stage == ReaderStage::Finished &&
          (next == nullptr || r.Result.EndSample < next->Result.EndSample)) {
        next = &r;
      }
    }
    if (next == nullptr) break;
    const DecodedCall& call = next->Result;
    next->Stage = ReaderStage::Idle;
    if (AlreadyReported(rx, call)) continue;
    Remember(rx, call);
    calls[written++] = call;
    rx.ReportedFrom = call.FirstSample;
    rx.ReportedUntil = call.EndSample;
    // Readers that started inside this call read the same call, or a part of it.
    for (CallReader& r : rx.Readers) {
      if (r.Stage != ReaderStage::Idle && InputSample(r.TriggerStart) >= call.FirstSample &&
          InputSample(r.TriggerStart) < call.EndSample) {
        r.Stage = ReaderStage::Idle;
      }
    }
  }
  return written;
}

bool Pending(const Receiver& rx) {
  for (const CallReader& r : rx.Readers) {
    if (r.Stage == ReaderStage::Finished) return true;
  }
  return false;
}

template <typename Sample>
FeedResult Feed(Receiver& rx, const Sample* samples, std::int32_t count, float scale,
                DecodedCall* calls, std::int32_t capacity) {
  FeedResult result{0, 0};
  result.Calls = Deliver(rx, calls, capacity);
  if (Pending(rx)) return result;
  std::int32_t i = 0;
  while (i < count) {
    const std::int32_t chunk = count - i < ChunkSamples ? count - i : ChunkSamples;
    PushSamples(rx.FrontEnd, samples + i, chunk, scale);
    std::int64_t found;
    while ((found = PushSearchWindows(rx.Search, rx.FrontEnd, rx.SearchNext, rx.SearchTiming)) >= 0) {
      Trigger(rx, found);
    }
    i += chunk;
    for (CallReader& r : rx.Readers) AdvanceCallReader(r, rx.FrontEnd, rx.Settings);
    result.Calls += Deliver(rx, calls + result.Calls, capacity - result.Calls);
    if (Pending(rx)) break;
  }
  result.Consumed = i;
  return result;
}

}  // namespace

void InitReceiver(Receiver& rx, const ReceiverSettings& settings) {
  InitToneFrontEnd(rx.FrontEnd);
  InitPhasingSearch(rx.Search);
  for (CallReader& r : rx.Readers) r.Stage = ReaderStage::Idle;
  rx.Settings = settings;
  rx.SearchNext = SearchStride - 1;
  rx.SearchTiming = 0;
  rx.ReportedFrom = rx.ReportedUntil = 0;
  rx.Reported = 0;
}

FeedResult FeedReceiver(Receiver& rx, const std::int16_t* samples, std::int32_t count,
                        DecodedCall* calls, std::int32_t capacity) {
  return Feed(rx, samples, count, 1.0f / 32768.0f, calls, capacity);
}

FeedResult FeedReceiver(Receiver& rx, const float* samples, std::int32_t count,
                        DecodedCall* calls, std::int32_t capacity) {
  return Feed(rx, samples, count, 1.0f, calls, capacity);
}

std::int32_t FinishReceiver(Receiver& rx, DecodedCall* calls, std::int32_t capacity) {
  static constexpr float Silence[ChunkSamples] = {};
  std::int32_t written = 0;
  std::int32_t fed = 0;
  while (written < capacity) {
    bool reading = false;
    for (const CallReader& r : rx.Readers) {
      reading = reading || r.Stage == ReaderStage::Waiting || r.Stage == ReaderStage::Reading;
    }
    if (!reading && !Pending(rx)) break;
    if (fed >= FinishSilence) {
      written += Deliver(rx, calls + written, capacity - written);
      break;
    }
    const FeedResult f = FeedReceiver(rx, Silence, ChunkSamples, calls + written, capacity - written);
    written += f.Calls;
    fed += f.Consumed;
    if (f.Consumed == 0 && f.Calls == 0) break;
  }
  return written;
}
