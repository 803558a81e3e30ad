// The records of received calls, in-process: calls composed from command lines and read
// back by the call parser, printed as text, NMEA and JSON; damaged and undecodable frames in
// every format; the checksums of real sentences.
#include "cli/call_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/decode_session.h"
#include "encoding/prepared_call.h"

namespace {

// The call `args` (a symbols command line) composes, as the receiver would hand it over.
DecodedCall Received(std::vector<std::string> args) {
  args.insert(args.begin(), "symbols");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  CliRequest r;
  std::string error;
  EXPECT_TRUE(ParseCliRequest(static_cast<int>(argv.size()), argv.data(), r, error)) << error;
  const PreparedCall call = PrepareCall(r.Call, r.Details, UtcTime{r.UtcHour, r.UtcMinute, 0});
  EXPECT_EQ(call.Refusal, nullptr);
  return ParseCall(call.Symbols.Symbols, call.Symbols.Count);
}

// Sentences received off the air; the checksum is the XOR between '$' and '*'.
TEST(NmeaSentence, TheChecksumsOfRealSentences) {
  const char* const sentences[] = {
      "$CDDSC,12,3380400790,12,06,00,1423108312,2019,,,S,E*6A",
      "$CDDSC,20,3380210040,00,21,26,1394807410,2231,,,B,E*75",
  };
  for (const std::string sentence : sentences) {
    SCOPED_TRACE(sentence);
    const std::size_t star = sentence.find('*');
    EXPECT_EQ(NmeaChecksum(sentence.substr(1, star - 1)), sentence.substr(star + 1));
  }
}

// The same distress alert as the real sentence: every field but the expansion flag, since no
// expansion sequence follows, and so its checksum differs by the XOR of "E".
TEST(NmeaSentence, ADistressAlertAsTheRealOne) {
  const DecodedCall alert = Received({"1", "--self-id", "338040079", "--nature", "6", "--lat",
                                      "42:31:N", "--lon", "083:12:W", "--utc", "20:19"});
  EXPECT_EQ(CallNmea(alert), "$CDDSC,12,3380400790,12,06,00,1423108312,2019,,,S,*2F\r\n");
  EXPECT_EQ(std::stoi("2F", nullptr, 16) ^ 'E', 0x6A);
}

struct RecordRow {
  const char* Name;
  std::vector<std::string> Args;
  const char* Text;
  const char* Nmea;  // the fields between "$CDDSC," and '*'
};

// One call or more of every group. Where the sentence has no field for something the call
// carries (a geographic area, a duration) it is left out; a channel is the six digits of its
// element as sent, both elements when there is a second.
const RecordRow RecordRows[] = {
    {"test call, as the issue shows it", {"TestCall", "--to", "003669928", "--self-id", "003669901"},
     "Test call from 003669901 to 003669928, safety, acknowledgement requested",
     "20,0036699010,08,18,26,,,,,R,"},
    {"distress alert", {"AlertDistressRt", "--utc", "12:34"},
     "Distress (RT) from 123456789, undesignated distress, position 34°00'S 018°00'E, 12:34 UTC",
     "12,1234567890,12,07,00,2340001800,1234,,,S,"},
    {"distress acknowledgement of an EPIRB", {"AckDistressEpirb", "--utc", "10:05"},
     "Distress acknowledgement EPIRB from 123456789 to all ships, distress, ship in distress "
     "987654321, EPIRB emission, position 34°00'S 018°00'E, 10:05 UTC",
     "16,1234567890,12,10,26,2340001800,1005,9876543210,12,S,"},
    {"relay to an area", {"RelayGeographicArea", "--utc", "10:05"},
     "Distress relay: Geographic Area from 123456789 to the area 2220161216, distress, ship in "
     "distress 987654321, undesignated distress, position 34°00'S 018°00'E, 10:05 UTC",
     "02,1234567890,12,12,00,2340001800,1005,9876543210,07,S,"},
    {"relay acknowledgement, man overboard",
     {"RelayAckMobIndividual", "--utc", "01:02", "--lat", "5::N", "--lon", "1:2:W"},
     "Distress relay acknowledgement: MOB Individual from 123456789 to 135792468, distress, ship "
     "in distress 987654321, man overboard, position 05°00'N 001°02'W, 01:02 UTC, "
     "acknowledgement given",
     "20,1234567890,12,12,26,1050000102,0102,9876543210,10,B,"},
    {"all ships safety from a coast station", {"AllShipsSafety", "--self-id", "002241024", "--channel", "16"},
     "Safety from 002241024 to all ships, safety, F3E/G3E all modes telephony, channel 16",
     "16,0022410240,08,00,26,900016,,,,S,"},
    {"unable to comply, busy", {"UrgencySafetyUnable", "--category", "urgency", "--reason", "102"},
     "Unable to comply from 123456789 to 234567890, urgency, busy, acknowledgement given",
     "20,1234567890,10,04,02,,,,,B,"},
    {"position reply", {"PositionReply", "--self-id", "338021004", "--lat", "39:48:N", "--lon", "074:10:W", "--utc", "22:31"},
     "Position reply from 338021004 to 234567890, safety, position 39°48'N 074°10'W, 22:31 UTC, "
     "acknowledgement given",
     "20,3380210040,08,21,26,1394807410,2231,,,B,"},
    {"declined position reply", {"PositionReply", "--refuse"},
     "Position reply from 123456789 to 234567890, safety, position declined, time unknown, "
     "acknowledgement given",
     "20,1234567890,08,21,26,,8888,,,B,"},
    {"routine group, duplex, two channels",
     {"RoutineGroup", "--mode", "duplex", "--channel", "72", "--tx-channel", "1072"},
     "Group call from 123456789 to group 023456789, routine, F3E/G3E duplex telephony, channel "
     "72, second channel 1072",
     "14,1234567890,00,01,26,900072901072,,,,S,"},
    {"auto VHF request", {"AutoVhfRequest", "--channel", "25", "--number", "0123456789"},
     "Auto VHF: Request from 123456789 to 002345678, routine, F3E/G3E all modes telephony, "
     "channel 25, number 0123456789, acknowledgement requested",
     "23,1234567890,00,00,26,900025,0123456789,,,R,"},
    {"auto VHF end of call, odd number", {"AutoVhfEndOfCallAck", "--duration", "00:05:30", "--number", "123"},
     "Auto VHF: End-of-call acknowledgement from 123456789 to 234567890, routine, number 123, "
     "duration 00:05:30, acknowledgement given",
     "23,1234567890,00,05,26,,123,,,B,"},
};

TEST(CallRecords, TextAndNmeaOfEveryGroup) {
  for (const RecordRow& row : RecordRows) {
    SCOPED_TRACE(row.Name);
    const DecodedCall call = Received(row.Args);
    EXPECT_EQ(CallText(call), std::string(row.Text) + "\n");
    const std::string body = std::string("CDDSC,") + row.Nmea;
    EXPECT_EQ(CallNmea(call), "$" + body + "*" + NmeaChecksum(body) + "\r\n");
  }
}

// Another station's alert may give its position as unknown, all nines, which this program
// never sends.
TEST(CallRecords, AnUnknownPosition) {
  DecodedCall alert = Received({"1", "--utc", "12:34"});
  DscSymbol* s = alert.Symbols;
  constexpr int position = 8, eos = 16;
  for (int i = position; i < position + 5; ++i) s[i] = 99;
  s[eos + 1] = 0;
  for (int i = 1; i <= eos; ++i) s[eos + 1] = static_cast<DscSymbol>(s[eos + 1] ^ s[i]);
  ASSERT_TRUE(EccMatches(s, eos));
  alert = ParseCall(s, alert.Count);
  EXPECT_EQ(CallText(alert),
            "Distress (RT) from 123456789, undesignated distress, position unknown, 12:34 UTC\n");
  EXPECT_EQ(CallNmea(alert).substr(0, 47), "$CDDSC,12,1234567890,12,07,00,9999999999,1234,,");
  EXPECT_NE(CallJson(alert, CallPlace{0.0, 0}).find("\"position\":{\"known\":false}"),
            std::string::npos);
}

// The keys of a JSON line in their order.
std::vector<std::string> Keys(const std::string& json) {
  std::vector<std::string> keys;
  int depth = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '{') ++depth;
    if (json[i] == '}') --depth;
    if (json[i] != '"') continue;
    const std::size_t end = json.find('"', i + 1);
    if (depth == 1 && json[end + 1] == ':') keys.push_back(json.substr(i + 1, end - i - 1));
    i = end;
  }
  return keys;
}

