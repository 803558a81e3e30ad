// Framing faults as small fixtures: bit errors put into one copy, both copies or the phasing
// of a call's bit stream before it is rendered, a call cut off, a radio's garbage in the
// trailing EOS slots; and the ECC's end check on likelihood tables made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decoding/call_reader.h"
#include "decoding/frame_decision.h"
#include "synthesis/test_signals.h"
#include "tests/decoding/loopback.h"
#include "tests/support/random_details.h"

namespace {

std::uint8_t& Bit(BitStream& s, int position, int bit) {
  return s.Bits[VhfModem.DotPatternBits + CodewordBits * position + bit];
}

void Flip(BitStream& s, int position, int bit) { Bit(s, position, bit) ^= 1; }

void Put(BitStream& s, int position, DscSymbol symbol) {
  for (int b = 0; b < CodewordBits; ++b) Bit(s, position, b) = CodewordTable[symbol][b];
}

struct Fixture {
  PreparedCall Call;
  std::string Sent;
};

Fixture Routine() {
  const RandomCall rc = MakeRandomCall(CallType::RoutineIndividual, 21);
  Fixture f{PrepareCall(CallType::RoutineIndividual, rc.Details, rc.Utc), ""};
  f.Sent = SymbolText(f.Call.Symbols.Symbols, f.Call.Symbols.Count);
  return f;
}

Impairments Quiet() {
  Impairments im;
  im.LeadS = 0.2;
  im.TailS = 0.2;
  return im;
}

std::vector<DecodedCall> Decode(const BitStream& bits) {
  return DecodeAll(Impair(RenderCall(bits), Quiet()));
}

// A bit error in one copy alone: the other copy, and where the two stand apart the ECC,
// give the call back exact.
TEST(Framing, BitErrorInOneCopyOnly) {
  for (const int position : {DxPosition(6), RxPosition(6)}) {
    for (int bit = 0; bit < CodewordBits; ++bit) {
      SCOPED_TRACE("position " + std::to_string(position) + ", bit " + std::to_string(bit));
      Fixture f = Routine();
      Flip(f.Call.Bits, position, bit);
      const auto calls = Decode(f.Call.Bits);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count), f.Sent);
      EXPECT_LE(calls[0].EccRepairs, 1);
    }
  }
}

// Each copy one bit away from the symbol sent and one bit away from another codeword: the
// copies together can hardly tell the two apart. The ECC then decides: the call comes back
// exact, or not at all, never wrong.
TEST(Framing, BitErrorsInBothCopiesAreLeftToTheEcc) {
  int repaired = 0;
  for (int k : {2, 7, 12, 17}) {
    const Fixture f = Routine();
    const DscSymbol sent = f.Call.Symbols.Symbols[k];
    for (int i = 0; i < 7; ++i) {
      for (int j = 0; j < 7; ++j) {
        if (i == j || ((sent >> i) & 1) == ((sent >> j) & 1)) continue;
        SCOPED_TRACE("symbol " + std::to_string(k) + " bits " + std::to_string(i) + " and " +
                     std::to_string(j));
        Fixture g = f;
        Flip(g.Call.Bits, DxPosition(k), i);
        Flip(g.Call.Bits, RxPosition(k), j);
        const auto calls = Decode(g.Call.Bits);
        ASSERT_LE(calls.size(), 1u);
        if (calls.empty()) continue;
        EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count), f.Sent);
        repaired += calls[0].EccRepairs;
      }
    }
  }
  EXPECT_GT(repaired, 0);
}

// Both copies turned into another codeword, which the ECC does not allow. Where a call may
// hold that codeword (a digit of the called identity), any symbol may be the wrong one and
// nothing is sure; where no call may (the routine category), the one codeword that makes
// the ECC check is the call sent.
TEST(Framing, BothCopiesAnotherCodeword) {
  const struct {
    int Symbol;
    bool Decoded;
  } rows[] = {{3, false}, {7, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Symbol);
    Fixture f = Routine();
    const DscSymbol sent = f.Call.Symbols.Symbols[row.Symbol];
    DscSymbol other = sent;
    // Another codeword two bits away, a digit like the one sent where that was one.
    for (int i = 0; i < 7 && other == sent; ++i) {
      for (int j = i + 1; j < 7 && other == sent; ++j) {
        const auto v = static_cast<DscSymbol>(sent ^ (1 << i) ^ (1 << j));
        if (((sent >> i) & 1) != ((sent >> j) & 1) && (sent > 99 || v <= 99)) other = v;
      }
    }
    ASSERT_NE(other, sent);
    Put(f.Call.Bits, DxPosition(row.Symbol), other);
    Put(f.Call.Bits, RxPosition(row.Symbol), other);
    const auto calls = Decode(f.Call.Bits);
    ASSERT_EQ(calls.size(), row.Decoded ? 1u : 0u);
    if (row.Decoded) {
      EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count), f.Sent);
    }
  }
}

