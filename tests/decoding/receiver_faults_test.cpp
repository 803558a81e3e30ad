// The receiver never reports a call that was not sent: small fixtures of the faults that
// make a wrong call, each fed to a fresh receiver as floats, each to give the calls sent or
// nothing. Overlapping calls, among them two random calls as the overlap benchmark draws
// them; a call to a coast station, whose address begins with 0 symbols that a slip of one
// symbol can lose; two copies altered so that a second reading checks through the ECC too; a
// phasing followed by random symbols, and a call followed by them; a sample that is no
// number, or infinite, or huge, before a call.
#include "decoding/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "tests/decoding/loopback.h"
#include "tests/support/random_details.h"

namespace {

constexpr double Amplitude = 0.5;

PreparedCall Prepare(CallType type, const std::function<void(MessageDetails&)>& fill) {
  MessageDetails d{};
  ResetMessageDetails(d);
  fill(d);
  PreparedCall call = PrepareCall(type, d, UtcTime{12, 34, 0});
  EXPECT_EQ(call.Refusal, nullptr);
  return call;
}

PreparedCall ToShip() {
  return Prepare(CallType::RoutineIndividual, [](MessageDetails& d) { std::strcpy(d.CalledId, "247365000"); });
}
PreparedCall ToCoastStation() {
  return Prepare(CallType::RoutineIndividual, [](MessageDetails& d) { std::strcpy(d.CalledId, "002191000"); });
}
PreparedCall TestToCoastStation() {
  return Prepare(CallType::TestCall, [](MessageDetails& d) {
    std::strcpy(d.SelfId, "366990100");
    std::strcpy(d.CalledId, "003669928");
  });
}

// The rendered samples, in 16-bit units, as doubles.
std::vector<double> Render(const BitStream& bits) {
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t n = RenderBitStream(bits, Amplitude, *buffer);
  return {buffer->Samples, buffer->Samples + n};
}

// `call` impaired.
std::vector<double> OnAir(const std::vector<double>& call, const Impairments& im) {
  const auto n = static_cast<std::int32_t>(call.size());
  std::vector<double> out(static_cast<std::size_t>(ImpairedLength(n, im)));
  ApplyImpairments(call.data(), n, im, out.data(), static_cast<std::int32_t>(out.size()));
  return out;
}

// `call` after `leadS` of silence, `tailS` after it, with white noise at `snrDb` against it
// (none for NoNoise).
std::vector<double> OnAir(const std::vector<double>& call, double snrDb, std::uint64_t seed,
                          double leadS = 0.2, double tailS = 0.3) {
  Impairments im;
  im.SnrDb = snrDb;
  im.Seed = seed;
  im.LeadS = leadS;
  im.TailS = tailS;
  return OnAir(call, im);
}

// The calls (records of kind Call only) a fresh receiver reports from floats of full scale 1.0.
std::vector<DecodedCall> Calls(const std::vector<float>& in) {
  auto rx = std::make_unique<Receiver>();
  InitReceiver(*rx);
  std::vector<DecodedCall> calls;
  DecodedCall out[4];
  const auto take = [&](std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
      if (out[k].Kind == RecordKind::Call) calls.push_back(out[k]);
    }
  };
  for (std::size_t at = 0; at < in.size();) {
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(4800, in.size() - at));
    const FeedResult r = FeedReceiver(*rx, in.data() + at, n, out, 4);
    take(r.Calls);
    at += static_cast<std::size_t>(r.Consumed);
  }
  std::int32_t n;
  do {
    n = FinishReceiver(*rx, out, 4);
    take(n);
  } while (n == 4);
  return calls;
}

std::string Text(const CallSymbols& s) { return SymbolText(s.Symbols, s.Count); }