TEST(CallRecords, JsonHasTheSameKeysInTheSameOrderForEveryCallType) {
  const CallPlace place{1.5, 72000};
  const std::vector<std::string> first = Keys(CallJson(Received({"1", "--utc", "00:00"}), place));
  EXPECT_EQ(first.size(), 34u);
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    const std::string json = CallJson(Received({row.Enumerator, "--utc", "00:00"}), place);
    EXPECT_EQ(Keys(json), first);
    EXPECT_EQ(json.find('\n'), json.size() - 1);
    EXPECT_NE(json.find(std::string("\"type\":\"") + row.Enumerator + "\""), std::string::npos);
  }
}

TEST(CallRecords, TheJsonOfATestCall) {
  DecodedCall call = Received({"TestCall", "--to", "003669928", "--self-id", "003669901"});
  call.LevelDbfs = -16.64;
  call.SnrDb = 6.25;
  call.RxCopiesUsed = 2;
  call.EccRepairs = 1;
  EXPECT_EQ(CallJson(call, CallPlace{0.3996, 3197}),
            "{\"type\":\"TestCall\",\"caption\":\"Test call\",\"group\":\"Urgency and Safety\","
            "\"format\":120,\"format_text\":\"individual\",\"category\":108,"
            "\"category_text\":\"safety\",\"self_id\":\"003669901\",\"address\":\"003669928\","
            "\"address_kind\":\"called station\",\"area\":null,\"distress_id\":null,"
            "\"nature\":null,\"nature_text\":null,\"telecommands\":[118,126],"
            "\"telecommand_texts\":[\"test\",\"no information\"],\"channel\":null,"
            "\"tx_channel\":null,\"position\":null,\"time\":null,\"number\":null,"
            "\"duration\":null,\"eos\":117,\"eos_text\":\"acknowledgement requested\","
            "\"symbols\":[120,120,0,36,69,92,80,108,0,36,69,90,10,118,126,126,126,126,126,126,"
            "126,117,53,117,117],\"offset_s\":0.3996,\"sample\":3197,\"level_dbfs\":-16.6,"
            "\"snr_db\":6.2,\"rx_copies\":2,\"ecc_repairs\":1,\"damaged\":false,"
            "\"undecodable\":false,\"doubtful_symbols\":[]}\n");
}

