// kovra-dsc-cli's reading of its arguments, in-process: argument vectors and the requests
// or one-line messages they give, the option rows against the help made from them, and
// the echo of user input in messages.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_echo.h"
#include "cli/cli_help.h"

namespace {

// The request's fields by name, as the rows below expect them.
struct Key {
  // Describe splits the expected text at blanks and compares what stands before '=' with this
  // name, so a name must hold neither a blank nor '='. Each name must also be unique, because the
  // lookup runs to the end of the table and keeps the last match.
  const char* Name;
  // A plain function pointer is enough because the lambdas in the table capture nothing. The
  // getter returns the finished text of the value, and that text is compared character by
  // character with what a row expects.
  std::string (*Get)(const CliRequest&);
};

// Makes a std::string out of a C string. Concatenations such as Text(d.LatDeg) + ":" need it,
// since two char pointers can't be added, and so do lambdas with several returns, which must all
// have one type. The argument must not be null.
std::string Text(const char* field) { return field; }
// %g keeps six significant digits and drops trailing zeros: 0.7 gives "0.7", 24000 gives "24000"
// and an infinite SNR gives "inf". Values that differ only past the sixth digit look equal here,
// so 1.0000001 would read "1". The longest result, such as "-1.79769e+308", fits the 32 bytes
// easily.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A request field that has no row here is seen neither by ParseRows nor by DescribeAll, so a new
// field needs a row before the tests can notice it. Sets of choices are shown as plain numbers:
// naming all five --auto-ack words is expected to read AutoAck=31, and a station with both
// latitude and longitude reads Position=3.
const Key Keys[] = {
    {"Command",
     [](const CliRequest& r) {
       // Goes back from the enumerator to the word the user types, through the same table that
       // lists the subcommands, so rows can say Command=render instead of a number.
       for (const CliSubcommand& sub : CliSubcommands) {
         if (sub.Command == r.Command) return Text(sub.Name);
       }
       // Reached when no subcommand row carries the command. The "?" matches no expected name, so
       // the comparison fails visibly.
       return Text("?");
     }},
    {"Signal",
     [](const CliRequest& r) {
       // Whatever is none of the four named signals reads "live", which is what the listen and
       // station rows expect. A signal added later would also read "live" until it gets an arm of
       // its own.
       return Text(r.Signal == CliSignal::Call        ? "call"
                   : r.Signal == CliSignal::Tone      ? "tone"
                   : r.Signal == CliSignal::Dotting   ? "dotting"
                   : r.Signal == CliSignal::Recording ? "recording"
                                                      : "live");
     }},
    {"Call", [](const CliRequest& r) { return std::to_string(int(r.Call)); }},
    {"SelfId", [](const CliRequest& r) { return Text(r.Details.SelfId); }},
    {"DistressId", [](const CliRequest& r) { return Text(r.Details.DistressId); }},
    {"Mmsi", [](const CliRequest& r) { return Text(r.Details.Mmsi); }},
    {"CalledId", [](const CliRequest& r) { return Text(r.Details.CalledId); }},
    {"GroupId", [](const CliRequest& r) { return Text(r.Details.GroupId); }},
    {"CoastId", [](const CliRequest& r) { return Text(r.Details.CoastId); }},
    {"NatureIndex", [](const CliRequest& r) { return std::to_string(r.Details.NatureIndex); }},
    {"NatureText", [](const CliRequest& r) { return Text(r.Details.NatureText); }},
    {"Lat",
     [](const CliRequest& r) {
       // Both hemisphere flags are printed if both are set, and neither if none is, so a parser
       // that sets N without clearing S shows up as "5:00:NS" instead of "5:00:N".
       const MessageDetails& d = r.Details;
       return Text(d.LatDeg) + ":" + d.LatMin + ":" + (d.LatNorth ? "N" : "") +
              (d.LatSouth ? "S" : "");
     }},
    {"Lon",
     [](const CliRequest& r) {
       // Built like Lat, with E before W. Since the minutes and degrees are the stored text,
       // leading zeros stay: 018:30:w is expected back as 018:30:W, with only the hemisphere
       // letter changed.
       const MessageDetails& d = r.Details;
       return Text(d.LonDeg) + ":" + d.LonMin + ":" + (d.LonEast ? "E" : "") +
              (d.LonWest ? "W" : "");
     }},
    {"Area",
     [](const CliRequest& r) {
       // The parts come in the order in which --area takes them, so "--area 1:N:2:W:3:4" is
       // expected back as Area=1:N:2:W:3:4. A swap of height and width in the parser would
       // therefore show.
       const MessageDetails& d = r.Details;
       return Text(d.AreaLat) + ":" + (d.AreaNorth ? "N" : "") + (d.AreaSouth ? "S" : "") + ":" +
              d.AreaLon + ":" + (d.AreaEast ? "E" : "") + (d.AreaWest ? "W" : "") + ":" +
              d.AreaHeight + ":" + d.AreaWidth;
     }},
    {"Mode", [](const CliRequest& r) { return std::to_string(r.Details.Mode); }},
    {"Category", [](const CliRequest& r) { return std::to_string(r.Details.Category); }},
    {"Reason", [](const CliRequest& r) { return std::to_string(r.Details.Reason); }},
    {"Refuse", [](const CliRequest& r) { return std::to_string(r.Details.Refuse); }},
    {"Channel", [](const CliRequest& r) { return Text(r.Details.Channel); }},
    {"TxChannel", [](const CliRequest& r) { return Text(r.Details.TxChannel); }},
    {"Number", [](const CliRequest& r) { return Text(r.Details.Number); }},
    {"Duration",
     [](const CliRequest& r) {
       // Empty parts stay visible between the colons: "--duration 1::" reads 1:: because the hours
       // hold "1" and the other two fields are empty.
       const MessageDetails& d = r.Details;
       return Text(d.DurationHours) + ":" + d.DurationMinutes + ":" + d.DurationSeconds;
     }},
    {"Utc",
     [](const CliRequest& r) {
       // The hour and minute are numbers, so leading zeros are lost: 12:00 is expected as
       // Utc=12:0. Without the option the text is "clock", which keeps an absent time apart from a
       // given 0:0.
       return r.HasUtc ? std::to_string(r.UtcHour) + ":" + std::to_string(r.UtcMinute)
                       : Text("clock");
     }},
    {"Amplitude", [](const CliRequest& r) { return Number(r.Amplitude); }},
    {"ToneHz", [](const CliRequest& r) { return Number(r.ToneHz); }},
    {"Seconds", [](const CliRequest& r) { return Number(r.Seconds); }},
    {"Level", [](const CliRequest& r) { return std::to_string(r.Level); }},
    {"Device", [](const CliRequest& r) { return r.Device.empty() ? Text("routing") : r.Device; }},
    {"Output", [](const CliRequest& r) { return r.HasOutput ? r.OutputPath : Text("none"); }},
    {"Format",
     [](const CliRequest& r) {
       // "path" stands for a request in which no --format was given, as in the plain render row;
       // the format then follows from the output path, which PathsImplyTheirFormat tests.
       return Text(r.Format == SampleFormat::Wav   ? "wav"
                   : r.Format == SampleFormat::Raw ? "raw"
                                                   : "path");
     }},
    {"Input", [](const CliRequest& r) { return r.InputPath; }},
    // Whether the input is read as raw samples: standard input always is.
    {"Raw", [](const CliRequest& r) { return std::to_string(int(r.InputPath == "-" || r.HasRate)); }},
    {"Rate", [](const CliRequest& r) { return std::to_string(r.RateHz); }},
    {"ChannelIndex", [](const CliRequest& r) { return std::to_string(r.ChannelIndex); }},
    {"Damaged", [](const CliRequest& r) { return std::to_string(int(r.ReportDamaged)); }},
    {"Records",
     [](const CliRequest& r) {
       // The record formats of decode, listen and station, in contrast to Format, which is about
       // samples. One --format option name serves both, so this key and Format together show which
       // of the two fields the parser wrote.
       return Text(r.Records == RecordFormat::Text      ? "text"
                   : r.Records == RecordFormat::Symbols ? "symbols"
                   : r.Records == RecordFormat::Json    ? "json"
                                                        : "nmea");
     }},
    {"NmeaUdp",
     [](const CliRequest& r) {
       // Port 0 means that no destination was asked for, which is unambiguous because the parser
       // refuses 0 as a port. The host is held without its brackets, so [fe80::1%eth0]:65535 reads
       // back as fe80::1%eth0:65535.
       return r.Nmea.UdpPort == 0 ? Text("none")
                                  : r.Nmea.UdpHost + ":" + std::to_string(r.Nmea.UdpPort);
     }},
    {"NmeaTcp",
     [](const CliRequest& r) {
       // As for UDP, 0 stands for "not asked for": the row with --nmea-tcp 0 is a refusal, so a
       // parsed request can't mean port 0.
       return r.Nmea.TcpPort == 0 ? Text("none") : std::to_string(r.Nmea.TcpPort);
     }},
    {"Snr", [](const CliRequest& r) { return Number(r.Impair.SnrDb); }},
    {"Seed", [](const CliRequest& r) { return std::to_string(r.Impair.Seed); }},
    {"FreqOffset", [](const CliRequest& r) { return Number(r.Impair.FrequencyOffsetHz); }},
    {"RateError", [](const CliRequest& r) { return Number(r.Impair.RateErrorPpm); }},
    {"ToneBalance", [](const CliRequest& r) { return Number(r.Impair.ToneBalanceDb); }},
    {"Emphasis",
     [](const CliRequest& r) {
       // Any value other than Pre and De reads "none", the expected text both without the option
       // and after --emphasis none.
       return Text(r.Impair.CallEmphasis == Emphasis::Pre  ? "pre"
                   : r.Impair.CallEmphasis == Emphasis::De ? "de"
                                                           : "none");
     }},
    {"BandPass", [](const CliRequest& r) { return std::to_string(int(r.Impair.BandPass)); }},
    {"Lead", [](const CliRequest& r) { return Number(r.Impair.LeadS); }},
    {"Tail", [](const CliRequest& r) { return Number(r.Impair.TailS); }},
    // station and call
    {"SendOn", [](const CliRequest& r) { return r.OutputDevice.empty() ? Text("routing") : r.OutputDevice; }},
    {"Role", [](const CliRequest& r) { return Text(r.Coast ? "coast" : "ship"); }},
    {"Position", [](const CliRequest& r) { return std::to_string(r.PositionHalves); }},
    {"AutoAck", [](const CliRequest& r) { return std::to_string(r.AutoAck); }},
    {"Channels",
     [](const CliRequest& r) {
       // Channels are held as numbers, so the row with 06,16,1078 expects 6,16,1078. The comma
       // goes in before every entry but the first, in the order in which the vector holds them.
       std::string list;
       for (const std::int32_t c : r.Channels) {
         if (!list.empty()) list += ',';
         list += std::to_string(c);
       }
       // An empty list means no restriction, hence "all". Groups below gives its empty list the
       // opposite word.
       return list.empty() ? Text("all") : list;
     }},
    {"Groups",
     [](const CliRequest& r) {
       // Group identities are held as text, unlike channels, because the leading zero is part of
       // the identity: 021000000 must not turn into 21000000.
       std::string list;
       for (const std::string& g : r.Groups) {
         if (!list.empty()) list += ',';
         list += g;
       }
       // No groups is the state both without --groups and after --groups none, and the row that
       // gives a group first and then none expects the later option to clear the list.
       return list.empty() ? Text("none") : list;
     }},
    {"Termination", [](const CliRequest& r) { return std::to_string(r.TerminationS); }},
    {"Log", [](const CliRequest& r) { return r.LogPath.empty() ? Text("none") : r.LogPath; }},
    {"StationSeed", [](const CliRequest& r) { return std::to_string(r.StationSeed); }},
    {"Await", [](const CliRequest& r) { return std::to_string(r.AwaitS); }},
    {"Help", [](const CliRequest& r) { return std::to_string(int(r.Help)); }},
};

// "Key=value Key=value" of the keys that `expected` names, in its order.
std::string Describe(const CliRequest& r, std::string_view expected) {
  // Only the names in `expected` steer this; its values are skipped. The caller then compares the
  // result with the same `expected`, so "Call=26 Amplitude=0.7" asks for two fields and leaves the
  // others unchecked.
  std::string described;
  while (!expected.empty()) {
    // A blank separates pairs, so an expected value must not contain one. "NatureText=Man
    // overboard" would be cut after "Man", and "overboard" would then be looked up as a key and
    // reported as unknown.
    const std::size_t blank = expected.find(' ');
    const std::string_view pair = expected.substr(0, blank);
    // The last pair has no blank after it. Without the npos case, blank + 1 would wrap to 0,
    // substr would return the same text again and the loop would never end. A blank at the very
    // end is fine: substr at the size gives an empty view.
    expected = blank == std::string_view::npos ? std::string_view{} : expected.substr(blank + 1);
    const std::string_view name = pair.substr(0, pair.find('='));
    const Key* key = nullptr;
    // A linear search of the whole table; the name up to '=' must match exactly, capitals
    // included.
    for (const Key& k : Keys) {
      if (name == k.Name) key = &k;
    }
    // A misspelt key in a row would otherwise go unnoticed or dereference null. ADD_FAILURE is
    // used because the fatal ASSERT macros need a function that returns void. After the report the
    // pair is left out, and the remaining pairs are still described.
    if (key == nullptr) {
      ADD_FAILURE() << "no key " << name;
      continue;
    }
    // The blank goes between pairs and not after the last, so that the text can equal a row's
    // Fields exactly.
    if (!described.empty()) described += ' ';
    described += std::string(name) + "=" + key->Get(r);
  }
  return described;
}

// The whole request as one text, for comparing two requests field by field without an operator==
// on CliRequest. What it can compare is limited to the fields that have a row in Keys.
std::string DescribeAll(const CliRequest& r) {
  std::string all;
  // Builds "Command= Signal= Call= " and so on. Describe ignores values, so empty ones do, and the
  // blank after the last name ends its loop cleanly.
  for (const Key& k : Keys) all += std::string(k.Name) + "= ";
  return Describe(r, all);
}

// What one call of the parser gave. Error has a meaning after a refusal, Request after success;
// the tests look at Ok before they read either.
struct Parsed {
  // Has no initial value; Parse sets it from the parser's result before returning.
  bool Ok;
  // Starts as a default-constructed CliRequest and is filled in by the parser, so fields that no
  // option touched show the program's defaults.
  CliRequest Request;
  std::string Error;
};

// Calls the parser as main would, but without the program's name: the first element is the
// subcommand. An empty vector is a legal input and gives a count of 0, possibly with a null array,
// which the "no subcommand" row exercises.
Parsed Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  // The pointers refer to the strings inside `args`, which must stay unchanged while the parser
  // runs. Like real arguments they end at the first zero byte, so a text with an embedded zero
  // would arrive shortened.
  for (const std::string& a : args) argv.push_back(a.c_str());
  Parsed p;
  p.Ok = ParseCliRequest(static_cast<int>(argv.size()), argv.data(), p.Request, p.Error);
  return p;
}