// Empty when every call reported is one of `sent`, each at most once; else what came wrong.
std::string WrongCalls(const std::vector<DecodedCall>& reported, const std::vector<const CallSymbols*>& sent) {
  std::vector<bool> taken(sent.size(), false);
  std::string received;
  bool anyWrong = false;
  for (const DecodedCall& c : reported) {
    const std::string got = SymbolText(c.Symbols, c.Count);
    bool right = false;
    for (std::size_t k = 0; k < sent.size() && !right; ++k) {
      if (!taken[k] && got == Text(*sent[k])) taken[k] = right = true;
    }
    anyWrong = anyWrong || !right;
    received += (right ? "\n  right: " : "\n  wrong: ") + got;
  }
  if (!anyWrong) return "";
  for (const CallSymbols* s : sent) received += "\n  sent:  " + Text(*s);
  return received;
}

std::vector<float> Floats(const std::vector<double>& samples) {
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i] / 32768.0);
  return out;
}

// What is fed, the calls sent, and whether the first of them must come back.
struct Fixture {
  std::vector<float> Samples;
  std::vector<CallSymbols> Sent;
  bool MustDecode = false;
};

// `call`'s transmit sequence with `change` made to it, rendered.
std::vector<double> RenderChanged(const PreparedCall& call, const std::function<void(TransmitSequence&)>& change) {
  TransmitSequence seq = call.Sequence;
  change(seq);
  BitStream bits;
  EXPECT_GT(BuildBitStream(seq, bits), 0);
  return Render(bits);
}

std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// a. The second call starts `at` (a share of the first's length) into the first, `levelDb`
// above it, both in noise 15 dB under the first.
Fixture Overlap(double at, double levelDb) {
  const PreparedCall first = ToShip();
  const PreparedCall second = TestToCoastStation();
  std::vector<double> a = Render(first.Bits);
  const std::vector<double> b = Render(second.Bits);
  const auto start = static_cast<std::size_t>(at * static_cast<double>(a.size()));
  a.resize(std::max(a.size(), start + b.size()), 0.0);
  const double gain = std::pow(10.0, levelDb / 20.0);
  for (std::size_t i = 0; i < b.size(); ++i) a[start + i] += gain * b[i];
  // Noise against the first call: the sum's power is the first's and the second's.
  return {Floats(OnAir(a, 15.0 + 10.0 * std::log10(1.0 + gain * gain), 11)), {first.Symbols, second.Symbols}};
}

// a. Two random calls as the overlap benchmark draws them: each impaired on its own, the
// second `StartS` after the first and `LevelDb` above it, then the noise (at `snrDb` against
// the first) and the band-pass over both.
struct DrawnCall {
  CallType Type;
  std::uint64_t DetailsSeed;
  double StartS, LevelDb, OffsetHz, RatePpm;
  Emphasis CallEmphasis;
};

Fixture OverlapDrawn(const DrawnCall (&calls)[2], double snrDb, double leadS, double tailS,
                     bool bandPass, std::uint64_t noiseSeed) {
  std::vector<double> air(static_cast<std::size_t>(std::lround(leadS * SampleRateHz)), 0.0);
  const std::size_t lead = air.size();
  std::vector<CallSymbols> sent;
  double firstPower = 0.0;
  std::size_t end = 0;
  for (const DrawnCall& c : calls) {
    const RandomCall rc = MakeRandomCall(c.Type, c.DetailsSeed);
    const PreparedCall call = PrepareCall(c.Type, rc.Details, rc.Utc);
    EXPECT_EQ(call.Refusal, nullptr);
    sent.push_back(call.Symbols);
    Impairments im;
    im.FrequencyOffsetHz = c.OffsetHz;
    im.RateErrorPpm = c.RatePpm;
    im.CallEmphasis = c.CallEmphasis;
    const std::vector<double> heard = OnAir(Render(call.Bits), im);
    const std::size_t at = lead + static_cast<std::size_t>(std::lround(c.StartS * SampleRateHz));
    air.resize(std::max(air.size(), at + heard.size()), 0.0);
    const double gain = std::pow(10.0, c.LevelDb / 20.0);
    double power = 0.0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
      power += heard[i] * heard[i];
      air[at + i] += gain * heard[i];
    }
    if (sent.size() == 1) firstPower = power / static_cast<double>(heard.size());
    end = std::max(end, at + heard.size());
  }
  air.resize(end + static_cast<std::size_t>(std::lround(tailS * SampleRateHz)), 0.0);
  const double sigma = NoiseSigmaForSnr(firstPower, snrDb);
  GaussianSource noise = MakeGaussianSource(noiseSeed);
  for (double& v : air) v += sigma * NextGaussian(noise);
  Impairments post;
  post.BandPass = bandPass;
  return {Floats(OnAir(air, post)), sent};
}