// The phasing characters left intact; every other one has a bit error, or all its bits
// inverted. The phasing is judged on all its bits, not character by character: a bit error in
// each of its characters still leaves it far above noise; inverted, it is no phasing.
TEST(Framing, PhasingWithBitErrors) {
  const struct {
    const char* Name;
    std::vector<int> Intact;  // phasing positions
    int Errors;               // in each of the others
    bool Found;
  } rows[] = {
      {"two DX and one RX", {0, 10, 7}, 1, true},
      {"one DX and two RX", {4, 1, 15}, 1, true},
      {"three RX", {3, 9, 13}, 1, true},
      {"all but one", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}, 1, true},
      {"one DX and one RX", {6, 11}, 1, true},
      {"three DX", {0, 2, 4}, 1, true},
      {"none", {}, 1, true},
      {"every bit inverted", {}, CodewordBits, false},
  };
  const int phasing[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Fixture f = Routine();
    for (int q : phasing) {
      bool intact = false;
      for (int p : row.Intact) intact = intact || p == q;
      if (intact) continue;
      for (int k = 0; k < row.Errors; ++k) Flip(f.Call.Bits, q, (2 + q % 5 + 3 * k) % CodewordBits);
    }
    // No dot pattern either: the phasing alone must carry it.
    for (int b = 0; b < VhfModem.DotPatternBits; ++b) f.Call.Bits.Bits[b] = 0;
    const auto calls = Decode(f.Call.Bits);
    if (row.Found) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count), f.Sent);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

// The dot pattern and phasing near the noise, at -2 dB in 3 kHz, the message 14 dB above
// them: bit by bit many phasing characters come out wrong, but together they stand far above
// the noise, and the call is found and read.
TEST(Framing, PhasingNearTheNoiseIsFound) {
  const ReceiverSettings settings;
  for (int t = 1; t <= CallTypeCount; t += 4) {
    const auto type = static_cast<CallType>(t);
    SCOPED_TRACE(CallCatalogue[t - 1].Enumerator);
    const RandomCall rc = MakeRandomCall(type, 60 + static_cast<std::uint64_t>(t));
    const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
    constexpr double Amplitude = 0.25;
    std::vector<std::int16_t> samples = Impair(RenderCall(call.Bits, Amplitude), Quiet());
    const auto lead = static_cast<std::size_t>(Quiet().LeadS * SampleRateHz);
    // The dots and the first twenty positions: those that the reader may take for the
    // phasing when it looks two positions either side of where the search put it.
    const std::size_t preamble = (VhfModem.DotPatternBits + CodewordBits * (PhasingPositions + 4)) * InputBitSamples;
    const double gain = std::pow(10.0, -14.0 / 20.0);
    const double power = 0.5 * (Amplitude * FullScale) * (Amplitude * FullScale);
    const double sigma = NoiseSigmaForSnr(power * gain * gain, -2.0);
    GaussianSource g = MakeGaussianSource(80 + static_cast<std::uint64_t>(t));
    for (std::size_t i = 0; i < samples.size(); ++i) {
      double v = samples[i];
      if (i >= lead && i < lead + preamble) v *= gain;
      v += sigma * NextGaussian(g);
      samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
    const auto calls = DecodeAll(samples, 4800, settings);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count),
              SymbolText(call.Symbols.Symbols, call.Symbols.Count));
  }
}

