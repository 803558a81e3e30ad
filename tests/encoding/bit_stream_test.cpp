// Codeword rows, where each codeword stands in the bit stream, and the guard against
// symbols that have no codeword.
#include "encoding/bit_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adding each table entry to '0' turns a numeric 0 or 1 into a readable digit, in transmission
// order, so Row(1) gives "1000000110" and a failed comparison prints the codeword itself.
std::string Row(int symbol) {
  std::string s;
  for (std::uint8_t b : CodewordTable[symbol]) s += static_cast<char>('0' + b);
  return s;
}

// The caller must keep from + count inside the array. Nothing here looks at stream.Count, so a
// test can also read bits past the end of the current stream.
std::string Bits(const BitStream& stream, int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i) s += static_cast<char>('0' + stream.Bits[i]);
  return s;
}

TEST(CodewordTable, DocumentedRows) {
  struct Case {
    int symbol;
    const char* bits;
  };
  for (const Case& c : {Case{0, "0000000111"}, Case{1, "1000000110"}, Case{100, "0010011100"},
                        Case{104, "0001011100"}, Case{105, "1001011011"},
                        Case{111, "1111011001"}, Case{112, "0000111100"},
                        Case{125, "1011111001"}, Case{126, "0111111001"},
                        Case{127, "1111111000"}}) {
    EXPECT_EQ(Row(c.symbol), c.bits) << c.symbol;
  }
}

TEST(CodewordTable, CheckBitsCountTheZeros) {
  for (int s = 0; s <= 127; ++s) {
    const Codeword& w = CodewordTable[s];
    int ones = 0, value = 0;
    // The seven information bits come least significant first, while the three check bits come
    // most significant first. Symbol 100 gives 0010011 with three ones, so four zeros, and the
    // check bits 4, 2, 1 read 100.
    for (int b = 0; b < 7; ++b) {
      ones += w[b];
      value |= w[b] << b;
    }
    EXPECT_EQ(value, s);
    EXPECT_EQ(w[7] * 4 + w[8] * 2 + w[9], 7 - ones) << s;
  }
}

// Length doubles as the write index, so it ends as the number of symbols. There is no bounds
// check: the list must fit into Symbols.
TransmitSequence SequenceOf(std::initializer_list<int> symbols) {
  TransmitSequence seq{};
  for (int s : symbols) seq.Symbols[seq.Length++] = static_cast<DscSymbol>(s);
  return seq;
}

TEST(BitStream, EmptySequenceGivesTheDotPatternAlone) {
  BitStream stream{};
  EXPECT_EQ(BuildBitStream(TransmitSequence{}, stream), 20);
  EXPECT_EQ(stream.Count, 20);
  EXPECT_EQ(Bits(stream, 0, 20), "10101010101010101010");
}

TEST(BitStream, CodewordsFollowTheDotPatternInOrder) {
  TransmitSequence seq{};
  seq.Length = 52;
  // Even positions hold 125 and odd ones 111, so two neighbouring codewords in the wrong order
  // would show.
  for (int i = 0; i < 52; ++i) seq.Symbols[i] = static_cast<DscSymbol>(i % 2 ? 111 : 125);
  seq.Symbols[12] = 112;
  BitStream stream{};
  EXPECT_EQ(BuildBitStream(seq, stream), 540);
  EXPECT_EQ(stream.Count, 540);
  EXPECT_EQ(Bits(stream, 20, 20), "10111110011111011001");  // 125, 111
  // Position p starts at bit 20 + 10 * p, so position 12 starts at 140 and the last one, 51, at
  // 530.
  EXPECT_EQ(Bits(stream, 140, 10), Row(112));                 // position 12
  EXPECT_EQ(Bits(stream, 530, 10), Row(111));                 // position 51
}

TEST(BitStream, LengthsOfTheCallSequences) {
  for (int length : {52, 60, 62, 66, 74, 76, 86, 100}) {
    TransmitSequence seq{};
    seq.Length = length;
    BitStream stream{};
    EXPECT_EQ(BuildBitStream(seq, stream), 20 + 10 * length) << length;
  }
}

TEST(BitStream, ShorterStreamLeavesTheTailOfALongerOne) {
  BitStream stream{};
  TransmitSequence longer{};
  longer.Length = 4;
  for (int i = 0; i < 4; ++i) longer.Symbols[i] = 127;
  ASSERT_EQ(BuildBitStream(longer, stream), 60);
  // The same stream object is built twice on purpose: 30 bits over the earlier 60. Bits 30 to 59
  // must still hold the three remaining codewords of 127.
  ASSERT_EQ(BuildBitStream(SequenceOf({0}), stream), 30);
  EXPECT_EQ(Bits(stream, 20, 10), Row(0));
  EXPECT_EQ(Bits(stream, 30, 30), Row(127) + Row(127) + Row(127));
}

TEST(BitStream, RefusesWhatHasNoCodewordAndKeepsTheStream) {
  TransmitSequence tooLong{};
  tooLong.Length = 101;
  TransmitSequence negative{};
  negative.Length = -1;
  struct Case {
    const char* name;
    TransmitSequence seq;
  };
  // The valid 125 before the 128 matters: a builder that wrote codewords before checking them all
  // would overwrite the 127 already in the stream, and the comparison below would fail.
  const Case cases[] = {{"symbol 128", SequenceOf({125, 128})},
                        {"symbol 255", SequenceOf({255})},
                        {"101 positions", tooLong},
                        {"negative length", negative}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitStream stream{};
    ASSERT_EQ(BuildBitStream(SequenceOf({127, 0}), stream), 40);
    EXPECT_EQ(BuildBitStream(c.seq, stream), -1);
    EXPECT_EQ(stream.Count, 40);
    EXPECT_EQ(Bits(stream, 0, 40), "10101010101010101010" + Row(127) + Row(0));
  }
}

}  // namespace