// One of Fields and Error is set and the other is null. The test looks at Fields first, so an
// Error beside it would be ignored, and a row with neither would build a string_view from null.
struct ParseRow {
  // Goes into the failure trace, so it should tell the row apart from its neighbours; nothing else
  // depends on it.
  const char* Name;
  // The arguments from the subcommand on, without the program's name. Each element is one
  // argument, so blanks inside it, as in "Man overboard", do not split it.
  std::vector<std::string> Args;
  const char* Fields;  // what the request holds, as Describe gives it; nullptr: refused
  const char* Error;   // the message of a refusal; a trailing * matches any rest
};

// Shared by the rows that try 5, -1.5, 1e305, 1.0000001, nan, inf and abc: text that is no number
// and a number out of range get the same message. Both ends are included, as the rows for 1 and -1
// show.
constexpr const char* Amplitude =
    "--amplitude: must be a number from -1 to 1 (a fraction of full scale)";
// The rows beside this message pin down the spelling too: digits alone are taken. "+101" and "1e2"
// are refused although their values, 101 and 100, are in range, and a number too big for any
// integer type gets the same message instead of wrapping round.
constexpr const char* Reason = "--reason: must be a whole number 100 to 109";
// Despite the HH:MM in the text, one digit each is accepted: 0:5 parses as hour 0, minute 5. Three
// digits are not, so 012:30 is refused although its value would be in range.
constexpr const char* Utc = "--utc: must be HH:MM, hour 00 to 23 and minute 00 to 59";
// An address with colons of its own needs the brackets: ::1:10110 is refused because it could be
// read in more than one way. A missing host, a missing port, port 0, a sign and a service name
// such as "nmea" all end in this message as well.
constexpr const char* NmeaUdp =
    "--nmea-udp: must be HOST:PORT ([ADDRESS]:PORT for IPv6), PORT 1 to 65535";
constexpr const char* NmeaTcp = "--nmea-tcp: must be a port, a whole number 1 to 65535";