// Symbols that fit no layout still make a record of what they are.
TEST(CallRecords, ACallOfNoLayout) {
  const DscSymbol symbols[] = {116, 116, 1, 2, 3, 127, 3, 127, 127};
  const DecodedCall call = ParseCall(symbols, 9);
  ASSERT_EQ(call.Type, CallType::None);
  EXPECT_EQ(CallText(call), "Call of format 116, no layout\n");
  const std::string json = CallJson(call, CallPlace{0.0, 0});
  EXPECT_EQ(json.rfind("{\"type\":null,\"caption\":null,\"group\":null,\"format\":116,", 0), 0u);
  EXPECT_EQ(CallNmea(call).rfind("$CDDSC,16,,,,,,,,,S,*", 0), 0u);
}

// A damaged frame: `call` received with the symbols at `doubtful` in doubt.
DecodedCall Damaged(DecodedCall call, std::vector<int> doubtful) {
  call.Kind = RecordKind::Damaged;
  for (const int i : doubtful) call.DoubtfulSymbols |= 1u << i;
  return call;
}

struct DamagedRow {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<int> Doubtful;
  const char* Text;
};

// Each digit of a doubtful symbol is a '?', each word of one its name and a '?'; the symbols
// in doubt are counted, the ECC's among them.
const DamagedRow DamagedRows[] = {
    {"identity, category and ECC",  // symbols 8 to 12 the own identity, 7 the category
     {"TestCall", "--to", "003669928", "--self-id", "003669901"}, {7, 11, 22},
     "Test call from 003669??1 to 003669928, category ?, acknowledgement requested; 3 of 25 "
     "symbols in doubt"},
    {"quadrant, hour and EOS",  // 8 to 12 the position, 13 and 14 the time, 16 the EOS
     {"AlertDistressRt", "--utc", "12:34"}, {8, 13, 16},
     "Distress (RT) from 123456789, undesignated distress, position ?4°00'? 018°00'?, ??:34 UTC, "
     "end of sequence ?; 3 of 20 symbols in doubt"},
    {"group, mode and channels",  // 2 to 6 the group, 13 the mode, 15 to 20 the channels
     {"RoutineGroup", "--mode", "duplex", "--channel", "72", "--tx-channel", "1072"}, {3, 13, 16, 20},
     "Group call from 123456789 to group 02??56789, routine, mode ?, channel ??72, second "
     "channel 10??; 4 of 25 symbols in doubt"},
    {"duration and an odd number",  // 15 to 17 the duration, 18 to 20 the number
     {"AutoVhfEndOfCallAck", "--duration", "00:05:30", "--number", "123"}, {17, 20},
     "Auto VHF: End-of-call acknowledgement from 123456789 to 234567890, routine, number 1??, "
     "duration 00:05:??, acknowledgement given; 2 of 25 symbols in doubt"},
    {"the number's odd/even indicator",
     {"AutoVhfEndOfCallAck", "--duration", "00:05:30", "--number", "123"}, {18},
     "Auto VHF: End-of-call acknowledgement from 123456789 to 234567890, routine, number ?123, "
     "duration 00:05:30, acknowledgement given; 1 of 25 symbols in doubt"},
    {"a declined position and its time",  // 15 to 20 the position, 21 and 22 the time
     {"PositionReply", "--refuse"}, {15, 22},
     "Position reply from 123456789 to 234567890, safety, position ?, time ?, acknowledgement "
     "given; 2 of 27 symbols in doubt"},
};