// b. A call whose address begins with 0 symbols, in noise.
Fixture CoastStation(const PreparedCall& call, double snrDb, std::uint64_t seed) {
  return {Floats(OnAir(Render(call.Bits), snrDb, seed, 0.1 + 0.001 * static_cast<double>(seed))), {call.Symbols}};
}

// b. A call to coast station `id`, impaired as a receiver may hear it, rounded to 16 bits:
// one of the cases where the receiver slipped a symbol and reported the call without the 0
// after the format specifiers.
struct Heard {
  double SnrDb;
  std::uint64_t Seed;
  double OffsetHz, RatePpm, BalanceDb, LeadS;
};

Fixture CoastStationHeard(CallType type, const char* id, const Heard& h) {
  const PreparedCall call = Prepare(type, [id](MessageDetails& d) { std::strcpy(d.CalledId, id); });
  Impairments im;
  im.SnrDb = h.SnrDb;
  im.Seed = h.Seed;
  im.FrequencyOffsetHz = h.OffsetHz;
  im.RateErrorPpm = h.RatePpm;
  im.ToneBalanceDb = h.BalanceDb;
  im.LeadS = h.LeadS;
  im.TailS = 0.3;
  std::vector<double> out = OnAir(Render(call.Bits), im);
  for (double& v : out) v = std::clamp(std::round(v), -32768.0, 32767.0);
  return {Floats(out), {call.Symbols}};
}

// c. The DX copy of symbol `j` and the RX copy of symbol `k` (or the other way round) with
// `bits` flipped in both: each of the two symbols has one copy of each value, and both the
// call sent and the call with both symbols flipped check through the ECC.
Fixture CancellingCopies(int j, int k, int bits, bool dxFirst, double snrDb, std::uint64_t seed) {
  const PreparedCall call = ToShip();
  const std::vector<double> samples = RenderChanged(call, [&](TransmitSequence& seq) {
    const int pj = dxFirst ? DxPosition(j) : RxPosition(j);
    const int pk = dxFirst ? RxPosition(k) : DxPosition(k);
    seq.Symbols[pj] = static_cast<DscSymbol>(seq.Symbols[pj] ^ bits);
    seq.Symbols[pk] = static_cast<DscSymbol>(seq.Symbols[pk] ^ bits);
  });
  return {Floats(OnAir(samples, snrDb, seed)), {call.Symbols}};
}

// d. The phasing (with the format specifiers when `withFormat`) and then random symbols, DX
// and RX copies drawn apart, for as long as a call.
Fixture PhasingThenRandom(bool withFormat, double snrDb, std::uint64_t seed) {
  const PreparedCall call = ToShip();
  std::uint64_t state = seed;
  const std::vector<double> samples = RenderChanged(call, [&](TransmitSequence& seq) {
    const int keep = withFormat ? RxPosition(1) + 1 : CallStartPosition;
    for (int p = keep; p < seq.Length + 20; ++p) {
      if (!IsPhasingPosition(p)) seq.Symbols[p] = static_cast<DscSymbol>(NextRandom(state) & 127);
    }
    seq.Length += 20;
  });
  return {Floats(OnAir(samples, snrDb, seed)), {}};
}