// clang-format off
const ParseRow ParseRows[] = {
    // CALL
    {"value", {"symbols", "26"}, "Command=symbols Signal=call Call=26", nullptr},
    {"first value", {"bits", "1"}, "Command=bits Call=1", nullptr},
    {"last value", {"sequence", "37"}, "Command=sequence Call=37", nullptr},
    {"value with a leading zero", {"symbols", "014"}, "Call=14", nullptr},
    {"name in any case", {"bits", "rOUTINEiNDIVIDUAL"}, "Call=26", nullptr},
    {"name of the last call", {"symbols", "autovhfendofcallack"}, "Call=37", nullptr},
    {"options before CALL", {"symbols", "--to", "247365000", "26"},
     "Call=26 CalledId=247365000", nullptr},
    {"no CALL", {"symbols"},
     nullptr, "CALL is missing: a call type 1 to 37 or its name (see kovra-dsc-cli calls)"},
    {"value 0", {"symbols", "0"}, nullptr, "CALL: '0' is no call type 1 to 37 nor the name of one"},
    {"value 38", {"render", "38", "-o", "-"},
     nullptr, "CALL: '38' is no call type 1 to 37 nor the name of one"},
    {"huge value", {"symbols", "99999999999999999999"},
     nullptr, "CALL: '99999999999999999999' is no call type 1 to 37 nor the name of one"},
    {"no such name", {"symbols", "NoSuchCall"},
     nullptr, "CALL: 'NoSuchCall' is no call type 1 to 37 nor the name of one"},
    {"a name with a value's sign", {"symbols", "+1"},
     nullptr, "CALL: '+1' is no call type 1 to 37 nor the name of one"},
    {"two calls", {"symbols", "1", "2"},
     nullptr, "'2': unexpected argument (see kovra-dsc-cli symbols --help)"},
    // Subcommands
    {"no subcommand", {}, nullptr, "a subcommand is missing (see --help)"},
    {"no such subcommand", {"frobnicate"}, nullptr, "'frobnicate' is no subcommand (see --help)"},
    {"calls", {"calls"}, "Command=calls", nullptr},
    {"calls takes no argument", {"calls", "1"},
     nullptr, "'1': unexpected argument (see kovra-dsc-cli calls --help)"},
    {"calls takes no option", {"calls", "--utc", "12:00"},
     nullptr, "--utc: not an option of calls (see kovra-dsc-cli calls --help)"},
    {"devices", {"devices"}, "Command=devices", nullptr},
    {"devices takes no argument", {"devices", "kovra_test"},
     nullptr, "'kovra_test': unexpected argument (see kovra-dsc-cli devices --help)"},
    {"devices takes no --device", {"devices", "--device", "kovra_test"},
     nullptr, "--device: not an option of devices (see kovra-dsc-cli devices --help)"},
    {"help after a refused option", {"symbols", "99", "--bogus", "--help"}, "Help=1", nullptr},
    {"short help", {"tone", "-h"}, "Help=1", nullptr},
    // The called station, group and coast station
    {"--to sets all three", {"symbols", "31", "--to", "247365000"},
     "CalledId=247365000 GroupId=247365000 CoastId=247365000", nullptr},
    {"--to takes the edit's ten characters", {"symbols", "26", "--to", "1234567890"},
     "CalledId=1234567890 GroupId=1234567890 CoastId=1234567890", nullptr},
    {"--to of eleven characters", {"symbols", "26", "--to", "12345678901"},
     nullptr, "--to: Called ID holds at most 10 characters"},
    {"--to in the = form", {"symbols", "32", "--to=002241024"}, "CoastId=002241024", nullptr},
    // Channels
    {"--channel 6", {"symbols", "26", "--channel", "6"}, "Channel=6 TxChannel=", nullptr},
    {"--channel 06", {"symbols", "26", "--channel", "06"}, "Channel=06", nullptr},
    {"--channel of four digits", {"symbols", "26", "--channel", "1078", "--tx-channel", "2019"},
     "Channel=1078 TxChannel=2019", nullptr},
    {"--channel empty", {"symbols", "26", "--channel", ""}, "Channel=", nullptr},
    {"--channel kept as typed", {"symbols", "26", "--channel", "x9"}, "Channel=x9", nullptr},
    {"the later --channel wins", {"symbols", "26", "--channel", "16", "--channel", "6"},
     "Channel=6", nullptr},
    {"--channel of five characters", {"symbols", "26", "--channel", "10780"},
     nullptr, "--channel: Channel holds at most 4 characters"},
    {"--tx-channel of five characters", {"symbols", "26", "--tx-channel", "20190"},
     nullptr, "--tx-channel: Second channel holds at most 4 characters"},
    // Mode and category
    {"--mode tp", {"symbols", "26", "--mode", "tp"}, "Mode=100", nullptr},
    {"--mode duplex", {"symbols", "26", "--mode", "duplex"}, "Mode=101", nullptr},
    {"--mode data", {"symbols", "26", "--mode", "data"}, "Mode=106", nullptr},
    {"--mode simplex", {"symbols", "26", "--mode", "simplex"},
     nullptr, "--mode: must be tp, duplex or data"},
    {"--mode as a number", {"symbols", "26", "--mode", "100"},
     nullptr, "--mode: must be tp, duplex or data"},
    {"--category safety", {"symbols", "20", "--category", "safety"}, "Category=108", nullptr},
    {"--category urgency", {"symbols", "20", "--category", "urgency"}, "Category=110", nullptr},
    {"--category distress", {"symbols", "20", "--category", "distress"},
     nullptr, "--category: must be safety or urgency"},
    // Reason
    {"--reason 100", {"symbols", "28", "--reason", "100"}, "Reason=100", nullptr},
    {"--reason 109", {"symbols", "28", "--reason", "109"}, "Reason=109", nullptr},
    {"--reason 99", {"symbols", "28", "--reason", "99"}, nullptr, Reason},
    {"--reason 110", {"symbols", "28", "--reason", "110"}, nullptr, Reason},
    {"--reason with a sign", {"symbols", "28", "--reason", "+101"}, nullptr, Reason},
    {"--reason as an exponent", {"symbols", "28", "--reason", "1e2"}, nullptr, Reason},
    {"--reason beyond any integer", {"symbols", "28", "--reason", "100000000000000000000101"},
     nullptr, Reason},
    {"--reason empty", {"symbols", "28", "--reason", ""}, nullptr, Reason},
    // The flag
    {"no --refuse", {"symbols", "23"}, "Refuse=0", nullptr},
    {"--refuse", {"symbols", "23", "--refuse"}, "Refuse=1 Call=23", nullptr},
    {"--refuse takes no next argument", {"symbols", "--refuse", "23"}, "Refuse=1 Call=23", nullptr},
    {"--refuse=1", {"symbols", "23", "--refuse=1"}, nullptr, "--refuse: takes no value"},
    // Number and duration
    {"--number of sixteen", {"symbols", "32", "--number", "0012345678901234"},
     "Number=0012345678901234", nullptr},
    {"--number of seventeen", {"symbols", "32", "--number", "00123456789012345"},
     nullptr, "--number: Telephone number holds at most 16 characters"},
    {"--duration", {"symbols", "37", "--duration", "01:02:03"}, "Duration=01:02:03", nullptr},
    {"--duration with empty parts", {"symbols", "37", "--duration", "1::"},
     "Duration=1::", nullptr},
    {"--duration of two parts", {"symbols", "37", "--duration", "1:2"},
     nullptr, "--duration: must be HH:MM:SS"},
    {"--duration of four parts", {"symbols", "37", "--duration", "1:2:3:4"},
     nullptr, "--duration: must be HH:MM:SS"},
    {"--duration hours of three", {"symbols", "37", "--duration", "100:0:0"},
     nullptr, "--duration: Duration hours holds at most 2 characters"},
    {"--duration minutes of three", {"symbols", "37", "--duration", "0:100:0"},
     nullptr, "--duration: Duration minutes holds at most 2 characters"},
    {"--duration seconds of three", {"symbols", "37", "--duration", "0:0:100"},
     nullptr, "--duration: Duration seconds holds at most 2 characters"},
    // The distress details and the time
    {"--self-id in the = form", {"symbols", "15", "--self-id=002241024"},
     "SelfId=002241024", nullptr},
    {"--self-id of eleven", {"symbols", "1", "--self-id", "12345678901"},
     nullptr, "--self-id: Self ID holds at most 10 characters"},
    {"--distress-id and --mmsi", {"symbols", "5", "--distress-id", "1", "--mmsi", "2"},
     "DistressId=1 Mmsi=2", nullptr},
    {"--distress-id of eleven", {"symbols", "5", "--distress-id", "12345678901"},
     nullptr, "--distress-id: Distress ID holds at most 10 characters"},
    {"--mmsi of eleven", {"symbols", "5", "--mmsi", "12345678901"},
     nullptr, "--mmsi: MMSI holds at most 10 characters"},
    {"--nature by index", {"symbols", "1", "--nature", "5"}, "NatureIndex=5", nullptr},
    {"--nature by caption", {"symbols", "1", "--nature", "Flooding"},
     "NatureIndex=1 NatureText=Flooding", nullptr},
    {"--nature by a caption of words", {"symbols", "1", "--nature", "Man overboard"},
     "NatureIndex=10", nullptr},
    {"--nature 12", {"symbols", "1", "--nature", "12"},
     nullptr, "--nature: must be an index 0 to 11 or the exact caption of a nature of distress"},
    {"--nature in the wrong case", {"symbols", "1", "--nature", "sinking"},
     nullptr, "--nature: must be an index 0 to 11*"},
    {"--lat with an empty part", {"symbols", "1", "--lat", "5::N"}, "Lat=5::N", nullptr},
    {"--lat taking a value that starts with -", {"symbols", "1", "--lat", "-5:00:S"},
     "Lat=-5:00:S", nullptr},
    {"--lat of two parts", {"symbols", "1", "--lat", "12:00"}, nullptr, "--lat: must be DEG:MIN:H"},
    {"--lat degrees of three", {"symbols", "1", "--lat", "123:00:S"},
     nullptr, "--lat: latitude degrees holds at most 2 characters"},
    {"--lat minutes of three", {"symbols", "1", "--lat", "12:000:S"},
     nullptr, "--lat: latitude minutes holds at most 2 characters"},
    {"--lat hemisphere X", {"symbols", "1", "--lat", "12:00:X"},
     nullptr, "--lat: hemisphere must be N or S, not 'X'"},
    {"--lat none leaves out the whole position", {"symbols", "1", "--lat", "none"},
     "Lat=99:99:S Lon=999:99:E", nullptr},
    {"--lon none alike", {"symbols", "23", "--lon=none"}, "Lat=99:99:S Lon=999:99:E", nullptr},
    {"--lat none and --lon none", {"symbols", "1", "--lon", "none", "--lat", "none"},
     "Lat=99:99:S Lon=999:99:E", nullptr},
    {"--lat none beside a longitude", {"symbols", "1", "--lat", "none", "--lon", "018:00:E"},
     nullptr, "--lon: --lat none sends no position; leave --lon out or give it none"},
    {"--lon none beside a latitude", {"symbols", "1", "--lat", "34:00:S", "--lon", "none"},
     nullptr, "--lat: --lon none sends no position; leave --lat out or give it none"},
    {"a later --lat takes the place of none", {"symbols", "1", "--lat", "none", "--lat", "5:00:N"},
     "Lat=5:00:N Lon=018:00:E", nullptr},
    {"--lat none in capitals is no word", {"symbols", "1", "--lat", "NONE"},
     nullptr, "--lat: must be DEG:MIN:H"},
    {"--lon lower-case hemisphere", {"symbols", "1", "--lon", "018:30:w"}, "Lon=018:30:W", nullptr},
    {"--lon hemisphere N", {"symbols", "1", "--lon", "018:30:N"},
     nullptr, "--lon: hemisphere must be W or E, not 'N'"},
    {"--lon degrees of four", {"symbols", "1", "--lon", "0180:30:E"},
     nullptr, "--lon: longitude degrees holds at most 3 characters"},
    {"--lon of four parts", {"symbols", "1", "--lon", "018:30:E:1"},
     nullptr, "--lon: must be DEG:MIN:H"},
    {"--area", {"symbols", "8", "--area", "1:N:2:W:3:4"}, "Area=1:N:2:W:3:4", nullptr},
    {"--area width of three", {"symbols", "8", "--area", "1:N:2:W:3:400"},
     nullptr, "--area: Width (Delta Phi) holds at most 2 characters"},
    {"--area hemisphere", {"symbols", "8", "--area", "1:E:2:W:3:4"},
     nullptr, "--area: hemisphere must be N or S, not 'E'"},
    {"--area of three parts", {"symbols", "8", "--area", "1:N:2"},
     nullptr, "--area: must be LAT:H:LON:H:HEIGHT:WIDTH"},
    {"--utc", {"symbols", "23", "--utc", "23:59"}, "Utc=23:59", nullptr},
    {"--utc of one digit each", {"symbols", "1", "--utc=0:5"}, "Utc=0:5", nullptr},
    {"no --utc", {"symbols", "1"}, "Utc=clock", nullptr},
    {"--utc 24:00", {"symbols", "1", "--utc", "24:00"}, nullptr, Utc},
    {"--utc 12:60", {"symbols", "1", "--utc", "12:60"}, nullptr, Utc},
    {"--utc 1234", {"symbols", "1", "--utc", "1234"}, nullptr, Utc},
    {"--utc 012:30", {"symbols", "1", "--utc", "012:30"}, nullptr, Utc},
    {"--utc without a value", {"symbols", "1", "--utc"}, nullptr, "--utc: needs a value, HH:MM"},
    // Options of other subcommands
    {"no such option", {"symbols", "1", "--bogus"},
     nullptr, "--bogus: no such option (see kovra-dsc-cli symbols --help)"},
    {"-o of render only", {"symbols", "1", "-o", "-"},
     nullptr, "-o: not an option of symbols (see kovra-dsc-cli symbols --help)"},
    // Details the call does not read
    {"--channel of a test call", {"symbols", "TestCall", "--channel", "06"},
     nullptr, "--channel: not read by TestCall, which reads --self-id --to (see kovra-dsc-cli calls)"},
    {"--to of a distress alert", {"render", "--to", "247365000", "1", "-o", "-"},
     nullptr, "--to: not read by AlertDistressRt, which reads --self-id --nature --lat --lon --utc "
     "(see kovra-dsc-cli calls)"},
    {"--area of a relay to all ships", {"play", "9", "--area", "1:N:2:W:3:4"},
     nullptr, "--area: not read by RelayAllShips, which reads --self-id --distress-id --nature --lat "
     "--lon --utc (see kovra-dsc-cli calls)"},
    {"--refuse of a position request", {"bits", "22", "--refuse"},
     nullptr, "--refuse: not read by PositionRequest, which reads --self-id --to (see kovra-dsc-cli calls)"},
    {"--tx-channel of an automatic VHF call", {"symbols", "32", "--tx-channel", "16"},
     nullptr, "--tx-channel: not read by AutoVhfRequest, *"},
    {"--to of a group call", {"symbols", "31", "--to", "012345678"}, "GroupId=012345678", nullptr},
    {"--utc of a call without a time", {"symbols", "24", "--utc", "12:00"}, "Utc=12:0", nullptr},
    {"details are not the tone's", {"tone", "1300", "--self-id", "1", "-o", "-"},
     nullptr, "--self-id: not an option of tone (see kovra-dsc-cli tone --help)"},
    {"details are not a played tone's", {"play", "tone", "1300", "--to", "1"},
     nullptr, "--to: not an option of play tone (see kovra-dsc-cli play --help)"},
    {"--level is play's", {"render", "1", "--level", "5", "-o", "-"},
     nullptr, "--level: not an option of render (see kovra-dsc-cli render --help)"},
    {"play takes no amplitude", {"play", "1", "--amplitude", "0.5"},
     nullptr, "--amplitude: not an option of play (see kovra-dsc-cli play --help)"},
    {"--seconds is the tone's", {"render", "1", "--seconds", "2", "-o", "-"},
     nullptr, "--seconds: not an option of render (see kovra-dsc-cli render --help)"},
    // Samples
    {"render", {"render", "26", "-o", "out.wav"},
     "Command=render Call=26 Output=out.wav Format=path Amplitude=0.7", nullptr},
    {"render raw to a file", {"render", "26", "--format", "raw", "-o", "out.s16"},
     "Output=out.s16 Format=raw", nullptr},
    {"render without -o", {"render", "1"}, nullptr, "-o PATH is missing: *"},
    {"-o empty", {"dotting", "-o", ""}, nullptr, "-o: needs a path, or - for standard output"},
    {"--format flac", {"dotting", "--format", "flac", "-o", "-"},
     nullptr, "--format: must be wav or raw"},
    {"--amplitude 1", {"dotting", "--amplitude", "1", "-o", "-"}, "Amplitude=1", nullptr},
    {"--amplitude -1", {"render", "1", "--amplitude", "-1", "-o", "-"}, "Amplitude=-1", nullptr},
    {"--amplitude 0", {"tone", "1300", "--amplitude", "0", "-o", "-"}, "Amplitude=0", nullptr},
    {"--amplitude 1e305", {"tone", "1300", "--amplitude", "1e305", "-o", "-"}, nullptr, Amplitude},
    {"--amplitude 5", {"tone", "1300", "--amplitude", "5", "-o", "-"}, nullptr, Amplitude},
    {"--amplitude just above 1", {"tone", "1300", "--amplitude", "1.0000001", "-o", "-"},
     nullptr, Amplitude},
    {"--amplitude -1.5", {"render", "1", "--amplitude", "-1.5", "-o", "-"}, nullptr, Amplitude},
    {"--amplitude nan", {"dotting", "--amplitude", "nan", "-o", "-"}, nullptr, Amplitude},
    {"--amplitude inf", {"dotting", "--amplitude", "inf", "-o", "-"}, nullptr, Amplitude},
    {"--amplitude abc", {"dotting", "--amplitude", "abc", "-o", "-"}, nullptr, Amplitude},
    {"tone", {"tone", "1300", "--seconds", "1.5", "-o", "-"},
     "Command=tone Signal=tone ToneHz=1300 Seconds=1.5 Output=-", nullptr},
    {"tone at the highest frequency", {"tone", "24000", "-o", "-"},
     "ToneHz=24000 Seconds=4", nullptr},
    {"tone without HZ", {"tone", "-o", "-"}, nullptr, "HZ is missing: the tone's frequency"},
    {"tone abc", {"tone", "abc", "-o", "-"},
     nullptr, "HZ: must be a frequency above 0 and at most 24000"},
    {"tone 0", {"tone", "0", "-o", "-"},
     nullptr, "HZ: must be a frequency above 0 and at most 24000"},
    {"tone above half the rate", {"tone", "24001", "-o", "-"},
     nullptr, "HZ: must be a frequency above 0 and at most 24000"},
    {"--seconds 0", {"tone", "1300", "--seconds", "0", "-o", "-"},
     nullptr, "--seconds: must be a number of seconds above 0"},
    {"--seconds nan", {"tone", "1300", "--seconds", "nan", "-o", "-"},
     nullptr, "--seconds: must be a number of seconds above 0"},
    {"a tone file longer than the sample buffer", {"tone", "1700", "--seconds", "10", "-o", "-"},
     "Seconds=10", nullptr},
    {"the longest tone file", {"tone", "1700", "--seconds", "60", "-o", "t.wav"}, "Seconds=60", nullptr},
    {"a tone file too long", {"tone", "1700", "--seconds", "60.001", "-o", "t.wav"},
     nullptr, "--seconds: a tone file holds at most 60.0 seconds"},
    {"--seconds inf", {"tone", "1700", "--seconds", "inf", "-o", "-"},
     nullptr, "--seconds: must be a number of seconds above 0"},
    {"dotting", {"dotting", "-o", "-"}, "Command=dotting Signal=dotting Output=-", nullptr},
    {"dotting takes no argument", {"dotting", "1", "-o", "-"},
     nullptr, "'1': unexpected argument (see kovra-dsc-cli dotting --help)"},
    // Play
    {"play a call", {"play", "5", "--level", "65535"},
     "Command=play Signal=call Call=5 Level=65535", nullptr},
    {"play a tone", {"play", "tone", "2100", "--seconds", "1"},
     "Signal=tone ToneHz=2100 Seconds=1 Level=-1", nullptr},
    {"play dotting", {"play", "dotting", "--level", "0"}, "Signal=dotting Level=0", nullptr},
    {"play without a signal", {"play"}, nullptr, "CALL is missing: *"},
    {"play tone without HZ", {"play", "tone"}, nullptr, "HZ is missing: the tone's frequency"},
    {"play tone of the whole buffer", {"play", "tone", "1700", "--seconds", "4"}, "Seconds=4", nullptr},
    {"play tone longer than the buffer", {"play", "tone", "1700", "--seconds", "10"},
     nullptr, "--seconds: play tone plays at most 4.0 seconds, what the sample buffer holds"},
    {"play tone just longer than the buffer", {"play", "tone", "1700", "--seconds", "4.00001"},
     nullptr, "--seconds: play tone plays at most 4.0 seconds, what the sample buffer holds"},
    {"--level 65536", {"play", "1", "--level", "65536"},
     nullptr, "--level: must be a whole number 0 to 65535"},
    {"--level -1", {"play", "1", "--level", "-1"},
     nullptr, "--level: must be a whole number 0 to 65535"},
    {"play without --device", {"play", "1"}, "Device=routing", nullptr},
    {"play a call on a device", {"play", "1", "--device", "alsa_output.usb-0d8c.analog-stereo"},
     "Signal=call Device=alsa_output.usb-0d8c.analog-stereo", nullptr},
    {"play a tone on a device", {"play", "tone", "1300", "--device=kovra_b"},
     "Signal=tone Device=kovra_b", nullptr},
    {"play dotting on a device", {"play", "dotting", "--device", "kovra_b"},
     "Signal=dotting Device=kovra_b", nullptr},
    {"--device without a name", {"play", "1", "--device", ""},
     nullptr, "--device: needs an output's name (kovra-dsc-cli devices lists them)"},
    {"--device is no option of render", {"render", "1", "--device", "kovra_b", "-o", "-"},
     nullptr, "--device: not an option of render (see kovra-dsc-cli render --help)"},
    // decode
    {"decode reads standard input", {"decode"},
     "Command=decode Signal=recording Input=- Raw=1 Rate=48000 ChannelIndex=0 Records=text", nullptr},
    {"decode a file as JSON", {"decode", "call.wav", "--format", "json"},
     "Input=call.wav Raw=0 Records=json", nullptr},
    {"decode a raw file", {"decode", "call.s16", "--rate=8000"}, "Input=call.s16 Raw=1 Rate=8000", nullptr},
    {"decode - at the highest rate", {"decode", "-", "--rate", "384000"}, "Input=- Raw=1 Rate=384000", nullptr},
    {"--rate below the lowest", {"decode", "--rate", "7999"},
     nullptr, "--rate: must be a whole number of samples per second, 8000 to 384000"},
    {"--rate above the highest", {"decode", "--rate", "384001"},
     nullptr, "--rate: must be a whole number of samples per second, 8000 to 384000"},
    {"the last channel index", {"decode", "x.wav", "--channel-index", "63"}, "ChannelIndex=63", nullptr},
    {"a channel index past the last", {"decode", "x.wav", "--channel-index", "64"},
     nullptr, "--channel-index: must be a whole number 0 to 63, 0 for the first channel"},
    {"a channel of standard input", {"decode", "--channel-index", "1"},
     nullptr, "--channel-index: raw s16le input has one channel, 0"},
    {"a channel of a raw file", {"decode", "x.s16", "--rate", "8000", "--channel-index", "1"},
     nullptr, "--channel-index: raw s16le input has one channel, 0"},
    {"decode without --damaged", {"decode", "x.wav"}, "Damaged=0", nullptr},
    {"decode --damaged", {"decode", "x.wav", "--damaged", "--format", "json"},
     "Damaged=1 Records=json", nullptr},
    {"--damaged takes no next argument", {"decode", "--damaged", "x.wav"}, "Damaged=1 Input=x.wav",
     nullptr},
    {"--damaged is no option of render", {"render", "1", "--damaged", "-o", "-"},
     nullptr, "--damaged: not an option of render (see kovra-dsc-cli render --help)"},
    {"an empty FILE", {"decode", ""}, nullptr, "FILE: needs a path, or - for standard input"},
    {"two files", {"decode", "a.wav", "b.wav"},
     nullptr, "'b.wav': unexpected argument (see kovra-dsc-cli decode --help)"},
    {"decode's --format is not render's", {"decode", "--format", "wav"},
     nullptr, "--format: must be text, symbols, json or nmea"},
    {"render's --format is not decode's", {"render", "1", "--format", "json", "-o", "-"},
     nullptr, "--format: must be wav or raw"},
    // listen
    {"listen", {"listen"}, "Command=listen Signal=live Device=routing Records=text", nullptr},
    {"listen to a source", {"listen", "--device", "kovra_test.monitor", "--format", "nmea"},
     "Device=kovra_test.monitor Records=nmea", nullptr},
    {"listen without a source's name", {"listen", "--device", ""},
     nullptr, "--device: needs an input's name (kovra-dsc-cli devices lists them)"},
    {"listen --damaged", {"listen", "--damaged"}, "Damaged=1", nullptr},
    {"listen reads no file", {"listen", "x.wav"},
     nullptr, "'x.wav': unexpected argument (see kovra-dsc-cli listen --help)"},
    {"--rate is no option of listen", {"listen", "--rate", "8000"},
     nullptr, "--rate: not an option of listen (see kovra-dsc-cli listen --help)"},
    // NMEA over the network, beside the records
    {"decode without NMEA over the network", {"decode"}, "NmeaUdp=none NmeaTcp=none", nullptr},
    {"NMEA to a name and to clients",
     {"decode", "x.wav", "--nmea-udp", "plotter.local:10110", "--nmea-tcp", "10110"},
     "Records=text NmeaUdp=plotter.local:10110 NmeaTcp=10110", nullptr},
    {"NMEA to a broadcast address", {"listen", "--nmea-udp=192.168.1.255:1"},
     "Command=listen NmeaUdp=192.168.1.255:1", nullptr},
    {"NMEA to an IPv6 address", {"listen", "--nmea-udp", "[fe80::1%eth0]:65535", "--format", "nmea"},
     "NmeaUdp=fe80::1%eth0:65535 Records=nmea", nullptr},
    {"the highest TCP port", {"listen", "--nmea-tcp", "65535"}, "NmeaTcp=65535", nullptr},
    {"--nmea-udp without a port", {"decode", "--nmea-udp", "127.0.0.1"}, nullptr, NmeaUdp},
    {"--nmea-udp with an empty port", {"decode", "--nmea-udp", "127.0.0.1:"}, nullptr, NmeaUdp},
    {"--nmea-udp without a host", {"decode", "--nmea-udp", ":10110"}, nullptr, NmeaUdp},
    {"--nmea-udp to port 0", {"decode", "--nmea-udp", "localhost:0"}, nullptr, NmeaUdp},
    {"--nmea-udp past the last port", {"decode", "--nmea-udp", "localhost:65536"}, nullptr, NmeaUdp},
    {"--nmea-udp to a named port", {"decode", "--nmea-udp", "localhost:nmea"}, nullptr, NmeaUdp},
    {"--nmea-udp to a signed port", {"decode", "--nmea-udp", "localhost:+10110"}, nullptr, NmeaUdp},
    {"an IPv6 address without brackets", {"decode", "--nmea-udp", "::1:10110"}, nullptr, NmeaUdp},
    {"empty brackets", {"decode", "--nmea-udp", "[]:10110"}, nullptr, NmeaUdp},
    {"--nmea-tcp 0", {"listen", "--nmea-tcp", "0"}, nullptr, NmeaTcp},
    {"--nmea-tcp past the last port", {"listen", "--nmea-tcp", "65536"}, nullptr, NmeaTcp},
    {"--nmea-tcp HOST:PORT", {"listen", "--nmea-tcp", "0.0.0.0:10110"}, nullptr, NmeaTcp},
    {"--nmea-tcp empty", {"decode", "--nmea-tcp", ""}, nullptr, NmeaTcp},
    {"NMEA over the network is no option of render",
     {"render", "1", "--nmea-udp", "localhost:10110", "-o", "-"},
     nullptr, "--nmea-udp: not an option of render (see kovra-dsc-cli render --help)"},
    {"nor of nmea", {"nmea", "1", "--nmea-tcp", "10110"},
     nullptr, "--nmea-tcp: not an option of nmea (see kovra-dsc-cli nmea --help)"},
    // render's impairments
    {"no impairment", {"render", "1", "-o", "-"},
     "Snr=inf Seed=1 FreqOffset=0 RateError=0 ToneBalance=0 Emphasis=none BandPass=0 Lead=0 "
     "Tail=0",
     nullptr},
    {"every impairment",
     {"render", "1", "--snr", "6", "--seed", "18446744073709551615", "--freq-offset", "-12.5",
      "--rate-error", "100", "--tone-balance", "6", "--emphasis", "de", "--band-pass", "--lead",
      "0.5", "--tail=60", "-o", "-"},
     "Snr=6 Seed=18446744073709551615 FreqOffset=-12.5 RateError=100 ToneBalance=6 Emphasis=de "
     "BandPass=1 Lead=0.5 Tail=60",
     nullptr},
    {"pre-emphasis", {"render", "1", "--emphasis", "pre", "-o", "-"}, "Emphasis=pre", nullptr},
    {"--emphasis of another kind", {"render", "1", "--emphasis", "50us", "-o", "-"},
     nullptr, "--emphasis: must be none, pre or de"},
    {"--band-pass is no option of play", {"play", "1", "--band-pass"},
     nullptr, "--band-pass: not an option of play (see kovra-dsc-cli play --help)"},
    {"noise far above the call", {"render", "1", "--snr", "-30", "-o", "-"}, "Snr=-30", nullptr},
    {"--snr beyond its range", {"render", "1", "--snr", "101", "-o", "-"},
     nullptr, "--snr: must be a number of dB from -30.0 to 100.0"},
    {"--snr that is no number", {"render", "1", "--snr", "inf", "-o", "-"},
     nullptr, "--snr: must be a number of dB from -30.0 to 100.0"},
    {"--tone-balance beyond the tilt's", {"render", "1", "--tone-balance", "-8.5", "-o", "-"},
     nullptr, "--tone-balance: must be a number of dB from -8.0 to 8.0"},
    {"negative --lead", {"render", "1", "--lead", "-0.1", "-o", "-"},
     nullptr, "--lead: must be a number of seconds from 0.0 to 60.0"},
    {"--seed past 64 bits", {"render", "1", "--seed", "18446744073709551616", "-o", "-"},
     nullptr, "--seed: must be a whole number 0 to 18446744073709551615"},
    {"impairments are render's", {"tone", "1300", "--snr", "6", "-o", "-"},
     nullptr, "--snr: not an option of tone (see kovra-dsc-cli tone --help)"},
    // station
    {"a station", {"station", "--self-id", "232000002"},
     "Command=station Signal=live SelfId=232000002 Device=routing SendOn=routing Role=ship "
     "Position=0 AutoAck=0 Channels=all Groups=none Termination=900 Log=none StationSeed=0 "
     "Records=text Level=-1", nullptr},
    {"every option of a station",
     {"station", "--self-id", "002320003", "--role", "coast", "--lat", "54:30:N", "--lon",
      "010:15:E", "--auto-ack", "poll,position,test,channel,distress", "--channels", "06,16,1078",
      "--groups", "021000000,099999999", "--termination", "60", "--input", "in.monitor",
      "--output", "out", "--level", "30000", "--log", "s.jsonl", "--seed", "7", "--format",
      "json"},
     "SelfId=002320003 Role=coast Lat=54:30:N Lon=010:15:E Position=3 AutoAck=31 "
     "Channels=6,16,1078 Groups=021000000,099999999 Termination=60 Device=in.monitor SendOn=out "
     "Level=30000 Log=s.jsonl StationSeed=7 Records=json", nullptr},
    {"--auto-ack none", {"station", "--self-id", "232000002", "--auto-ack", "test", "--auto-ack", "none"},
     "AutoAck=0", nullptr},
    {"no position", {"station", "--self-id", "232000002", "--lat", "1:2:N", "--lat", "none"},
     "Position=0", nullptr},
    {"a station needs its identity", {"station"},
     nullptr, "--self-id ID is missing: *"},
    {"an --auto-ack word of another kind", {"station", "--self-id", "232000002", "--auto-ack", "test,dsc"},
     nullptr, "--auto-ack: must be poll, position, test, channel or distress, separated by commas, or none"},
    {"an empty --auto-ack word", {"station", "--self-id", "232000002", "--auto-ack", "test,"},
     nullptr, "--auto-ack: must be *"},
    {"a channel of five digits", {"station", "--self-id", "232000002", "--channels", "16,10780"},
     nullptr, "--channels: must be up to 64 channel numbers (16, 06, 1078) separated by commas"},
    {"an empty channel", {"station", "--self-id", "232000002", "--channels", "16,,6"},
     nullptr, "--channels: must be *"},
    {"four groups",
     {"station", "--self-id", "232000002", "--groups", "021000001,021000002,021000003,099000004"},
     "Groups=021000001,021000002,021000003,099000004", nullptr},
    {"--groups none", {"station", "--self-id", "232000002", "--groups", "021000000", "--groups", "none"},
     "Groups=none", nullptr},
    {"a group that is a ship", {"station", "--self-id", "232000002", "--groups", "211000001"},
     nullptr, "--groups: must be up to 4 group identities (nine digits, 0 and then 1 to 9) "
     "separated by commas, or none"},
    {"a group of eight digits", {"station", "--self-id", "232000002", "--groups", "02100000"},
     nullptr, "--groups: must be *"},
    {"a coast station for a group", {"station", "--self-id", "232000002", "--groups", "002320003"},
     nullptr, "--groups: must be *"},
    {"five groups",
     {"station", "--self-id", "232000002", "--groups",
      "021000001,021000002,021000003,021000004,021000005"},
     nullptr, "--groups: must be *"},
    {"an empty group", {"station", "--self-id", "232000002", "--groups", "021000001,"},
     nullptr, "--groups: must be *"},
    {"no termination timer", {"station", "--self-id", "232000002", "--termination", "off"},
     "Termination=0", nullptr},
    {"the shortest termination timer", {"station", "--self-id", "232000002", "--termination", "11"},
     "Termination=11", nullptr},
    {"the longest termination timer",
     {"station", "--self-id", "232000002", "--termination=86400"}, "Termination=86400", nullptr},
    {"a termination timer no longer than its warning",
     {"station", "--self-id", "232000002", "--termination", "10"},
     nullptr, "--termination: must be a whole number of seconds 11 to 86400, or off"},
    {"a termination timer past a day",
     {"station", "--self-id", "232000002", "--termination", "86401"},
     nullptr, "--termination: must be *"},
    {"a termination timer of 0", {"station", "--self-id", "232000002", "--termination", "0"},
     nullptr, "--termination: must be *"},
    {"a termination timer in minutes", {"station", "--self-id", "232000002", "--termination", "15m"},
     nullptr, "--termination: must be *"},
    {"the termination timer is the station's",
     {"call", "TestCall", "--termination", "60"},
     nullptr, "--termination: not an option of call (see kovra-dsc-cli call --help)"},
    {"--role of another kind", {"station", "--self-id", "232000002", "--role", "base"},
     nullptr, "--role: must be ship or coast"},
    {"a station prints no symbols", {"station", "--self-id", "232000002", "--format", "symbols"},
     nullptr, "--format: must be text or json"},
    {"a station takes no call", {"station", "--self-id", "232000002", "--to", "211000001"},
     nullptr, "--to: not an option of station (see kovra-dsc-cli station --help)"},
    // call
    {"a call sent without waiting", {"call", "TestCall", "--to", "232000002"},
     "Command=call Signal=call Call=24 Await=-1 CalledId=232000002", nullptr},
    {"--await without seconds", {"call", "TestCall", "--await"}, "Await=30", nullptr},
    {"--await before CALL", {"call", "--await", "TestCall"}, "Call=24 Await=30", nullptr},
    {"--await with seconds", {"call", "TestCall", "--await", "20"}, "Call=24 Await=20", nullptr},
    {"--await= with seconds", {"call", "--await=5", "24"}, "Call=24 Await=5", nullptr},
    {"a number after --await is its seconds", {"call", "--await", "24"},
     nullptr, "CALL is missing: *"},
    {"--await 0", {"call", "TestCall", "--await", "0"},
     nullptr, "--await: must be a whole number of seconds 1 to 86400"},
    {"a call's time is when it goes out", {"call", "TestCall", "--utc", "12:00"},
     nullptr, "--utc: not an option of call (see kovra-dsc-cli call --help)"},
    {"--await is call's", {"play", "TestCall", "--await"},
     nullptr, "--await: not an option of play (see kovra-dsc-cli play --help)"},
};
// clang-format on