TEST(CallRecords, ADamagedFrameInEveryFormat) {
  for (const DamagedRow& row : DamagedRows) {
    SCOPED_TRACE(row.Name);
    const DecodedCall call = Received(row.Args);
    const DecodedCall damaged = Damaged(call, row.Doubtful);
    const CallPlace place{0.25, 12000};
    EXPECT_EQ(CallText(damaged), "Damaged frame (not a call): " + std::string(row.Text) + "\n");
    EXPECT_EQ(CallRecord(damaged, RecordFormat::Text, place, true), CallText(damaged));
    std::string symbols = SymbolLine(call.Symbols, call.Count);
    for (auto at = row.Doubtful.rbegin(); at != row.Doubtful.rend(); ++at) {
      std::size_t from = 0;
      for (int blanks = 0; blanks < *at; ++blanks) from = symbols.find(' ', from) + 1;
      symbols = symbols.substr(0, from) + '?' + symbols.substr(symbols.find_first_of(" \n", from));
    }
    EXPECT_EQ(CallRecord(damaged, RecordFormat::Symbols, place, true), symbols);
    // The call's own object, then the kind and the doubtful symbols.
    std::string json = CallJson(call, place);
    std::string indices;
    for (const int i : row.Doubtful) {
      if (!indices.empty()) indices += ',';
      indices += std::to_string(i);
    }
    json = json.substr(0, json.find(",\"damaged\":false,")) +
           ",\"damaged\":true,\"undecodable\":false,\"doubtful_symbols\":[" + indices + "]}\n";
    EXPECT_EQ(CallRecord(damaged, RecordFormat::Json, place, true), json);
    EXPECT_EQ(CallRecord(damaged, RecordFormat::Nmea, place, true), "");
    EXPECT_EQ(CallNmea(damaged), "");
  }
}