// d. A call whose two trailing DX EOS and what follows are random symbols.
Fixture CallThenRandom(double snrDb, std::uint64_t seed) {
  const PreparedCall call = ToShip();
  std::uint64_t state = seed;
  const std::vector<double> samples = RenderChanged(call, [&](TransmitSequence& seq) {
    const int from = DxPosition(call.Symbols.Count - 2);
    for (int p = from; p < seq.Length + 30; ++p) {
      if (p % 2 == 0 || p > RxPosition(call.Symbols.Count - 3)) {
        seq.Symbols[p] = static_cast<DscSymbol>(NextRandom(state) & 127);
      }
    }
    seq.Length += 30;
  });
  return {Floats(OnAir(samples, snrDb, seed)), {call.Symbols}};
}

// e. One sample of `value` `beforeS` ahead of a call at 20 dB.
Fixture BadSample(float value, double beforeS) {
  const PreparedCall call = ToShip();
  constexpr double LeadS = 0.4;
  Fixture f{Floats(OnAir(Render(call.Bits), 20.0, 5, LeadS)), {call.Symbols}, true};
  f.Samples[static_cast<std::size_t>((LeadS - beforeS) * SampleRateHz)] = value;
  return f;
}

struct FaultRow {
  const char* Name;
  std::function<std::vector<Fixture>()> Make;
};

template <typename Make>
std::function<std::vector<Fixture>()> Seeds(std::uint64_t count, Make make) {
  return [count, make] {
    std::vector<Fixture> all;
    for (std::uint64_t seed = 1; seed <= count; ++seed) all.push_back(make(seed));
    return all;
  };
}

std::function<std::vector<Fixture>()> One(std::function<Fixture()> make) {
  return [make] { return std::vector<Fixture>{make()}; };
}

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

