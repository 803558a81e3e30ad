// Lengths and positions of the phasing and DX/RX sequence, built into a caller's record.
#include "encoding/transmit_sequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Symbols 0, 1, 2, ... so that a position tells which symbol stands in it.
std::vector<DscSymbol> Numbered(int n) {
  std::vector<DscSymbol> s(static_cast<std::size_t>(n));
  // The values stay distinct for all counts used here, so a symbol read back from the sequence
  // names its own index: symbol 7 can only be s[7].
  for (int k = 0; k < n; ++k) s[static_cast<std::size_t>(k)] = static_cast<DscSymbol>(k);
  return s;
}

// Position p of the sequence for n symbols, from the layout rule.
int Expected(int p, int n) {
  static const int rx[] = {111, 110, 109, 108, 107, 106};
  // Phasing: even positions hold 125, odd ones count down through rx, so p = 1 gives 111, p = 3
  // gives 110 and p = 11 gives 106.
  if (p < 12) return p % 2 == 0 ? 125 : rx[p / 2];
  if (p % 2 == 0) return (p - 12) / 2;
  // The countdown runs on past position 12, interleaved with the first two DX symbols at 12 and
  // 14.
  if (p == 13) return 105;
  if (p == 15) return 104;
  // Symbol k stands at DX position 12 + 2k and again at 17 + 2k, five positions later: symbol 0 is
  // at 12 and 17.
  const int k = (p - 17) / 2;
  // The last two symbols get no repeat. With n = 20 the last position is 51, which gives k = 17 =
  // n - 3; -1 comes up only for positions past the end.
  return k <= n - 3 ? k : -1;
}

TEST(TransmitSequence, EveryPositionFollowsTheLayout) {
  // Counts 0 to 2 end before position 17 and so hold no repeat; 3 is the smallest count with one.
  for (int n : {0, 1, 2, 3, 4, 13, 14, 20, 24, 25, 27, 28, 31, 32, 37}) {
    SCOPED_TRACE(n);
    const std::vector<DscSymbol> s = Numbered(n);
    TransmitSequence seq{};
    ASSERT_EQ(BuildTransmitSequence(s.data(), n, seq), 12 + 2 * n);
    ASSERT_EQ(seq.Length, 12 + 2 * n);
    for (int p = 0; p < seq.Length; ++p) EXPECT_EQ(seq.Symbols[p], Expected(p, n)) << p;
  }
}

TEST(TransmitSequence, CallLengthsAndTheirEnds) {
  struct Row {
    int n, length;
  };
  for (const Row& r : {Row{20, 52}, Row{24, 60}, Row{25, 62}, Row{27, 66}, Row{31, 74},
                       Row{32, 76}, Row{14, 40}, Row{37, 86}}) {
    SCOPED_TRACE(r.n);
    const std::vector<DscSymbol> s = Numbered(r.n);
    TransmitSequence seq{};
    EXPECT_EQ(BuildTransmitSequence(s.data(), r.n, seq), r.length);
    EXPECT_EQ(seq.Symbols[r.length - 2], r.n - 1);  // last DX: the last EOS
    EXPECT_EQ(seq.Symbols[r.length - 1], r.n - 3);  // last RX: the ECC
  }
}

TEST(TransmitSequence, SymbolsBeyondThirtySevenAreDropped) {
  const std::vector<DscSymbol> s38 = Numbered(38);
  TransmitSequence seq{};
  // 37 symbols give 12 + 2 * 37 = 86. Symbol 37 is the 38th, so finding the value 37 would mean
  // the limit was missed.
  EXPECT_EQ(BuildTransmitSequence(s38.data(), 38, seq), 86);
  for (int p = 12; p < seq.Length; ++p) EXPECT_NE(seq.Symbols[p], 37) << p;
  // The vector holds only 38 symbols, so the count has to be limited before any symbol is read.
  EXPECT_EQ(BuildTransmitSequence(s38.data(), 1000, seq), 86);
}

TEST(TransmitSequence, ShorterCallLeavesTheTailOfALongerOneInAReusedRecord) {
  TransmitSequence seq{};
  std::vector<DscSymbol> longer(32, 99);
  BuildTransmitSequence(longer.data(), 32, seq);
  const std::vector<DscSymbol> shorter = Numbered(20);
  EXPECT_EQ(BuildTransmitSequence(shorter.data(), 20, seq), 52);
  EXPECT_EQ(seq.Length, 52);
  for (int p = 0; p < 52; ++p) EXPECT_EQ(seq.Symbols[p], Expected(p, 20)) << p;
  // 32 symbols fill 76 positions and 20 fill 52, so 52 to 75 keep the old 99. Only Length tells a
  // reader where the valid part ends.
  for (int p = 52; p < 76; ++p) EXPECT_EQ(seq.Symbols[p], 99) << p;
  EXPECT_EQ(seq.Symbols[76], 0);
}

TEST(TransmitSequence, NegativeCountLaysOutThePhasingAlone) {
  for (int count : {-3, 0}) {
    SCOPED_TRACE(count);
    TransmitSequence seq{};
    // With a null pointer, this passes only if no symbol is read for a count of zero or less.
    EXPECT_EQ(BuildTransmitSequence(nullptr, count, seq), 12);
    for (int p = 0; p < 12; ++p) EXPECT_EQ(seq.Symbols[p], Expected(p, 0)) << p;
    EXPECT_EQ(seq.Symbols[12], 0);
    EXPECT_EQ(seq.Symbols[13], 0);
  }
}

}  // namespace