// A frame whose symbols fit no call type, sure or damaged.
TEST(CallRecords, FramesThatFitNoCallType) {
  const DscSymbol symbols[] = {116, 116, 1, 2, 3, 127, 3, 127, 127};
  DecodedCall undecodable = ParseCall(symbols, 9);
  ASSERT_EQ(undecodable.Type, CallType::None);
  undecodable.Kind = RecordKind::Undecodable;
  const CallPlace place{0.0, 0};
  EXPECT_EQ(CallText(undecodable),
            "Undecodable frame (not a call): format 116, fits no call type, symbols 116 116 1 2 3 "
            "127 3 127 127\n");
  EXPECT_EQ(CallRecord(undecodable, RecordFormat::Symbols, place, true), "116 116 1 2 3 127 3 127 127\n");
  const std::string json = CallJson(undecodable, place);
  EXPECT_EQ(json.rfind("{\"type\":null,\"caption\":null,\"group\":null,\"format\":116,", 0), 0u);
  EXPECT_NE(json.find(",\"damaged\":false,\"undecodable\":true,\"doubtful_symbols\":[]}\n"),
            std::string::npos);
  EXPECT_EQ(CallRecord(undecodable, RecordFormat::Nmea, place, true), "");

  const DecodedCall damaged = Damaged(ParseCall(symbols, 9), {0, 3});
  EXPECT_EQ(CallText(damaged),
            "Damaged frame (not a call): format ?, fits no call type, symbols ? 116 1 ? 3 127 3 "
            "127 127; 2 of 9 symbols in doubt\n");
  EXPECT_EQ(CallRecord(damaged, RecordFormat::Symbols, place, true), "? 116 1 ? 3 127 3 127 127\n");
  EXPECT_EQ(CallRecord(damaged, RecordFormat::Nmea, place, true), "");
}

// Without --damaged a damaged or undecodable frame has no record in any format; a call's is
// the same either way.
TEST(CallRecords, WithoutDamagedOnlyCallsHaveRecords) {
  const DecodedCall call = Received({"TestCall"});
  DecodedCall undecodable = call;
  undecodable.Kind = RecordKind::Undecodable;
  const DecodedCall damaged = Damaged(call, {11});
  const CallPlace place{0.0, 0};
  for (const RecordFormat format :
       {RecordFormat::Text, RecordFormat::Symbols, RecordFormat::Json, RecordFormat::Nmea}) {
    SCOPED_TRACE(static_cast<int>(format));
    EXPECT_EQ(CallRecord(damaged, format, place, false), "");
    EXPECT_EQ(CallRecord(undecodable, format, place, false), "");
    EXPECT_NE(CallRecord(call, format, place, false), "");
    EXPECT_EQ(CallRecord(call, format, place, false), CallRecord(call, format, place, true));
  }
}

// --damaged reaches the receiver, which reports such frames only when asked, and the printer.
TEST(CallRecords, DamagedIsPassedToTheReceiver) {
  for (const bool damaged : {false, true}) {
    std::vector<const char*> argv = {"decode", "call.wav"};
    if (damaged) argv.push_back("--damaged");
    CliRequest r;
    std::string error;
    ASSERT_TRUE(ParseCliRequest(static_cast<int>(argv.size()), argv.data(), r, error)) << error;
    CallPrinter printer;
    InitCallPrinter(printer, r, nullptr, nullptr);
    EXPECT_EQ(printer.Rx->Settings.ReportDamaged, damaged);
    EXPECT_EQ(printer.ReportDamaged, damaged);
  }
}

TEST(CallRecords, JsonStringsAreEscaped) {
  struct Row {
    const char* Name;
    std::string Text;
    std::string Escaped;
  };
  const Row rows[] = {
      {"plain", "Test call", "Test call"},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"line end and tab", "a\nb\tc", "a\\nb\\u0009c"},
      {"delete", std::string("a\x7f", 2), "a\\u007f"},
      {"UTF-8 as it is", "34°00'S", "34°00'S"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(JsonEscaped(row.Text), row.Escaped);
  }
}

}  // namespace