// A call that stops before every symbol has come at least once is not reported, whatever
// follows. (One that loses only RX copies after its ECC's DX copy still checks.)
TEST(Framing, CallCutOffIsNotReported) {
  Fixture f = Routine();
  const std::vector<std::int16_t> whole = RenderCall(f.Call.Bits);
  const int positions = f.Call.Sequence.Length;
  const struct {
    const char* Name;
    int KeepPositions;  // whole positions kept after the dot pattern
    int KeepBits;       // and bits of the next
  } cuts[] = {
      {"after the phasing", 16, 0},
      {"in the middle", positions / 2, 3},
      {"inside the format", 13, 5},
      {"before the ECC's DX copy", positions - 6, 0},
  };
  for (const auto& cut : cuts) {
    for (int noisy = 0; noisy < 2; ++noisy) {
      SCOPED_TRACE(std::string(cut.Name) + (noisy ? ", then noise" : ", then silence"));
      const auto keep = static_cast<std::size_t>(
          40 * (VhfModem.DotPatternBits + CodewordBits * cut.KeepPositions + cut.KeepBits));
      std::vector<std::int16_t> samples(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
      samples.resize(samples.size() + 24000, 0);
      Impairments im = Quiet();
      if (noisy) im.SnrDb = 6.0;
      // The noise is set against the whole input's power; the cut call dominates it.
      EXPECT_TRUE(DecodeAll(Impair(samples, im)).empty());
    }
  }
}

// A radio that sends symbol 0 in the two trailing DX EOS slots and goes on sending 0 words
// until its carrier drops: the call checks through its ECC and is accepted.
TEST(Framing, GarbageInTheTrailingDxEosSlotsIsAccepted) {
  Fixture f = Routine();
  BitStream& s = f.Call.Bits;
  const int n = f.Call.Symbols.Count;
  Put(s, DxPosition(n - 2), 0);
  Put(s, DxPosition(n - 1), 0);
  const int length = f.Call.Sequence.Length;
  for (int p = length; p < length + 10; ++p) Put(s, p, 0);
  s.Count += 10 * CodewordBits;
  const auto calls = Decode(s);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count), f.Sent);
  EXPECT_EQ(calls[0].TrailingEos, 0);
}

// The frame decision on likelihoods made by hand: every symbol's codeword sent at 0, every
// other codeword far below, except where a case puts an alternative.
class FrameDecision : public testing::Test {
 protected:
  // An all-ships safety call: EOS at 16, ECC 92 at 17, the trailing EOS at 18 and 19.
  std::vector<DscSymbol> Symbols = {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 92, 127, 127};
  static constexpr int Eos = 16;
  float Likelihood[MaxCallSymbols][CodewordCount];

  void SetUp() override {
    for (auto& row : Likelihood) {
      for (float& v : row) v = -100.0f;
    }
    for (std::size_t k = 0; k < Symbols.size(); ++k) Likelihood[k][Symbols[k]] = 0.0f;
  }
  // Makes `value` the likeliest at `k`, the symbol sent costing `cost`.
  void Misread(int k, DscSymbol value, float cost) {
    Likelihood[k][Symbols[k]] = -cost;
    Likelihood[k][value] = 0.0f;
  }
  std::string Sent() const { return SymbolText(Symbols.data(), static_cast<std::int32_t>(Symbols.size())); }
  static std::string Read(const FrameReading& f) { return SymbolText(f.Symbols, f.Count); }
};

TEST_F(FrameDecision, AFrameReadAsSentIsSure) {
  const FrameReading f = DecideFrame(Likelihood, Eos);
  EXPECT_EQ(Read(f), Sent());
  EXPECT_LT(f.Doubt, 1e-9);
  EXPECT_EQ(f.DoubtfulSymbols, 0u);
  EXPECT_EQ(f.EccDecided, 0);
}

// The ECC sets a symbol back when its copies barely preferred another; when they preferred
// it clearly, any other symbol might as well be the wrong one, and nothing is sure.
TEST_F(FrameDecision, TheEccDecidesASymbolOnlyAgainstWeakEvidence) {
  const struct {
    float Cost;
    bool Sure;
  } rows[] = {{0.5f, true}, {8.0f, true}, {26.0f, false}, {40.0f, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Cost);
    SetUp();
    Misread(5, 43, row.Cost);
    const FrameReading f = DecideFrame(Likelihood, Eos);
    EXPECT_EQ(f.Doubt <= ReaderSettings{}.MaxDoubt, row.Sure) << f.Doubt;
    if (row.Sure) {
      EXPECT_EQ(Read(f), Sent());
      EXPECT_EQ(f.EccDecided, 1);
      EXPECT_EQ(f.DoubtfulSymbols, 1u << 5);
    }
  }
}

// Two symbols misread alike so that the ECC still checks: the frame read is another call,
// and it is only sure when the evidence against it is weak.
TEST_F(FrameDecision, TwoErrorsThatCancelInTheEccAreInDoubt) {
  Misread(5, 41 ^ 3, 3.0f);
  Misread(6, 2 ^ 3, 3.0f);
  const FrameReading f = DecideFrame(Likelihood, Eos);
  EXPECT_GT(f.Doubt, ReaderSettings{}.MaxDoubt);
  EXPECT_NE(f.DoubtfulSymbols & (1u << 5), 0u);
  EXPECT_NE(f.DoubtfulSymbols & (1u << 6), 0u);
}

