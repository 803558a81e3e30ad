// Every field drawn within what the call may carry: identities of their kind, positions,
// channels of the VHF band, modes of the row, telephone numbers of 1 to 16 digits.
#include "tests/support/random_details.h"

#include <cstdio>

namespace {

// A SplitMix64 generator: the state advances by a fixed odd step and the output is a scrambled
// copy of it. It uses 64-bit integer arithmetic alone, so a seed gives the same sequence on every
// platform. Each value depends on how many were drawn before it, so an added or moved draw changes
// all the fields after it.
struct Draw {
  std::uint64_t State;

  std::uint64_t Next() {
    State += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; `n` must be positive, as 0 would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

// Writes `count` digits and a terminator, so `out` needs room for count + 1 characters.
void Digits(Draw& d, char* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<char>('0' + d.Below(10));
  out[count] = '\0';
}

// Channel 01 to 28 or 60 to 88, a quarter of them in the four-digit simplex form (1078).
void Channel(Draw& d, char* out) {
  int channel = d.Below(2) == 0 ? 1 + d.Below(28) : 60 + d.Below(29);
  // 1 or 2 becomes the prefix "10" or "20": channel 78 with 1 gives "1078", which takes five
  // characters with its terminator.
  const int simplex = d.Below(4) == 0 ? 1 + d.Below(2) : 0;
  if (simplex != 0) {
    *out++ = static_cast<char>('0' + simplex);
    *out++ = '0';
  }
  *out++ = static_cast<char>('0' + channel / 10);
  *out++ = static_cast<char>('0' + channel % 10);
  *out = '\0';
}

// The array's size is deduced and bounds the print. A `limit` up to 100 keeps the result to two
// digits, 00 to 99.
template <int N>
void Number(Draw& d, char (&out)[N], int limit) {
  std::snprintf(out, N, "%02d", d.Below(limit));
}

}  // namespace

RandomCall MakeRandomCall(CallType type, std::uint64_t seed) {
  // Adding the type gives different call types different sequences from the same seed.
  Draw d{seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(type)};
  RandomCall call{};
  MessageDetails& m = call.Details;
  ResetMessageDetails(m);
  Digits(d, m.SelfId, 9);
  Digits(d, m.DistressId, 9);
  Digits(d, m.Mmsi, 9);
  Digits(d, m.CalledId, 9);
  // The last seven digits are drawn first and the prefix set afterwards. A group identity begins
  // with one zero and a digit from 1 to 9, which keeps it apart from a coast station's two zeros.
  Digits(d, m.GroupId + 2, 7);
  m.GroupId[0] = '0';
  m.GroupId[1] = static_cast<char>('1' + d.Below(9));
  Digits(d, m.CoastId + 2, 7);
  m.CoastId[0] = m.CoastId[1] = '0';
  m.NatureIndex = d.Below(NatureOfDistressCount);
  Number(d, m.LatDeg, 90);
  Number(d, m.LatMin, 60);
  std::snprintf(m.LonDeg, sizeof m.LonDeg, "%03d", d.Below(180));
  Number(d, m.LonMin, 60);
  m.LatNorth = d.Below(2);
  // Each pair of hemisphere flags is complementary: exactly one of the two is 1.
  m.LatSouth = 1 - m.LatNorth;
  m.LonEast = d.Below(2);
  m.LonWest = 1 - m.LonEast;
  Number(d, m.AreaLat, 90);
  std::snprintf(m.AreaLon, sizeof m.AreaLon, "%03d", d.Below(180));
  m.AreaNorth = d.Below(2);
  m.AreaSouth = 1 - m.AreaNorth;
  m.AreaEast = d.Below(2);
  m.AreaWest = 1 - m.AreaEast;
  Number(d, m.AreaHeight, 100);
  Number(d, m.AreaWidth, 100);
  // Working channel, second channel, neither.
  m.Channel[0] = m.TxChannel[0] = '\0';
  // 0, 1 or 2 channels: the second is filled only together with the first.
  const int channels = d.Below(3);
  if (channels >= 1) Channel(d, m.Channel);
  if (channels >= 2) Channel(d, m.TxChannel);

  // A type without a row, or a row that allows none of the three modes, falls back to telephony
  // below, so Below is not called with 0.
  const CallCatalogueRow* row = FindCall(type);
  const std::uint8_t modes = row != nullptr ? row->Modes : 0;
  DscSymbol allowed[3];
  int n = 0;
  if ((modes & AllowsTelephony) != 0) allowed[n++] = ModeTelephony;
  if ((modes & AllowsDuplex) != 0) allowed[n++] = ModeDuplexTelephony;
  if ((modes & AllowsData) != 0) allowed[n++] = ModeData;
  m.Mode = n > 0 ? allowed[d.Below(n)] : ModeTelephony;
  m.Category = d.Below(2) == 0 ? CategorySafety : CategoryUrgency;
  // The + 1 makes LastReason itself a possible draw.
  m.Reason = FirstReason + d.Below(LastReason - FirstReason + 1);
  m.Refuse = d.Below(4) == 0;
  Digits(d, m.Number, 1 + d.Below(MaxNumberDigits));
  Number(d, m.DurationHours, 100);
  Number(d, m.DurationMinutes, 60);
  Number(d, m.DurationSeconds, 60);
  // Braces evaluate their elements from left to right, so hour, minute and second come from the
  // draws in that order; function arguments would not guarantee it.
  call.Utc = UtcTime{d.Below(24), d.Below(60), d.Below(60)};
  return call;
}