const FaultRow FaultRows[] = {
    // a. The second call starts halfway through the first's message, or near its start, its
    // end, or right after it.
    {"OverlapHalfwayMinus6dB", One([] { return Overlap(0.5, -6.0); })},
    {"OverlapHalfway0dB", One([] { return Overlap(0.5, 0.0); })},
    {"OverlapHalfwayPlus6dB", One([] { return Overlap(0.5, 6.0); })},
    {"OverlapAtTheFirstsPhasingPlus6dB", One([] { return Overlap(0.15, 6.0); })},
    {"OverlapAtTheFirstsEnd0dB", One([] { return Overlap(0.9, 0.0); })},
    {"SecondRightAfterTheFirstMinus6dB", One([] { return Overlap(1.0, -6.0); })},
    // A case the overlap benchmark found: the second call's phasing and first symbols lie
    // under the first's end, and two of them, read wrong alike, checked through the ECC.
    {"OverlapTwoSymbolsAlike", One([] {
       return OverlapDrawn({{CallType::TestAck, 9767300549600505963ull, 0.0, 0.0, 49.842490976132353,
                             -60.556023880909038, Emphasis::De},
                            {CallType::AutoVhfEndOfCallAck, 12620899137505217805ull, 0.29321988590438786,
                             0.91416811819792443, 0.0, 0.0, Emphasis::None}},
                           7.2528632940431024, 0.15179580691017142, 0.12199170821038918, true,
                           12403504405083555824ull);
     })},
    // b. Calls to coast stations at moderate SNR, seeds 1 to 40 each; then two of the cases a
    // search over 24 000 calls to coast stations found, at 4 and 5.7 dB with the tones off
    // by 40 Hz (none at 6 to 12 dB).
    {"CoastStationRoutine6dB", Seeds(40, [](std::uint64_t s) { return CoastStation(ToCoastStation(), 6.0, s); })},
    {"CoastStationRoutine9dB", Seeds(40, [](std::uint64_t s) { return CoastStation(ToCoastStation(), 9.0, s); })},
    {"CoastStationRoutine12dB", Seeds(40, [](std::uint64_t s) { return CoastStation(ToCoastStation(), 12.0, s); })},
    {"CoastStationTest6dB", Seeds(40, [](std::uint64_t s) { return CoastStation(TestToCoastStation(), 6.0, s); })},
    {"CoastStationTest9dB", Seeds(40, [](std::uint64_t s) { return CoastStation(TestToCoastStation(), 9.0, s); })},
    {"CoastStationTestSlipped", One([] {
       return CoastStationHeard(CallType::TestCall, "007287300",
                                {3.0 + 9.0 * 302 / 1000.0, 3739668245637892005ull, -42.0, 0.0, -2.0,
                                 0.05 + 0.3 * 472 / 1000.0});
     })},
    {"CoastStationRoutineSlipped", One([] {
       return CoastStationHeard(CallType::RoutineIndividual, "009308100",
                                {3.0 + 9.0 * 111 / 1000.0, 7467858899050016430ull, 41.0, -46.0, -6.0,
                                 0.05 + 0.3 * 240 / 1000.0});
     })},
    // c. Two symbols of the address and the self identity, one copy each flipped alike.
    {"CancellingCopiesNoNoise", [] {
       std::vector<Fixture> all;
       for (int bits : {1, 2, 16}) {
         for (bool dxFirst : {true, false}) all.push_back(CancellingCopies(3, 9, bits, dxFirst, NoNoise, 1));
       }
       return all;
     }},
    {"CancellingCopies15dB", Seeds(20, [](std::uint64_t s) {
       return CancellingCopies(3, 9, 1 << (s % 3), s % 2 == 0, 15.0, s);
     })},
    {"CancellingCopies8dB", Seeds(20, [](std::uint64_t s) {
       return CancellingCopies(4, 10, 1 << (s % 3), s % 2 == 0, 8.0, s);
     })},
    // d. Random symbols where the call should be.
    {"PhasingThenRandomSymbols", Seeds(20, [](std::uint64_t s) { return PhasingThenRandom(false, 20.0, s); })},
    {"PhasingAndFormatThenRandomSymbols", Seeds(20, [](std::uint64_t s) { return PhasingThenRandom(true, 20.0, s); })},
    {"CallThenRandomSymbols", Seeds(20, [](std::uint64_t s) { return CallThenRandom(20.0, s); })},
    // e. One sample out of range before the call; the call must come, as it does after an
    // ordinary one.
    {"ZeroBeforeTheCall", One([] { return BadSample(0.0f, 0.2); })},
    {"NanBeforeTheCall", One([] { return BadSample(Nan, 0.2); })},
    {"PlusInfBeforeTheCall", One([] { return BadSample(Inf, 0.2); })},
    {"MinusInfBeforeTheCall", One([] { return BadSample(-Inf, 0.2); })},
    {"HugeBeforeTheCall", One([] { return BadSample(1e30f, 0.2); })},
    {"NanJustBeforeTheCall", One([] { return BadSample(Nan, 0.01); })},
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.Name; }

class ReceiverFaults : public testing::TestWithParam<FaultRow> {};

TEST_P(ReceiverFaults, GivesTheCallsSentOrNothing) {
  const std::vector<Fixture> fixtures = GetParam().Make();
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    SCOPED_TRACE("fixture " + std::to_string(i) + " (seed " + std::to_string(i + 1) + ")");
    const Fixture& f = fixtures[i];
    const std::vector<DecodedCall> got = Calls(f.Samples);
    std::vector<const CallSymbols*> sent;
    for (const CallSymbols& s : f.Sent) sent.push_back(&s);
    EXPECT_EQ(WrongCalls(got, sent), "");
    if (f.MustDecode) {
      EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const DecodedCall& c) {
        return SymbolText(c.Symbols, c.Count) == Text(f.Sent[0]);
      })) << "the call sent did not come";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReceiverFaults, testing::ValuesIn(FaultRows),
                         [](const testing::TestParamInfo<FaultRow>& row) { return std::string(row.param.Name); });

}  // namespace