TEST(CliOptions, ArgumentVectorsGiveTheirRequestOrTheirMessage) {
  // The rows run in order in one test. An ASSERT that fails returns from the test body, so the
  // rows after it are not tried; a failed EXPECT lets the loop go on.
  for (const ParseRow& row : ParseRows) {
    // The trace lasts for one turn of the loop and names the row in each failure reported within
    // it, including one from Describe about an unknown key.
    SCOPED_TRACE(row.Name);
    const Parsed p = Parse(row.Args);
    // A row with Fields must parse. The `continue` keeps it away from the checks of refusals
    // below, where Error would be null.
    if (row.Fields != nullptr) {
      // Prints the parser's message if it refuses, since describing a half-filled request would
      // only hide the cause.
      ASSERT_TRUE(p.Ok) << p.Error;
      // Describe writes the named fields in the order of the row, so the two texts are equal
      // exactly when all the named values are. Fields that matter but are not named are not
      // checked.
      EXPECT_EQ(Describe(p.Request, row.Fields), row.Fields);
      continue;
    }
    // Must hold before the message is compared, because after success the error text says nothing
    // about the row.
    ASSERT_FALSE(p.Ok);
    const std::string_view expected = row.Error;
    // A trailing * compares only what stands before it: for "-o PATH is missing: *" that is the
    // first 20 characters. An actual message shorter than that is no problem, since substr then
    // returns what there is and the comparison fails. The * has a meaning only at the end of the
    // text.
    if (expected.ends_with('*')) {
      EXPECT_EQ(p.Error.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
    } else {
      EXPECT_EQ(p.Error, expected);
    }
    // Matters mostly for rows with a *, where the rest of the message has not been compared and
    // could still break into a second line.
    EXPECT_EQ(p.Error.find('\n'), std::string::npos);
  }
}

// What a dialog would refuse is refused after the option that the user typed, then the
// field as the dialog labels it; that option is one the call reads.
TEST(CliOptions, RefusedDetailsBeginWithTheirOption) {
  // Local to this test, because it covers the second stage: arguments that the parser accepts and
  // that PickCliCall then composes or refuses.
  struct Row {
    std::vector<std::string> Args;
    // The complete message; unlike in ParseRows, a trailing * has no special meaning here.
    const char* Error;  // nullptr: composed
  };
  // The values must be short enough to pass the parser, which limits their length, and wrong only
  // in content. 24736500 has eight characters and so parses, but a called station needs nine
  // digits, so composing refuses it. The row for call 1 without options shows that the defaults
  // alone make a valid call.
  const Row rows[] = {
      {{"symbols", "1"}, nullptr},
      {{"symbols", "1", "--self-id", "123456789X"}, "--self-id: Self ID must be nine digits"},
      {{"symbols", "26", "--to", "24736500"}, "--to: Called ID must be nine digits"},
      {{"symbols", "31", "--to", "247365000"},
       "--to: Group ID must be nine digits, 0 and then 1 to 9"},
      {{"symbols", "32", "--to", "247365000"},
       "--to: Coast station ID must be nine digits beginning with 00"},
      {{"symbols", "5", "--distress-id", "1"}, "--distress-id: Distress ID must be nine digits"},
      {{"symbols", "5", "--mmsi", "2"}, "--mmsi: MMSI must be nine digits"},
      {{"symbols", "1", "--lat", "91:75:S"}, "--lat: Latitude degrees must be 0 to 90"},
      {{"symbols", "1", "--lat", "-5:00:S"}, "--lat: Latitude degrees must not hold a sign"},
      {{"symbols", "23", "--lon", "018:60:E"}, "--lon: Longitude minutes must be 0 to 59"},
      {{"symbols", "8", "--area", "91:S:016:E:12:16"}, "--area: NW Corner Lat must be 0 to 90"},
      {{"symbols", "14", "--mode", "data"},
       "--mode: Mode must be telephony or duplex telephony for this call"},
      {{"symbols", "26", "--channel", "29"},
       "--channel: Channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those"},
      {{"symbols", "26", "--tx-channel", "16", "--channel", ""},
       "--tx-channel: Second channel needs a working channel"},
      {{"symbols", "32", "--number", "12a"}, "--number: Telephone number must be 1 to 16 digits"},
      {{"symbols", "37", "--duration", "1:60:0"}, "--duration: Duration minutes must be 0 to 59"},
  };
  for (const Row& row : rows) {
    // Adds the call and, if there is one, the first option to the trace. Args[1] is read without a
    // check, so each row needs at least a subcommand and a call.
    SCOPED_TRACE(row.Args[1] + (row.Args.size() > 2 ? " " + row.Args[2] : ""));
    const Parsed p = Parse(row.Args);
    // A refusal at this point would mean that the row tests the parser and not the composing of
    // the call; PickCliCall is then not reached.
    ASSERT_TRUE(p.Ok) << p.Error;
    std::string error;
    // Only the outcome and the message are looked at; the composed call itself is not checked in
    // this test.
    PreparedCall call{};
    const bool composed = PickCliCall(p.Request, call, error);
    // For the row that must compose, the error text is shown if it does not. The checks below need
    // a message and are skipped.
    if (row.Error == nullptr) {
      EXPECT_TRUE(composed) << error;
      continue;
    }
    EXPECT_FALSE(composed);
    EXPECT_EQ(error, row.Error);
    // Cuts "--to: Called ID must be nine digits" down to "--to". Were there no colon, find would
    // give npos and the whole message would be taken, which the search below could not find.
    const std::string option = error.substr(0, error.find(':'));
    // The blanks put round both texts make this a search for a whole word, so an option that is
    // only the beginning of a longer one does not count, and the first and last in the list are
    // found too. FindCall is dereferenced, so the request has to hold a call type of the
    // catalogue.
    EXPECT_NE((' ' + OptionsReadBy(*FindCall(p.Request.Call)) + " ").find(" " + option + " "),
              std::string::npos)
        << option;
  }
}

// Every field a refusal can be about is written by exactly one option row, which is then
// the option named before the refusal; a refusal about no field stays as it is.
TEST(CliOptions, EachRefusedFieldHasOneOption) {
  // Walks the table of detail fields rather than a list of its own, so a field added there is
  // covered without a change to this test.
  for (const DetailsFieldRow& field : DetailsFields) {
    // A field without a check can't be refused, so it needs no option to be named after and may be
    // written by none.
    if (field.Check == FieldCheck::None) continue;
    SCOPED_TRACE(field.Label);
    // Collects the names of all rows that claim the field, not just the first, so that two
    // claimants are noticed as well as none.
    std::vector<std::string> answering;
    for (const CliOption& option : CliOptions) {
      // Fields is a set of bits, one per detail field, because one option can write several: --to
      // fills the called station, the group and the coast station. Rows spelled alike count
      // separately, so only one of them may carry the bit.
      if ((option.Fields & DetailsFieldBit(field.Field)) != 0) answering.push_back(option.Name);
    }
    // Fatal on purpose: with no name collected, the two checks below would read answering[0] out
    // of an empty vector.
    ASSERT_EQ(answering.size(), 1u);
    // The option must share at least one detail bit with those the field belongs to. Otherwise a
    // refusal could name an option that the parser rejects for that call as not read.
    EXPECT_NE(FindOption(answering[0])->Detail & field.Reads, 0u);
    // Any text will do, since NamedRefusal is expected to put the option and ": " in front and
    // leave the rest alone.
    EXPECT_EQ(NamedRefusal("refused", field.Field), answering[0] + ": refused");
  }
  // The time belongs to no checked field here, so there is no option to put in front and the text
  // must come back unchanged.
  EXPECT_EQ(NamedRefusal("UTC time must be 00:00 to 23:59", DetailsField::None),
            "UTC time must be 00:00 to 23:59");
}

// What a path implies that -o writes; --format overrides it (the rows above).
TEST(CliOptions, PathsImplyTheirFormat) {
  // The rows fix the limits of the rule: "-" alone, or an ending .raw or .s16 in any case, means
  // raw, and anything else means WAV. The last ending decides (call.raw.wav), a name without a dot
  // has none (raw), a trailing blank spoils the ending, and "./-" is a file and not standard
  // output.
  const struct {
    const char* Path;
    SampleFormat Format;
  } rows[] = {
      {"-", SampleFormat::Raw},          {"call.raw", SampleFormat::Raw},
      {"CALL.RAW", SampleFormat::Raw},   {"/tmp/a.b/call.s16", SampleFormat::Raw},
      {"call.S16", SampleFormat::Raw},   {"call.wav", SampleFormat::Wav},
      {"call", SampleFormat::Wav},       {"call.raw.wav", SampleFormat::Wav},
      {"raw", SampleFormat::Wav},        {"call.s16le", SampleFormat::Wav},
      {"./-", SampleFormat::Wav},        {"call.raw ", SampleFormat::Wav},
  };
  // The path is added to each failure because the rows have no name; the check does not stop at
  // the first mismatch.
  for (const auto& row : rows) {
    EXPECT_EQ(FormatOfPath(row.Path), row.Format) << row.Path;
  }
}

// The first call that reads `option`, or call 1 for an option of every call.
std::string CallReading(const CliOption& option) {
  // Takes the first match in the order of the catalogue. Adding --to to call 1 would be refused as
  // not read by that call, so the CALL has to be chosen to suit the option under test.
  for (const CallCatalogueRow& row : CallCatalogue) {
    // Both sides are bit sets of details; one common bit is enough. An option with no detail bits,
    // such as --amplitude, matches no row and falls through to the end.
    if ((DetailsReadBy(row) & option.Detail) != 0) return std::to_string(int(row.Type));
  }
  // Also a valid choice by itself: call 1 composes from its defaults without further options.
  return "1";
}

// The shortest arguments that `sub` takes for `signal`, so that `option` can be added.
std::vector<std::string> LeastArguments(const CliSubcommand& sub, CliSignal signal,
                                        const CliOption& option) {
  // The result has to parse before `option` is added, so everything a subcommand insists on goes
  // in here. If a subcommand gets a new compulsory argument, it must be added here, or the tests
  // that use this function fail for the wrong reason.
  std::vector<std::string> args = {sub.Name};
  // With play the signal is a word, as in "play tone 1300", but a call has none and is simply
  // "play 1", hence the test for a null PlayWord. CliSignals is indexed by the enumerator, so its
  // rows must stand in the order of CliSignal.
  if (ChoosesSignalByWord(sub) && CliSignals[int(signal)].PlayWord) {
    args.push_back(CliSignals[int(signal)].PlayWord);
  }
  // A subcommand without signals takes no CALL: "calls 1" is refused as an unexpected argument.
  if (signal == CliSignal::Call && sub.Signals != 0) args.push_back(CallReading(option));
  // HZ is compulsory for a tone. 1300 lies well inside the accepted range, above 0 and up to
  // 24000.
  if (signal == CliSignal::Tone) args.push_back("1300");
  // Where -o applies it is given, since render without it is refused. Standard output serves
  // because it needs no file name, and nothing is written: the arguments are only parsed.
  if (OptionApplies(*FindOption("-o"), sub.Command, signal)) args.insert(args.end(), {"-o", "-"});
  // --self-id belongs to calls and to a station with different rules, so the row is looked up for
  // this subcommand. The result is dereferenced, which means that the lookup must give a row for
  // every subcommand passed in.
  const CliOption& self = *FindOption("--self-id", sub.Command);
  // Both conditions count: for a call the identity has a default and can be left out, while a
  // station without it is refused.
  if (self.Required && OptionApplies(self, sub.Command, signal)) {
    args.insert(args.end(), {"--self-id", "232000002"});
  }
  return args;
}

// Every default the help shows as a single word is what the request holds without the
// option: typing it changes nothing.
TEST(CliOptions, TheDefaultsShownAreTheDefaults) {
  // Supplies the values that the Default functions turn into text, in the same way as for the help
  // test below.
  CliRequest defaults;
  // The message details get their starting values from this call, so it must come before any
  // Default is asked for; otherwise the texts of options such as --self-id would not show the real
  // defaults.
  ResetMessageDetails(defaults.Details);
  // Counts the comparisons made, so that the test can't pass by skipping every option.
  int checked = 0;
  for (const CliOption& option : CliOptions) {
    const std::string shown = option.Default(defaults);
    // An empty text shows that there is no default to type, and one with a blank is a phrase for
    // the reader, not a value. What is left must be a word that the option accepts as typed.
    if (shown.empty() || shown.find(' ') != std::string::npos) continue;
    SCOPED_TRACE(std::string(option.Name) + " " + shown);
    // Rows apply per subcommand and signal, so a default is tried in each combination where the
    // option can be given and not just in the first.
    for (const CliSubcommand& sub : CliSubcommands) {
      for (const CliSignalInfo& signal : CliSignals) {
        // Two separate conditions: the subcommand must offer the signal at all, and the option
        // must apply to that pair. OptionApplies is asked only about pairs that exist.
        if ((sub.Signals & Bit(signal.Signal)) == 0 ||
            !OptionApplies(option, sub.Command, signal.Signal)) {
          continue;
        }
        // Takes the option itself as well, because the CALL in the arguments has to be one that
        // reads it.
        std::vector<std::string> args = LeastArguments(sub, signal.Signal, option);
        // Parsed before the option is appended, from the same vector, so the two requests differ
        // by that option alone.
        const Parsed without = Parse(args);
        // Given as two arguments, name and then value. For example, where the default shown for
        // --amplitude is 0.7, "render 1 -o -" is compared with "render 1 -o - --amplitude 0.7".
        args.insert(args.end(), {option.Name, shown});
        const Parsed with = Parse(args);
        ASSERT_TRUE(with.Ok) << with.Error;
        // Compares every field in Keys and not only the option's own, so an option that changes
        // something else on the side is noticed too.
        EXPECT_EQ(DescribeAll(with.Request), DescribeAll(without.Request)) << sub.Name;
        ++checked;
      }
    }
  }
  // Fails if no default was shown as a single word or if no option applied anywhere, in which case
  // the loops above would have checked nothing.
  EXPECT_GT(checked, 0);
}

// A placeholder "a|b|c" names the words the option takes, and each is taken; a word in
// capitals among them ("SECONDS|off") stands for a value of the user's own.
TEST(CliOptions, EveryWordOfAPlaceholderIsTaken) {
  for (const CliOption& option : CliOptions) {
    // Value is null for an option that takes no value, and a string_view must not be made from
    // null. The empty text then has no bar and the option is skipped.
    const std::string_view value = option.Value ? option.Value : "";
    if (value.find('|') == std::string_view::npos) continue;
    // With "a|b|c" the words start at 0, 2 and 4. The last has no bar after it, so bar becomes the
    // size, 5, and start becomes 6, which ends the loop. The <= lets an empty word after a final
    // bar be tried instead of being dropped.
    for (std::size_t start = 0; start <= value.size();) {
      // find gives npos for the last word; min turns that into the end of the text, so bar - start
      // is the right length.
      const std::size_t bar = std::min(value.find('|', start), value.size());
      const std::string word(value.substr(start, bar - start));
      // Must come before the `continue` below. Moved after it, a word in capitals would be looked
      // at again and again.
      start = bar + 1;
      // One capital letter anywhere in the word is enough to skip it, so for "SECONDS|off" only
      // "off" is tried. A fixed word that itself holds a capital would go untested.
      if (std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        continue;
      }
      SCOPED_TRACE(std::string(option.Name) + " " + word);
      // By every subcommand that takes this row.
      for (const CliSubcommand& sub : CliSubcommands) {
        for (const CliSignalInfo& signal : CliSignals) {
          // The same choice of pairs as in the test of the defaults: only what the subcommand
          // offers and the option applies to.
          if ((sub.Signals & Bit(signal.Signal)) == 0 ||
              !OptionApplies(option, sub.Command, signal.Signal)) {
            continue;
          }
          // Built anew for each word, so one word can't be overridden or spoiled by another given
          // before it.
          std::vector<std::string> args = LeastArguments(sub, signal.Signal, option);
          args.insert(args.end(), {option.Name, word});
          const Parsed p = Parse(args);
          // Not fatal, so a word refused by one subcommand does not hide the results of the
          // others. What the word sets is left to ParseRows.
          EXPECT_TRUE(p.Ok) << sub.Name << ": " << p.Error;
        }
      }
    }
  }
}

// `text` with every run of blanks and line ends as one blank, as a wrapped line reads.
std::string Unwrapped(const std::string& text) {
  // Needed because the help breaks lines at a fixed width, possibly inside the "[default]" that a
  // test searches for. "a \n  b" becomes "a b".
  std::string flat;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    // A blank is dropped only if the text so far already ends in one. At the very start it is
    // kept, so leading blanks shrink to one and do not vanish.
    if (!blank || flat.empty() || flat.back() != ' ') flat += blank ? ' ' : c;
  }
  return flat;
}

