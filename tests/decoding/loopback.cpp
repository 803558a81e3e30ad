// Rendering, impairing and decoding for the receiver tests, and the field comparison.
#include "tests/decoding/loopback.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "encoding/field_encoders.h"

// The heap buffer is temporary: only the n samples rendered are copied out. The braces pick the
// vector's range constructor, since pointers do not convert to samples.
std::vector<std::int16_t> RenderCall(const BitStream& bits, double amplitude) {
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t n = RenderBitStream(bits, amplitude, *buffer);
  return {buffer->Samples, buffer->Samples + n};
}

std::vector<std::int16_t> ToneSweep(double (*hz)(int), int count) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(count));
  double phase = 0.0;
  for (int n = 0; n < count; ++n) {
    // Summing the steps keeps the phase continuous when hz(n) changes; computing hz(n) * n afresh
    // would jump at each switch of tone. The step comes before the sample, so sample 0 is already
    // one step in.
    phase += TwoPi * hz(n) / SampleRateHz;
    // The peak of 20000 stays inside 16 bits, so the cast cannot overflow.
    out[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::lround(20000.0 * std::sin(phase)));
  }
  return out;
}

std::vector<std::int16_t> Impair(const std::vector<std::int16_t>& samples, const Impairments& im) {
  const auto count = static_cast<std::int32_t>(samples.size());
  // Lead, tail and rate error change the length: 48000 samples with 0.5 s of lead and 0.25 s of
  // tail need 84000. ApplyImpairments returns -1 when the output is too short.
  std::vector<std::int16_t> out(static_cast<std::size_t>(ImpairedLength(count, im)));
  ApplyImpairments(samples.data(), count, im, out.data(), static_cast<std::int32_t>(out.size()));
  return out;
}

std::vector<DecodedCall> DecodeAll(const std::vector<std::int16_t>& samples, std::int32_t block,
                                   const ReceiverSettings& settings) {
  auto rx = std::make_unique<Receiver>();
  InitReceiver(*rx, settings);
  std::vector<DecodedCall> calls;
  DecodedCall out[4];
  std::size_t at = 0;
  while (at < samples.size()) {
    // The last block is cut to what remains: 10000 samples in blocks of 4800, each consumed whole,
    // go in as 4800, 4800 and 400. `block` must be positive, or the loop never advances.
    const auto n = static_cast<std::int32_t>(
        samples.size() - at < static_cast<std::size_t>(block) ? samples.size() - at : block);
    const FeedResult r = FeedReceiver(*rx, samples.data() + at, n, out, 4);
    calls.insert(calls.end(), out, out + r.Calls);
    // Moves on by what was consumed, not by n, so samples the receiver left are offered again.
    at += static_cast<std::size_t>(r.Consumed);
  }
  const std::int32_t tail = FinishReceiver(*rx, out, 4);
  calls.insert(calls.end(), out, out + tail);
  return calls;
}

namespace {

std::string Nine(const char* id) { return std::string(id, id + 9); }

}  // namespace

// The type is checked first, then only the details its catalogue row reads. When several fields
// differ, the order of the checks decides which is named.
std::string FieldMismatch(CallType type, const MessageDetails& d, const UtcTime& utc,
                          const DecodedCall& c) {
  const CallCatalogueRow* row = FindCall(type);
  if (c.Type != type) return "type " + std::to_string(int(c.Type));
  const std::uint32_t reads = DetailsReadBy(*row);
  const auto reading = [reads](std::uint32_t f) { return (reads & f) != 0; };
  if (reading(ReadsSelfId) && c.SelfId != Nine(d.SelfId)) return "self id";
  if (reading(ReadsDistressId) && c.DistressId != Nine(d.DistressId)) return "distress id";
  // A decoded call has one address; the flags tell which detail it must match.
  if (reading(ReadsCalledId) && c.Address != Nine(d.CalledId)) return "called id";
  if (reading(ReadsGroupId) && c.Address != Nine(d.GroupId)) return "group id";
  if (reading(ReadsCoastId) && c.Address != Nine(d.CoastId)) return "coast id";
  if (reading(ReadsMmsi) && c.Address != Nine(d.Mmsi)) return "mmsi";
  if (reading(ReadsNature) && c.Nature != NatureOfDistress[d.NatureIndex].Symbol) return "nature";
  // A refusal must come back with position and time unknown, whatever the details hold. `Refuse`
  // counts only for types that read it.
  const bool refused = reading(ReadsRefuse) && d.Refuse != 0;
  if (reading(ReadsPosition)) {
    const DecodedPosition& p = c.Position;
    if (refused) {
      if (p.Known) return "declined position";
    } else if (!p.Known || p.Quadrant != QuadrantDigit(d.LatNorth, d.LonEast) ||
               p.LatitudeDegrees != TextToNumber(d.LatDeg) ||
               p.LatitudeMinutes != TextToNumber(d.LatMin) ||
               p.LongitudeDegrees != TextToNumber(d.LonDeg) ||
               p.LongitudeMinutes != TextToNumber(d.LonMin)) {
      return "position";
    }
  }
  if (reading(ReadsUtcTime)) {
    if (refused) {
      // Seconds are not compared, only hour and minute.
      if (c.Time.Known) return "declined time";
    } else if (!c.Time.Known || c.Time.Hour != utc.Hour || c.Time.Minute != utc.Minute) {
      return "time";
    }
  }
  if (reading(ReadsMode) && c.FirstTelecommand != d.Mode) return "mode";
  if (reading(ReadsCategory) && c.Category != d.Category) return "category";
  if (reading(ReadsReason) && c.SecondTelecommand != d.Reason) return "reason";
  if (reading(ReadsChannel) && ChannelNumber(c.Channel) != ChannelNumber(d.Channel)) return "channel";
  if (reading(ReadsTxChannel) && ChannelNumber(c.TxChannel) != ChannelNumber(d.TxChannel)) {
    return "second channel";
  }
  // Compares the characters; != on the arrays would compare their addresses.
  if (reading(ReadsNumber) && std::strcmp(c.Number, d.Number) != 0) return "number";
  // An absent duration is a mismatch even when zeros were expected.
  if (reading(ReadsDuration) &&
      (!c.Duration.Present || c.Duration.Hours != TextToNumber(d.DurationHours) ||
       c.Duration.Minutes != TextToNumber(d.DurationMinutes) ||
       c.Duration.Seconds != TextToNumber(d.DurationSeconds))) {
    return "duration";
  }
  return "";
}

// Texts are equal only for equal symbols, so tests can compare calls by them: the space keeps 12 3
// apart from 1 23. A count of 0 gives an empty string.
std::string SymbolText(const DscSymbol* symbols, std::int32_t count) {
  std::string out;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += std::to_string(int(symbols[i]));
  }
  return out;
}