// The EOS's copies may lean to another symbol only as far as its trailing copies and the
// ECC outweigh them; a trailing slot that holds something else costs nothing.
TEST_F(FrameDecision, TheEosAndItsTrailingCopies) {
  Misread(18, 0, 50.0f);
  Misread(19, 0, 50.0f);
  FrameReading f = DecideFrame(Likelihood, Eos);
  EXPECT_EQ(Read(f), Sent());
  EXPECT_LT(f.Doubt, 1e-6);
  SetUp();
  Misread(Eos, 125, 30.0f);
  f = DecideFrame(Likelihood, Eos);
  EXPECT_GT(f.NoEos, 0.5);
  EXPECT_GT(f.Doubt, ReaderSettings{}.MaxDoubt);
}

// A frame of symbols that no row allows at their places: not among the catalogue's frames,
// but read as any frame when asked.
TEST_F(FrameDecision, ASymbolNoRowAllowsIsOnlyAnyFrame) {
  Symbols[4] = 123;  // inside the identity
  Symbols[17] = static_cast<DscSymbol>(92 ^ 22 ^ 123);
  SetUp();
  EXPECT_NE(Read(DecideFrame(Likelihood, Eos)), Sent());
  const FrameReading any = DecideAnyFrame(Likelihood, Eos);
  EXPECT_EQ(Read(any), Sent());
  EXPECT_LT(any.Doubt, 1e-6);
}

TEST_F(FrameDecision, NoRowEndsThere) {
  EXPECT_EQ(DecideFrame(Likelihood, 12).Count, 0);
}

}  // namespace

namespace {

BitStream StreamOf(const std::vector<int>& symbols) {
  std::vector<DscSymbol> s(symbols.begin(), symbols.end());
  TransmitSequence sequence{};
  BuildTransmitSequence(s.data(), static_cast<std::int32_t>(s.size()), sequence);
  BitStream bits{};
  BuildBitStream(sequence, bits);
  return bits;
}

// The three calls of the notes received off the air, sent again: each comes back symbol for
// symbol and as its call type.
TEST(Framing, CallsReceivedOffTheAir) {
  const struct {
    std::vector<int> Symbols;
    CallType Type;
  } rows[] = {
      {{120, 120, 24, 73, 65, 0, 0, 100, 24, 73, 65, 0, 0, 100, 126, 90, 0, 6, 126, 126, 126, 117, 81, 117, 117},
       CallType::RoutineIndividual},
      {{120, 120, 0, 36, 69, 92, 80, 108, 0, 36, 69, 90, 10, 118, 126, 126, 126, 126, 126, 126, 126, 117, 53, 117, 117},
       CallType::TestCall},
      {{116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 92, 127, 127},
       CallType::AllShipsSafety},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(CallCatalogue[static_cast<int>(row.Type) - 1].Enumerator);
    std::vector<DscSymbol> sent(row.Symbols.begin(), row.Symbols.end());
    const auto calls = Decode(StreamOf(row.Symbols));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count),
              SymbolText(sent.data(), static_cast<std::int32_t>(sent.size())));
    EXPECT_EQ(calls[0].Type, row.Type);
  }
}

// A call of a known format that fits no row is no call; asked for, it is reported as an
// undecodable frame with its symbols.
TEST(Framing, CallThatFitsNoRowIsOnlyAnUndecodableFrame) {
  // All ships, safety, from 002241024, with the channel left out.
  const std::vector<int> symbols = {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 127, 92 ^ 90 ^ 16 ^ 126 ^ 126 ^ 126, 127, 127};
  std::vector<DscSymbol> sent(symbols.begin(), symbols.end());
  ASSERT_TRUE(EccMatches(sent.data(), 10));
  EXPECT_TRUE(Decode(StreamOf(symbols)).empty());
  ReceiverSettings settings;
  settings.ReportDamaged = true;
  const auto calls = DecodeAll(Impair(RenderCall(StreamOf(symbols)), Quiet()), 4800, settings);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Kind, RecordKind::Undecodable);
  EXPECT_EQ(calls[0].Type, CallType::None);
  EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count),
            SymbolText(sent.data(), static_cast<std::int32_t>(sent.size())));
}

}  // namespace