// Looks for an option's entry at the start of a help line, not for a mention of its name in
// running text.
bool ListsOption(const std::string& help, const CliOption& option) {
  // The newline and two blanks are the layout of an entry, so a change of the indentation in the
  // help must be followed here. The value's placeholder belongs to the spelling; an option without
  // a value has just its name.
  const std::string spelled =
      "\n  " + std::string(option.Name) + (option.Value ? std::string(" ") + option.Value : "");
  // The character after the spelling must be a blank or a line end, so a longer entry that merely
  // begins alike does not count.
  return help.find(spelled + " ") != std::string::npos ||
         help.find(spelled + "\n") != std::string::npos;
}

// Each subcommand's help lists exactly the options the parser lets it take, with their
// defaults; those of calls also every CALL name and the natures of distress.
TEST(CliOptions, HelpListsWhatEachSubcommandTakes) {
  // The same starting values as in the test of the defaults, so the texts asked for below are
  // those of an untouched request.
  CliRequest defaults;
  ResetMessageDetails(defaults.Details);
  for (const CliSubcommand& sub : CliSubcommands) {
    SCOPED_TRACE(sub.Name);
    const std::string help = CliHelpText(sub.Name);
    // rfind with position 0 can match only at the start, so this checks that the help begins with
    // the usage line of this very subcommand.
    EXPECT_EQ(help.rfind(std::string("usage: kovra-dsc-cli ") + sub.Name, 0), 0u) << help;
    // An option counts as taken if it applies to at least one signal of the subcommand: a help
    // covers all of them, so play's lists --seconds although only a tone uses it.
    const auto taken = [&](const CliOption& option) {
      bool takes = false;
      for (const CliSignalInfo& signal : CliSignals) {
        // Keeps a true found earlier, so a later signal to which the option does not apply can't
        // undo it.
        takes = takes || ((sub.Signals & Bit(signal.Signal)) != 0 &&
                          OptionApplies(option, sub.Command, signal.Signal));
      }
      return takes;
    };
    for (const CliOption& option : CliOptions) {
      // Kept apart from the wider answer below, because the default that is checked belongs to
      // this row and not to a namesake.
      const bool takes = taken(option);
      // Rows spelled alike (--lat of a call and of a station) are one line of a help.
      bool spelledAlikeTaken = takes;
      for (const CliOption& other : CliOptions) {
        // A help line shows only name and placeholder, so it can't tell such rows apart; one of
        // them being taken is enough for the line to be there. Both values are tested for null
        // before they become string_views.
        spelledAlikeTaken = spelledAlikeTaken ||
                            (std::string_view(other.Name) == option.Name && other.Value &&
                             option.Value && std::string_view(other.Value) == option.Value &&
                             taken(other));
      }
      // An equality and not a one-way check: an option missing from the help fails, and so does
      // one listed for a subcommand that does not take it.
      EXPECT_EQ(ListsOption(help, option), spelledAlikeTaken) << option.Name;
      const std::string shown = option.Default(defaults);
      if (takes && !shown.empty()) {
        // Searched in the unwrapped text, since the brackets may stand on two lines. The shown
        // text itself is not unwrapped, so a default must not contain two blanks in a row.
        EXPECT_NE(Unwrapped(help).find("[" + shown + "]"), std::string::npos) << option.Name;
      }
    }
    // Checked in both directions as well: the help of a subcommand without calls must contain none
    // of the names, not even in its descriptions.
    for (const CallCatalogueRow& row : CallCatalogue) {
      const bool named = help.find(row.Enumerator) != std::string::npos;
      EXPECT_EQ(named, (sub.Signals & Bit(CliSignal::Call)) != 0) << row.Enumerator;
    }
    // Where --nature is taken, each caption it takes on a line with its index.
    const bool takesNature = ListsOption(help, *FindOption("--nature"));
    // The upper limit is the size of the table of natures, so the highest index is one less: with
    // 0 to 11 accepted there are twelve captions.
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      // Searches for, say, " 1 Flooding" up to its line end. The blank in front keeps index 1 from
      // being found inside 11, and the line end makes sure that the caption is complete, since
      // --nature takes only the exact one.
      const std::string line = ' ' + std::to_string(i) + " " + NatureOfDistress[i].Caption + "\n";
      EXPECT_EQ(help.find(line) != std::string::npos, takesNature) << line;
    }
  }
  // The empty name asks for the help of the whole program, which must show a synopsis line for
  // each subcommand and every name that CALL takes.
  const std::string program = CliHelpText("");
  for (const CliSubcommand& sub : CliSubcommands) {
    EXPECT_NE(program.find(std::string("\n  kovra-dsc-cli ") + sub.Name), std::string::npos)
        << sub.Name;
  }
  for (const CallCatalogueRow& row : CallCatalogue) {
    EXPECT_NE(program.find(row.Enumerator), std::string::npos) << row.Enumerator;
  }
}

