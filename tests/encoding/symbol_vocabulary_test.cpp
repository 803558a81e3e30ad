// The symbol vocabulary: the words of the values the VHF call tables fix, place by place; the
// reasons' two texts kept alike; the end-of-sequence characters; and the VHF channel rule.
#include "encoding/symbol_vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SymbolVocabulary, WordsDependOnThePlace) {
  struct Row {
    const char* name;
    SymbolPlace place;
    int symbol;
    const char* word;  // nullptr: no meaning there
  };
  const Row rows[] = {
      {"format 116", InFormat, 116, "all ships"},
      {"format 102", InFormat, 102, "geographic area"},
      {"format 100 is none", InFormat, 100, nullptr},
      {"category 110", InCategory, 110, "urgency"},
      {"category 112", InCategory, 112, "distress"},
      {"first telecommand 110", InFirstTelecommand, 110, "distress acknowledgement"},
      {"first telecommand 100", InFirstTelecommand, 100, "F3E/G3E all modes telephony"},
      {"second telecommand 100", InSecondTelecommand, 100, "F3E/G3E all modes telephony"},
      {"second telecommand 110", InSecondTelecommand, 110,
       "ships and aircraft of States not parties to an armed conflict"},
      {"second telecommand 126", InSecondTelecommand, 126, "no information"},
      {"second telecommand 104 is no reason", InSecondTelecommand, 104, nullptr},
      {"reason 104", InReason, 104, "station barred"},
      {"reason 110 is none", InReason, 110, nullptr},
      {"EOS 127", InEos, 127, "other call"},
      {"EOS 126 is none", InEos, 126, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const char* word = SymbolWord(r.place, static_cast<DscSymbol>(r.symbol));
    if (r.word == nullptr) {
      EXPECT_EQ(word, nullptr) << word;
    } else {
      ASSERT_NE(word, nullptr);
      EXPECT_STREQ(word, r.word);
    }
  }
}

// The dialog's list shows a reason as a caption, the records print it in a sentence: the two
// texts of a row must say the same.
TEST(SymbolVocabulary, EveryReasonHasACaptionAndAWordThatAgree) {
  int reasons = 0;
  for (const SymbolName& n : SymbolNames) {
    if ((n.Places & InReason) == 0) continue;
    SCOPED_TRACE(n.Word);
    ++reasons;
    ASSERT_NE(n.Caption, nullptr);
    std::string lowered = n.Caption;
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    EXPECT_EQ(lowered, n.Word);
    EXPECT_GE(n.Symbol, FirstReason);
    EXPECT_LE(n.Symbol, LastReason);
  }
  EXPECT_EQ(reasons, 10);
}

TEST(SymbolVocabulary, ThreeEndOfSequenceCharacters) {
  int count = 0;
  for (int s = 0; s <= 255; ++s) count += IsEosSymbol(static_cast<DscSymbol>(s));
  EXPECT_EQ(count, 3);
  for (const int s : {117, 122, 127}) EXPECT_TRUE(IsEosSymbol(static_cast<DscSymbol>(s))) << s;
}

TEST(SymbolVocabulary, VhfChannelNumbers) {
  struct Row {
    int number;
    bool valid;
  };
  const Row rows[] = {
      {16, true},    {1, true},     {28, true},    {60, true},   {88, true},   {1078, true},
      {2019, true},  {0, false},    {29, false},   {59, false},  {89, false},  {70, true},
      {3016, false}, {116, false},  {1116, false}, {-16, false}, {9999, false}, {10016, false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsVhfChannelNumber(r.number), r.valid) << r.number;
}

}  // namespace