TEST(CliOptions, HelpLinesFitTheTerminal) {
  // The empty name puts the program's own help among the texts to be measured.
  std::vector<std::string> names = {""};
  for (const CliSubcommand& sub : CliSubcommands) names.push_back(sub.Name);
  for (const std::string& name : names) {
    const std::string help = CliHelpText(name);
    // Walks the text line by line and relies on every line, the last one included, ending in a
    // newline. An empty help would have no lines to measure.
    for (std::size_t start = 0; start < help.size();) {
      const std::size_t end = help.find('\n', start);
      // 79 leaves the last column of an 80-column terminal free. The count is in bytes and
      // excludes the newline; the offending line is printed on failure.
      EXPECT_LE(end - start, 79u) << name << ": " << help.substr(start, end - start);
      start = end + 1;
    }
  }
}

// The options each call reads, where the command line's description fixes them.
TEST(CliOptions, EachCallReadsTheOptionsOfItsLayout) {
  // The expected texts are written out by hand and not derived from the option table, so a wrong
  // bit in that table shows up as a difference.
  struct Row {
    CallType Type;
    const char* Options;
  };
  // Not every call type has a row; RelayAllShips, for one, is covered only through the message of
  // a refusal in ParseRows. Related calls can differ in one option: MedicalTransports has the
  // channels of AllShipsSafety but no --mode.
  const Row rows[] = {
      {CallType::AlertDistressRt, "--self-id --nature --lat --lon --utc"},
      {CallType::RelayIndividualRt, "--self-id --distress-id --mmsi --nature --lat --lon --utc"},
      {CallType::RelayGeographicArea, "--self-id --distress-id --nature --lat --lon --area --utc"},
      {CallType::AllShipsUrgency, "--self-id --mode --channel --tx-channel"},
      {CallType::AllShipsSafety, "--self-id --mode --channel --tx-channel"},
      {CallType::MedicalTransports, "--self-id --channel --tx-channel"},
      {CallType::NeutralCraft, "--self-id --channel --tx-channel"},
      {CallType::IndividualUrgency, "--self-id --to --mode --channel --tx-channel"},
      {CallType::IndividualSafety, "--self-id --to --mode --channel --tx-channel"},
      {CallType::UrgencySafetyAck, "--self-id --to --category --channel --tx-channel"},
      {CallType::UrgencySafetyUnable, "--self-id --to --category --reason --channel --tx-channel"},
      {CallType::PositionRequest, "--self-id --to"},
      {CallType::PositionReply, "--self-id --to --lat --lon --utc --refuse"},
      {CallType::TestCall, "--self-id --to"},
      {CallType::TestAck, "--self-id --to"},
      {CallType::RoutineIndividual, "--self-id --to --mode --channel --tx-channel"},
      {CallType::RoutineAck, "--self-id --to --mode --channel --tx-channel"},
      {CallType::RoutineUnable, "--self-id --to --reason --channel --tx-channel"},
      {CallType::Polling, "--self-id --to"},
      {CallType::PollingAck, "--self-id --to"},
      {CallType::RoutineGroup, "--self-id --to --mode --channel --tx-channel"},
      {CallType::AutoVhfRequest, "--self-id --to --mode --channel --number"},
      {CallType::AutoVhfAck, "--self-id --to --mode --channel --number"},
      {CallType::AutoVhfStartOfCall, "--self-id --to --mode --channel --number"},
      {CallType::AutoVhfUnable, "--self-id --to --reason --channel --number"},
      {CallType::AutoVhfEndOfCallRequest, "--self-id --to --channel --number"},
      {CallType::AutoVhfEndOfCallAck, "--self-id --to --duration --number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FindCall(row.Type)->Enumerator);
    // Compares the whole text, so the order of the options and the single blanks between them
    // count, too. The same text appears in the messages about a detail that the call does not
    // read.
    EXPECT_EQ(OptionsReadBy(*FindCall(row.Type)), row.Options);
  }
}

// One line per call type: value, name, group, branch / leaf, options.
TEST(CliOptions, CallsListingHasALinePerCallType) {
  // The listing is tab-separated, for programs as much as for people, so the columns and their
  // order are compared exactly.
  const std::string listing = CliCallsListing();
  std::size_t start = 0;
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    // The line is taken from where the last one ended, so the order of the listing must be that of
    // the catalogue.
    const std::size_t end = listing.find('\n', start);
    // Fatal, because without a line end neither the length below nor the next start would make
    // sense.
    ASSERT_NE(end, std::string::npos);
    // For RoutineIndividual the line starts with 26, a tab and the name. The group's name is found
    // by using the enumerator as an index, so CallGroups must be in the order of that enumeration.
    EXPECT_EQ(listing.substr(start, end - start),
              std::to_string(int(row.Type)) + "\t" + row.Enumerator + "\t" +
                  CallGroups[int(row.Group)].Name + "\t" + row.GroupCaption + " / " + row.Caption +
                  "\t" + OptionsReadBy(row));
    start = end + 1;
  }
  // Shows that nothing follows the last expected line: no further call and no closing text.
  EXPECT_EQ(start, listing.size());
}

TEST(CliEcho, ArgumentsAreEscapedAndShortened) {
  struct Row {
    const char* Name;
    // A std::string and not a C string, because one row holds a zero byte and gives its length, 3,
    // explicitly.
    std::string Text;
    std::string Echo;
  };
  // Bytes outside printable ASCII become \xHH with capital digits, and a backslash is doubled, so
  // typed "\x0A" and a real newline give different echoes. Up to 40 bytes stay whole; of a longer
  // text the first and last 20 stay with "..." between them, which keeps the file name at the end
  // of a path.
  const Row rows[] = {
      {"plain", "RoutineIndividual", "RoutineIndividual"},
      {"empty", "", ""},
      {"newline", "a\nb", "a\\x0Ab"},
      {"carriage return and tab", "a\r\tb", "a\\x0D\\x09b"},
      {"terminal escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"backslash", "a\\x0A", "a\\\\x0A"},
      {"delete and bytes above it", "\x7f\xc3\xa9", "\\x7F\\xC3\\xA9"},
      {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
      {"forty bytes whole", std::string(40, 'a'), std::string(40, 'a')},
      {"forty-one bytes keep both ends", std::string(20, 'a') + "b" + std::string(20, 'c'),
       std::string(20, 'a') + "..." + std::string(20, 'c')},
      {"a long path keeps its file name", "/tmp/a/very/long/folder/name/for/the/test/out.wav",
       "/tmp/a/very/long/fol...for/the/test/out.wav"},
      {"100 000 bytes", std::string(100000, 'x'),
       std::string(20, 'x') + "..." + std::string(20, 'x')},
      {"escapes in a shortened text", std::string(50, '\n'),
       [] {
         // The text is shortened before it is escaped: 20 of the 50 newlines are kept at each end,
         // and each becomes four characters, so the result has 80 + 3 + 80 = 163. Cutting
         // afterwards could split an escape in the middle.
         std::string s;
         for (int i = 0; i < 20; ++i) s += "\\x0A";
         s += "...";
         for (int i = 0; i < 20; ++i) s += "\\x0A";
         return s;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(EchoArgument(row.Text), row.Echo);
  }
}

// Text the program shows but did not write is escaped as an argument is, but whole, and a
// character of another language stays; what is not a well-formed character is escaped.
TEST(CliEcho, ForeignTextIsEscapedWholeKeepingOtherLanguages) {
  // Shown is the expected result of EscapeTerminalText, which differs from EchoArgument in two
  // points: it does not shorten, and it lets well-formed UTF-8 through.
  struct Row {
    const char* Name;
    std::string Text;
    std::string Shown;
  };
  // Malformed sequences are escaped byte by byte: overlong forms, surrogates, values above
  // U+10FFFF and a character cut short. U+009B is well formed but still escaped, since terminals
  // can take it for a control sequence; U+00A0 right after that range stays. The literal before
  // "2J" is split because a hex escape would otherwise swallow the 2.
  const Row rows[] = {
      {"terminal escape sequence", "\x1b[31mred\x1b]0;title\x07", "\\x1B[31mred\\x1B]0;title\\x07"},
      {"backslash and delete", "a\\b\x7f", "a\\\\b\\x7F"},
      {"two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8a", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8a"},
      {"a C1 control (CSI)", "\xc2\x9b" "2J", "\\xC2\\x9B" "2J"},
      {"the first character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"cut short at the end", "a\xe2\x82", "a\\xE2\\x82"},
      {"a lone continuation byte", "\x80", "\\x80"},
      {"long text whole", std::string(100, 'x'), std::string(100, 'x')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(EscapeTerminalText(row.Text), row.Shown);
  }
}

// True for an empty text. A line end, a tab, an escape and a delete all make it false.
bool PrintableAscii(std::string_view text) {
  for (const char c : text) {
    // Works whether char is signed or not: a byte from 0x80 up is either negative, and so below
    // 0x20, or above 0x7E.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Wherever a message repeats an argument, it is one short line of printable text.
TEST(CliEcho, MessagesStayOneShortLine) {
  // Line ends, terminal escapes, bytes that are not UTF-8 and sheer length, alone and together.
  // None holds a ':' or a '=', so each stays one part when it is placed inside an option's value
  // or name below.
  const std::string hostile[] = {"a\nb", "\x1b[2J\x1b[31mred", std::string(100000, 'x'),
                                 "\xff\xfe\r", std::string(100000, '\n')};
  using Place = std::vector<std::string> (*)(const std::string&);
  // Each place leads the text into a different message of the parser, so every message that
  // repeats an argument should have an entry here. The lambdas capture nothing and so fit the
  // plain function pointer.
  const struct {
    const char* Name;
    Place Args;
  } places[] = {
      {"subcommand", [](const std::string& t) { return std::vector<std::string>{t}; }},
      {"CALL",
       [](const std::string& t) {
         return std::vector<std::string>{"symbols", t};
       }},
      {"extra argument",
       [](const std::string& t) {
         // Call 1 is valid, so the parser accepts it and reaches the text as the argument too
         // many.
         return std::vector<std::string>{"symbols", "1", t};
       }},
      {"option name",
       [](const std::string& t) {
         // The dashes make the text an option's name, and no such option exists, so the name
         // itself is repeated in the message.
         return std::vector<std::string>{"symbols", "1", "--" + t};
       }},
      {"option name with a value",
       [](const std::string& t) {
         // The name ends at the '=', which takes the form with an attached value through the
         // parser; the name and not the value is the hostile part.
         return std::vector<std::string>{"symbols", "1", "--" + t + "=1"};
       }},
      {"hemisphere",
       [](const std::string& t) {
         // Degrees and minutes are valid and the number of parts is right, so the text is judged
         // as the hemisphere, whose refusal quotes it.
         return std::vector<std::string>{"symbols", "1", "--lat", "1:2:" + t};
       }},
      {"area hemisphere",
       [](const std::string& t) {
         // Call 8 reads --area. The text stands in the first hemisphere's place, with the right
         // number of parts round it.
         return std::vector<std::string>{"symbols", "8", "--area", "1:" + t + ":2:E:3:4"};
       }},
  };
  for (const auto& place : places) {
    for (const std::string& text : hostile) {
      // Names the place and the size and not the text itself, which would put raw control
      // characters or 100000 bytes into the test's output.
      SCOPED_TRACE(std::string(place.Name) + ", " + std::to_string(text.size()) + " bytes");
      const Parsed p = Parse(place.Args(text));
      // None of these texts is valid in any of the places, so a success would mean that one was
      // accepted as a call, an option or a hemisphere.
      ASSERT_FALSE(p.Ok);
      EXPECT_TRUE(PrintableAscii(p.Error)) << p.Error;
      // One echoed byte takes at most four characters, as in \x0A, and 80 more are allowed for the
      // dots and the fixed words. With the forty bytes that the echo rows above show to be kept,
      // that is 4 * 40 + 80 = 240, whatever the length of the argument.
      EXPECT_LE(p.Error.size(), 4 * MaxEchoedArgumentBytes + 80) << p.Error;
    }
  }
}

}  // namespace
