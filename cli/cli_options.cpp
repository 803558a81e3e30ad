// The subcommand and option rows of kovra-dsc-cli, their setters, and the parser that reads
// an argument vector through them. Each setter refuses only what its field cannot hold;
// whether the call may carry it is the details validation's to say.
#include "cli/cli_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/argument_echo.h"
#include "cli/cli_help.h"
#include "cli/help_text.h"
#include "encoding/details_validation.h"

namespace {

using Request = CliRequest;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a digit string, or -1 when it is none or exceeds `limit`.
long WholeNumber(std::string_view s, long limit) {
  if (!AllDigits(s)) return -1;
  long value = 0;
  for (const char c : s) {
    value = value * 10 + (c - '0');
    if (value > limit) return -1;
  }
  return value;
}

bool ParseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  const std::string copy(text);
  errno = 0;
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

// "4.0", "0.7": as short as it reads back, and always with a decimal point.
std::string ShowDouble(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  std::string shown = text;
  if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
  return shown;
}

std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

// Sets a text field as the dialog's edit would, refusing what its limit would not take.
template <int N>
bool SetField(char (&field)[N], std::string_view text, const char* option, const char* label,
              std::string& error) {
  constexpr std::size_t limit = N - 1;
  if (text.size() > limit) {
    error = std::string(option) + ": " + label + " holds at most " + std::to_string(limit) +
            (limit == 1 ? " character" : " characters");
    return false;
  }
  CopyField(field, std::string(text).c_str());
  return true;
}

// One hemisphere letter of a pair; an empty part leaves the pair as it was.
bool SetHemisphere(std::string_view text, char first, char second, std::int32_t& firstFlag,
                   std::int32_t& secondFlag, const char* option, std::string& error) {
  if (text.empty()) return true;
  const auto is = [&](char c) { return text.size() == 1 && Lower(text[0]) == Lower(c); };
  if (is(first) || is(second)) {
    firstFlag = is(first) ? 1 : 0;
    secondFlag = 1 - firstFlag;
    return true;
  }
  error = std::string(option) + ": hemisphere must be " + first + " or " + second + ", not '" +
          EchoArgument(text) + "'";
  return false;
}

char Hemisphere(std::int32_t firstFlag, char first, char second) {
  return firstFlag != 0 ? first : second;
}

// The words of an option that takes one of a few.
struct Keyword {
  const char* Text;
  std::int32_t Value;
};

constexpr Keyword Modes[] = {
    {"tp", ModeTelephony}, {"duplex", ModeDuplexTelephony}, {"data", ModeData}};
constexpr Keyword Categories[] = {{"safety", CategorySafety}, {"urgency", CategoryUrgency}};
constexpr Keyword Formats[] = {{"wav", static_cast<std::int32_t>(SampleFormat::Wav)},
                               {"raw", static_cast<std::int32_t>(SampleFormat::Raw)}};
constexpr Keyword RecordFormats[] = {{"text", static_cast<std::int32_t>(RecordFormat::Text)},
                                     {"symbols", static_cast<std::int32_t>(RecordFormat::Symbols)},
                                     {"json", static_cast<std::int32_t>(RecordFormat::Json)},
                                     {"nmea", static_cast<std::int32_t>(RecordFormat::Nmea)}};

template <int N>
bool SetKeyword(const Keyword (&words)[N], std::string_view text, std::int32_t& value,
                const char* option, std::string& error) {
  std::string choices;
  for (const Keyword& word : words) {
    if (text == word.Text) {
      value = word.Value;
      return true;
    }
    if (!choices.empty()) choices += &word == &words[N - 1] ? " or " : ", ";
    choices += word.Text;
  }
  error = std::string(option) + ": must be " + choices;
  return false;
}

template <int N>
std::string ShowKeyword(const Keyword (&words)[N], std::int32_t value) {
  for (const Keyword& word : words) {
    if (word.Value == value) return word.Text;
  }
  return std::to_string(value);
}

// The setters and the defaults they show, in the order of the option rows.

bool SetSelfId(std::string_view v, Request& r, std::string& e) {
  return SetField(r.Details.SelfId, v, "--self-id", "Self ID", e);
}
bool SetDistressId(std::string_view v, Request& r, std::string& e) {
  return SetField(r.Details.DistressId, v, "--distress-id", "Distress ID", e);
}
bool SetMmsi(std::string_view v, Request& r, std::string& e) {
  return SetField(r.Details.Mmsi, v, "--mmsi", "MMSI", e);
}

// The called station, the group and the coast station alike: a call reads the one its
// layout addresses.
bool SetTo(std::string_view v, Request& r, std::string& e) {
  MessageDetails& d = r.Details;
  return SetField(d.CalledId, v, "--to", "Called ID", e) &&
         SetField(d.GroupId, v, "--to", "Group ID", e) &&
         SetField(d.CoastId, v, "--to", "Coast station ID", e);
}
std::string ShowTo(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.CalledId) + ", group calls " + d.GroupId + ", coast stations " + d.CoastId;
}

bool SetNature(std::string_view v, Request& r, std::string& e) {
  long index = WholeNumber(v, NatureOfDistressCount);
  if (index < 0) {
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      if (v == NatureOfDistress[i].Caption) index = i;
    }
  }
  if (index < 0 || index >= NatureOfDistressCount) {
    e = "--nature: must be an index 0 to " + std::to_string(NatureOfDistressCount - 1) +
        " or the exact caption of a nature of distress";
    return false;
  }
  r.Details.NatureIndex = static_cast<std::int32_t>(index);
  CopyField(r.Details.NatureText, NatureOfDistress[index].Caption);
  return true;
}

// "none" for either half of the position: no position information, which a call says
// with every digit of the position nine (PositionIsUnknown). The parser gives the other
// half the same when it is not given.
constexpr std::string_view NoPositionWord = "none";

void SetLatitudeUnknown(MessageDetails& d) {
  CopyField(d.LatDeg, "99");
  CopyField(d.LatMin, "99");
}
void SetLongitudeUnknown(MessageDetails& d) {
  CopyField(d.LonDeg, "999");
  CopyField(d.LonMin, "99");
}

bool SetLat(std::string_view v, Request& r, std::string& e) {
  MessageDetails& d = r.Details;
  if (v == NoPositionWord) {
    SetLatitudeUnknown(d);
    return true;
  }
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 3) {
    e = "--lat: must be DEG:MIN:H";
    return false;
  }
  return SetField(d.LatDeg, p[0], "--lat", "latitude degrees", e) &&
         SetField(d.LatMin, p[1], "--lat", "latitude minutes", e) &&
         SetHemisphere(p[2], 'N', 'S', d.LatNorth, d.LatSouth, "--lat", e);
}
std::string ShowLat(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.LatDeg) + ":" + d.LatMin + ":" + Hemisphere(d.LatNorth, 'N', 'S');
}

bool SetLon(std::string_view v, Request& r, std::string& e) {
  MessageDetails& d = r.Details;
  if (v == NoPositionWord) {
    SetLongitudeUnknown(d);
    return true;
  }
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 3) {
    e = "--lon: must be DEG:MIN:H";
    return false;
  }
  return SetField(d.LonDeg, p[0], "--lon", "longitude degrees", e) &&
         SetField(d.LonMin, p[1], "--lon", "longitude minutes", e) &&
         SetHemisphere(p[2], 'W', 'E', d.LonWest, d.LonEast, "--lon", e);
}
std::string ShowLon(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.LonDeg) + ":" + d.LonMin + ":" + Hemisphere(d.LonEast, 'E', 'W');
}

bool SetArea(std::string_view v, Request& r, std::string& e) {
  MessageDetails& d = r.Details;
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 6) {
    e = "--area: must be LAT:H:LON:H:HEIGHT:WIDTH";
    return false;
  }
  return SetField(d.AreaLat, p[0], "--area", "NW Corner Lat", e) &&
         SetHemisphere(p[1], 'N', 'S', d.AreaNorth, d.AreaSouth, "--area", e) &&
         SetField(d.AreaLon, p[2], "--area", "NW Corner Lon", e) &&
         SetHemisphere(p[3], 'W', 'E', d.AreaWest, d.AreaEast, "--area", e) &&
         SetField(d.AreaHeight, p[4], "--area", "Height (Delta Phi)", e) &&
         SetField(d.AreaWidth, p[5], "--area", "Width (Delta Phi)", e);
}
std::string ShowArea(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.AreaLat) + ":" + Hemisphere(d.AreaNorth, 'N', 'S') + ":" + d.AreaLon + ":" +
         Hemisphere(d.AreaEast, 'E', 'W') + ":" + d.AreaHeight + ":" + d.AreaWidth;
}

bool SetMode(std::string_view v, Request& r, std::string& e) {
  return SetKeyword(Modes, v, r.Details.Mode, "--mode", e);
}
bool SetCategory(std::string_view v, Request& r, std::string& e) {
  return SetKeyword(Categories, v, r.Details.Category, "--category", e);
}

bool SetReason(std::string_view v, Request& r, std::string& e) {
  const long reason = WholeNumber(v, LastReason);
  if (reason < FirstReason) {
    e = "--reason: must be a whole number " + std::to_string(FirstReason) + " to " +
        std::to_string(LastReason);
    return false;
  }
  r.Details.Reason = static_cast<std::int32_t>(reason);
  return true;
}

bool SetChannel(std::string_view v, Request& r, std::string& e) {
  return SetField(r.Details.Channel, v, "--channel", "Channel", e);
}
bool SetTxChannel(std::string_view v, Request& r, std::string& e) {
  return SetField(r.Details.TxChannel, v, "--tx-channel", "Second channel", e);
}

bool SetDuration(std::string_view v, Request& r, std::string& e) {
  MessageDetails& d = r.Details;
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 3) {
    e = "--duration: must be HH:MM:SS";
    return false;
  }
  return SetField(d.DurationHours, p[0], "--duration", "Duration hours", e) &&
         SetField(d.DurationMinutes, p[1], "--duration", "Duration minutes", e) &&
         SetField(d.DurationSeconds, p[2], "--duration", "Duration seconds", e);
}
std::string ShowDuration(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.DurationHours) + ":" + d.DurationMinutes + ":" + d.DurationSeconds;
}

bool SetNumber(std::string_view v, Request& r, std::string& e) {
  return SetField(r.Details.Number, v, "--number", "Telephone number", e);
}

bool SetUtc(std::string_view v, Request& r, std::string& e) {
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() == 2 && p[0].size() <= 2 && p[1].size() <= 2) {
    const long h = WholeNumber(p[0], 23);
    const long m = WholeNumber(p[1], 59);
    if (h >= 0 && m >= 0) {
      r.HasUtc = true;
      r.UtcHour = static_cast<int>(h);
      r.UtcMinute = static_cast<int>(m);
      return true;
    }
  }
  e = "--utc: must be HH:MM, hour 00 to 23 and minute 00 to 59";
  return false;
}

bool SetRefuse(std::string_view, Request& r, std::string&) {
  r.Details.Refuse = 1;
  return true;
}

// play tone plays one sample buffer, as the desktop program does; a file has no such
// bound, only one that keeps a slip of the keyboard from asking for gigabytes.
constexpr double MaxPlayedToneSeconds = SampleBufferCapacity / SampleRateHz;
constexpr double MaxToneFileSeconds = 60.0;

bool SetSeconds(std::string_view v, Request& r, std::string& e) {
  if (!ParseDouble(v, r.Seconds) || !(r.Seconds > 0.0)) {
    e = "--seconds: must be a number of seconds above 0";
    return false;
  }
  const bool played = r.Command == CliCommand::Play;
  if (r.Seconds <= (played ? MaxPlayedToneSeconds : MaxToneFileSeconds)) return true;
  e = played ? "--seconds: play tone plays at most " + ShowDouble(MaxPlayedToneSeconds) +
                   " seconds, what the sample buffer holds"
             : "--seconds: a tone file holds at most " + ShowDouble(MaxToneFileSeconds) +
                   " seconds";
  return false;
}

// Beyond full scale most samples would be clipped.
bool SetAmplitude(std::string_view v, Request& r, std::string& e) {
  if (ParseDouble(v, r.Amplitude) && r.Amplitude >= -1.0 && r.Amplitude <= 1.0) return true;
  e = "--amplitude: must be a number from -1 to 1 (a fraction of full scale)";
  return false;
}

constexpr long MaxLevel = 65535;

bool SetLevel(std::string_view v, Request& r, std::string& e) {
  const long level = WholeNumber(v, MaxLevel);
  if (level >= 0) {
    r.Level = static_cast<int>(level);
    return true;
  }
  e = "--level: must be a whole number 0 to " + std::to_string(MaxLevel);
  return false;
}

bool SetFormat(std::string_view v, Request& r, std::string& e) {
  std::int32_t format = 0;
  if (!SetKeyword(Formats, v, format, "--format", e)) return false;
  r.Format = static_cast<SampleFormat>(format);
  return true;
}

bool SetRecordFormat(std::string_view v, Request& r, std::string& e) {
  std::int32_t format = 0;
  if (!SetKeyword(RecordFormats, v, format, "--format", e)) return false;
  r.Records = static_cast<RecordFormat>(format);
  return true;
}

bool SetDevice(std::string_view v, Request& r, std::string& e) {
  if (v.empty()) {
    e = "--device: needs an output's name (kovra-dsc-cli devices lists them)";
    return false;
  }
  r.Device = std::string(v);
  return true;
}

bool SetSource(std::string_view v, Request& r, std::string& e) {
  if (v.empty()) {
    e = "--device: needs an input's name (kovra-dsc-cli devices lists them)";
    return false;
  }
  r.Device = std::string(v);
  return true;
}

// A number within [low, high], or the message naming the option and the range.
bool SetBounded(std::string_view v, double& value, double low, double high, const char* option,
                const char* what, std::string& e) {
  double parsed = 0.0;
  if (ParseDouble(v, parsed) && parsed >= low && parsed <= high) {
    value = parsed;
    return true;
  }
  e = std::string(option) + ": must be " + what + " from " + ShowDouble(low) + " to " +
      ShowDouble(high);
  return false;
}

// Beyond these the impaired call stops being a test of a receiver: noise far above the
// call, tones off their filters, or seconds of noise longer than any recording needs.
constexpr double MinSnrDb = -30.0, MaxSnrDb = 100.0;
constexpr double MaxFrequencyOffsetHz = 1000.0;
constexpr double MaxRateErrorPpm = 10000.0;
constexpr double MaxToneBalanceDb = 8.0;
constexpr double MaxNoiseSeconds = 60.0;

bool SetSnr(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.SnrDb, MinSnrDb, MaxSnrDb, "--snr", "a number of dB", e);
}
bool SetSeed(std::string_view v, Request& r, std::string& e) {
  constexpr std::uint64_t most = ~std::uint64_t{0};
  std::uint64_t seed = 0;
  bool fits = AllDigits(v);
  for (const char c : v) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    fits = fits && seed <= (most - digit) / 10;
    if (fits) seed = seed * 10 + digit;
  }
  if (!fits) {
    e = "--seed: must be a whole number 0 to " + std::to_string(most);
    return false;
  }
  r.Impair.Seed = seed;
  return true;
}
bool SetFrequencyOffset(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.FrequencyOffsetHz, -MaxFrequencyOffsetHz, MaxFrequencyOffsetHz,
                    "--freq-offset", "a number of Hz", e);
}
bool SetRateError(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.RateErrorPpm, -MaxRateErrorPpm, MaxRateErrorPpm, "--rate-error",
                    "a number of ppm", e);
}
bool SetToneBalance(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.ToneBalanceDb, -MaxToneBalanceDb, MaxToneBalanceDb,
                    "--tone-balance", "a number of dB", e);
}
bool SetLead(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.LeadS, 0.0, MaxNoiseSeconds, "--lead", "a number of seconds", e);
}
bool SetTail(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.TailS, 0.0, MaxNoiseSeconds, "--tail", "a number of seconds", e);
}

bool SetRate(std::string_view v, Request& r, std::string& e) {
  const long rate = WholeNumber(v, MaxInputRateHz);
  if (rate < MinInputRateHz) {
    e = "--rate: must be a whole number of samples per second, " +
        std::to_string(MinInputRateHz) + " to " + std::to_string(MaxInputRateHz);
    return false;
  }
  r.RateHz = static_cast<int>(rate);
  r.HasRate = true;
  return true;
}

bool SetChannelIndex(std::string_view v, Request& r, std::string& e) {
  const long index = WholeNumber(v, MaxInputChannels - 1);
  if (index < 0) {
    e = "--channel-index: must be a whole number 0 to " + std::to_string(MaxInputChannels - 1) +
        ", 0 for the first channel";
    return false;
  }
  r.ChannelIndex = static_cast<int>(index);
  return true;
}

bool SetOutput(std::string_view v, Request& r, std::string& e) {
  if (v.empty()) {
    e = "-o: needs a path, or - for standard output";
    return false;
  }
  r.OutputPath = std::string(v);
  r.HasOutput = true;
  return true;
}

std::string ShowNothing(const Request&) { return ""; }

constexpr std::uint16_t CallCommands = Bit(CliCommand::Symbols) | Bit(CliCommand::Sequence) |
                                      Bit(CliCommand::Bits) | Bit(CliCommand::Render) |
                                      Bit(CliCommand::Play);
constexpr std::uint16_t SampleCommands =
    Bit(CliCommand::Render) | Bit(CliCommand::Tone) | Bit(CliCommand::Dotting);
constexpr std::uint8_t CallSignal = Bit(CliSignal::Call);
constexpr std::uint8_t AnySignal =
    Bit(CliSignal::Call) | Bit(CliSignal::Tone) | Bit(CliSignal::Dotting);
constexpr std::uint32_t AnyAddressee = ReadsCalledId | ReadsGroupId | ReadsCoastId;
constexpr std::uint16_t DecodeCommands = Bit(CliCommand::Decode) | Bit(CliCommand::Listen);
constexpr std::uint8_t ReceivedSignals = Bit(CliSignal::Recording) | Bit(CliSignal::Live);

// The help of the rows that name the sample rate and the tones.
constexpr auto OutputHelp =
    HelpText("WAV file (PCM, signed 16-bit, mono, ") +
    DecimalHelpText<ProgramSampleFormat.RateHz>() +
    HelpText(" Hz); raw s16le for a path ending in .raw or .s16, and for - (standard output)");
constexpr auto ToneBalanceHelp =
    HelpText("level at ") + HertzHelpText<VhfModem.ZeroToneHz()>() +
    HelpText(" Hz over the level at ") + HertzHelpText<VhfModem.OneToneHz()>() +
    HelpText(" Hz, -8 to 8");

}  // namespace

const CliSubcommand CliSubcommands[CliSubcommandCount] = {
    {"symbols", CliCommand::Symbols, CallSignal,
     "prints the composed call's symbols in decimal on one line"},
    {"sequence", CliCommand::Sequence, CallSignal,
     "prints the transmit sequence (phasing, DX/RX positions) in decimal on one line"},
    {"bits", CliCommand::Bits, CallSignal, "prints the call's bit stream as one line of 0 and 1"},
    {"render", CliCommand::Render, CallSignal,
     "writes the samples that CALL hands to the sound card for this call"},
    {"calls", CliCommand::Calls, 0, "lists the call types and the options each reads"},
    {"tone", CliCommand::Tone, Bit(CliSignal::Tone), "writes the samples of the tone test signal"},
    {"dotting", CliCommand::Dotting, Bit(CliSignal::Dotting),
     "writes the samples of the dot-pattern test signal"},
    {"play", CliCommand::Play, AnySignal,
     "plays on the default sound output (or --device), waits until the buffer has finished"},
    {"devices", CliCommand::Devices, 0,
     "lists the sound server's outputs and inputs, the names --device takes"},
    {"decode", CliCommand::Decode, Bit(CliSignal::Recording),
     "decodes the calls in a sound file, or in raw s16le on standard input, a record each"},
    {"listen", CliCommand::Listen, Bit(CliSignal::Live),
     "decodes the calls on the sound input as they end, until interrupted"},
};

const CliSignalInfo CliSignals[CliSignalCount] = {
    {CliSignal::Call, nullptr, "CALL"},
    {CliSignal::Tone, "tone", "HZ"},
    {CliSignal::Dotting, "dotting", ""},
    {CliSignal::Recording, nullptr, "[FILE|-]"},
    {CliSignal::Live, nullptr, ""},
};

constexpr CliOption CliOptions[CliOptionCount] = {
    {"--self-id", "TEXT", "own identity, nine digits",
     [](const Request& r) { return std::string(r.Details.SelfId); }, CallCommands, CallSignal,
     ReadsSelfId, false, SetSelfId},
    {"--distress-id", "TEXT", "identity of the ship in distress",
     [](const Request& r) { return std::string(r.Details.DistressId); }, CallCommands, CallSignal,
     ReadsDistressId, false, SetDistressId},
    {"--mmsi", "TEXT", "called station or group of a distress relay",
     [](const Request& r) { return std::string(r.Details.Mmsi); }, CallCommands, CallSignal,
     ReadsMmsi, false, SetMmsi},
    {"--to", "MMSI", "the called station, requester, group or coast station", ShowTo, CallCommands,
     CallSignal, AnyAddressee, false, SetTo},
    {"--nature", "N", "nature of distress: index 0 to 11 or the exact caption",
     [](const Request& r) { return std::to_string(r.Details.NatureIndex); }, CallCommands,
     CallSignal, ReadsNature, false, SetNature},
    {"--lat", "DEG:MIN:H",
     "latitude, H N or S; --lat none sends no position information (--lon then left out "
     "or none)",
     ShowLat,
     CallCommands, CallSignal, ReadsPosition, false, SetLat},
    {"--lon", "DEG:MIN:H", "longitude, H E or W; --lon none sends no position information too",
     ShowLon, CallCommands, CallSignal, ReadsPosition, false, SetLon},
    {"--area", "LAT:H:LON:H:HEIGHT:WIDTH", "geographic area: NW corner and extent", ShowArea,
     CallCommands, CallSignal, ReadsArea, false, SetArea},
    {"--mode", "tp|duplex|data", "first telecommand: telephony, duplex telephony or data",
     [](const Request& r) { return ShowKeyword(Modes, r.Details.Mode); }, CallCommands, CallSignal,
     ReadsMode, false, SetMode},
    {"--category", "safety|urgency", "category of an urgency or safety answer",
     [](const Request& r) { return ShowKeyword(Categories, r.Details.Category); }, CallCommands,
     CallSignal, ReadsCategory, false, SetCategory},
    {"--reason", "N", "reason for unable to comply, 100 to 109",
     [](const Request& r) { return std::to_string(r.Details.Reason); }, CallCommands, CallSignal,
     ReadsReason, false, SetReason},
    {"--channel", "CH",
     "working channel: 16, 06, 6, or four digits such as 1078; none: no information",
     [](const Request& r) { return std::string(r.Details.Channel); }, CallCommands, CallSignal,
     ReadsChannel, false, SetChannel},
    {"--tx-channel", "CH", "second channel element, as --channel; none: no information",
     [](const Request& r) { return std::string(r.Details.TxChannel); }, CallCommands, CallSignal,
     ReadsTxChannel, false, SetTxChannel},
    {"--duration", "HH:MM:SS", "duration in an end-of-call acknowledgement", ShowDuration,
     CallCommands, CallSignal, ReadsDuration, false, SetDuration},
    {"--number", "DIGITS", "telephone number of an automatic VHF call, 1 to 16 digits",
     [](const Request& r) { return std::string(r.Details.Number); }, CallCommands, CallSignal,
     ReadsNumber, false, SetNumber},
    {"--utc", "HH:MM",
     "UTC time of the call, of the position in a position reply; none: the system clock",
     ShowNothing, CallCommands, CallSignal, ReadsUtcTime, false, SetUtc},
    {"--refuse", nullptr, "a position reply that declines to give the position", ShowNothing,
     CallCommands, CallSignal, ReadsRefuse, false, SetRefuse},
    {"--seconds", "S",
     "duration of the tone in seconds, at most 60 in a file and 4 played (what the sample "
     "buffer holds)",
     [](const Request& r) { return ShowDouble(r.Seconds); },
     Bit(CliCommand::Tone) | Bit(CliCommand::Play), Bit(CliSignal::Tone), 0, false, SetSeconds},
    {"--amplitude", "A", "peak as a fraction of full scale, -1 to 1",
     [](const Request& r) { return ShowDouble(r.Amplitude); }, SampleCommands, AnySignal, 0, false,
     SetAmplitude},
    {"--level", "L", "output level 0 to 65535, set before playing; none: left as it is",
     ShowNothing, Bit(CliCommand::Play), AnySignal, 0, false, SetLevel},
    {"--device", "NAME",
     "the output to play on, by its name in kovra-dsc-cli devices; none: the sound "
     "server's routing",
     ShowNothing, Bit(CliCommand::Play), AnySignal, 0, false, SetDevice},
    {"--format", "wav|raw", "overrides what the path implies", ShowNothing, SampleCommands,
     AnySignal, 0, false, SetFormat},
    {"-o", "PATH", OutputHelp.Chars,
     ShowNothing, SampleCommands, AnySignal, 0, true, SetOutput},
    {"--snr", "DB",
     "white Gaussian noise, the call's SNR measured in a 3 kHz bandwidth; none: no noise",
     ShowNothing, Bit(CliCommand::Render), CallSignal, 0, false, SetSnr},
    {"--seed", "N", "of the noise: the same seed gives the same noise",
     [](const Request& r) { return std::to_string(r.Impair.Seed); }, Bit(CliCommand::Render),
     CallSignal, 0, false, SetSeed},
    {"--freq-offset", "HZ", "added to both tones' frequencies, -1000 to 1000",
     [](const Request& r) { return ShowDouble(r.Impair.FrequencyOffsetHz); },
     Bit(CliCommand::Render), CallSignal, 0, false, SetFrequencyOffset},
    {"--rate-error", "PPM",
     "the transmitter's clock off by parts per million, bit rate and tones alike; positive: "
     "fast",
     [](const Request& r) { return ShowDouble(r.Impair.RateErrorPpm); }, Bit(CliCommand::Render),
     CallSignal, 0, false, SetRateError},
    {"--tone-balance", "DB", ToneBalanceHelp.Chars,
     [](const Request& r) { return ShowDouble(r.Impair.ToneBalanceDb); },
     Bit(CliCommand::Render), CallSignal, 0, false, SetToneBalance},
    {"--lead", "S", "seconds of noise before the call (of silence without --snr)",
     [](const Request& r) { return ShowDouble(r.Impair.LeadS); }, Bit(CliCommand::Render),
     CallSignal, 0, false, SetLead},
    {"--tail", "S", "seconds of noise after the call (of silence without --snr)",
     [](const Request& r) { return ShowDouble(r.Impair.TailS); }, Bit(CliCommand::Render),
     CallSignal, 0, false, SetTail},
    {"--rate", "HZ",
     "samples per second of raw s16le input: standard input, or FILE read as raw (a sound "
     "file, whose header gives its rate, is refused)",
     [](const Request& r) { return std::to_string(r.RateHz); }, Bit(CliCommand::Decode),
     Bit(CliSignal::Recording), 0, false, SetRate},
    {"--channel-index", "N", "the channel of a file with several to decode, 0 for the first",
     [](const Request& r) { return std::to_string(r.ChannelIndex); }, Bit(CliCommand::Decode),
     Bit(CliSignal::Recording), 0, false, SetChannelIndex},
    {"--format", "text|symbols|json|nmea",
     "each call as a line to read, its symbols, a JSON object, or NMEA sentences",
     [](const Request& r) {
       return ShowKeyword(RecordFormats, static_cast<std::int32_t>(r.Records));
     },
     DecodeCommands, ReceivedSignals, 0, false, SetRecordFormat},
    {"--device", "SOURCE",
     "the input to listen to, by its name in kovra-dsc-cli devices; none: the sound "
     "server's default input",
     ShowNothing, Bit(CliCommand::Listen), Bit(CliSignal::Live), 0, false, SetSource},
};

namespace {

// Every row is filled in (a missing one would have no name), and the parser's set of given
// options has a bit for each.
constexpr bool OptionRowsAreSound() {
  for (const CliOption& option : CliOptions) {
    if (option.Name == nullptr || option.Name[0] != '-') return false;
  }
  return CliOptionCount <= 64;
}
static_assert(OptionRowsAreSound());

}  // namespace

const CliSubcommand* FindSubcommand(std::string_view name) {
  for (const CliSubcommand& sub : CliSubcommands) {
    if (name == sub.Name) return &sub;
  }
  return nullptr;
}

const CliOption* FindOption(std::string_view name) {
  for (const CliOption& option : CliOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

const CliOption* FindOption(std::string_view name, CliCommand command) {
  for (const CliOption& option : CliOptions) {
    if (name == option.Name && (option.Commands & Bit(command)) != 0) return &option;
  }
  return FindOption(name);
}

bool ImpairsSamples(const Impairments& im) {
  return std::isfinite(im.SnrDb) || im.FrequencyOffsetHz != 0.0 || im.RateErrorPpm != 0.0 ||
         im.ToneBalanceDb != 0.0 || im.LeadS > 0.0 || im.TailS > 0.0 || im.DcOffset != 0.0;
}

SampleFormat FormatOfPath(std::string_view path) {
  const auto endsWith = [path](std::string_view suffix) {
    return path.size() >= suffix.size() &&
           EqualsIgnoringCase(path.substr(path.size() - suffix.size()), suffix);
  };
  return path == "-" || endsWith(".raw") || endsWith(".s16") ? SampleFormat::Raw
                                                             : SampleFormat::Wav;
}

bool OptionApplies(const CliOption& option, CliCommand command, CliSignal signal) {
  return (option.Commands & Bit(command)) != 0 && (option.Signals & Bit(signal)) != 0;
}

CallType ParseCallName(std::string_view text) {
  const long value = WholeNumber(text, CallTypeCount);
  if (value >= 0) {
    return FindCall(static_cast<CallType>(value)) != nullptr ? static_cast<CallType>(value)
                                                             : CallType::None;
  }
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (EqualsIgnoringCase(text, row.Enumerator)) return row.Type;
  }
  return CallType::None;
}

namespace {

const char* const HelpWords[] = {"--help", "-h"};

bool IsHelp(std::string_view arg) {
  for (const char* word : HelpWords) {
    if (arg == word) return true;
  }
  return false;
}

// "render", or "play tone" where play makes a test signal.
std::string CommandName(const CliSubcommand& sub, CliSignal signal) {
  std::string name = sub.Name;
  if (ChoosesSignalByWord(sub) && CliSignals[static_cast<int>(signal)].PlayWord) {
    name = name + " " + CliSignals[static_cast<int>(signal)].PlayWord;
  }
  return name;
}

struct GivenOption {
  const CliOption* Option;
  std::string_view Value;
};

}  // namespace

bool ParseCliRequest(int argc, const char* const* argv, CliRequest& r, std::string& error) {
  r = CliRequest{};
  ResetMessageDetails(r.Details);
  if (argc < 1) {
    error = "a subcommand is missing (see --help)";
    return false;
  }
  const CliSubcommand* sub = FindSubcommand(argv[0]);
  if (sub == nullptr) {
    error = "'" + EchoArgument(argv[0]) + "' is no subcommand (see --help)";
    return false;
  }
  r.Command = sub->Command;
  for (int i = 1; i < argc; ++i) {
    if (IsHelp(argv[i])) {
      r.Help = true;
      return true;
    }
  }
  const std::string seeHelp = std::string(" (see kovra-dsc-cli ") + sub->Name + " --help)";

  // The option rows say which options take a value, so one pass tells options from
  // positional arguments; the options are applied once the positionals have said what is
  // made.
  std::vector<std::string_view> positional;
  std::vector<GivenOption> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, eq);
    const CliOption* option = FindOption(name, sub->Command);
    if (option == nullptr) {
      error = EchoArgument(name) + ": no such option" + seeHelp;
      return false;
    }
    if (option->Value == nullptr) {
      if (eq != std::string_view::npos) {
        error = std::string(option->Name) + ": takes no value";
        return false;
      }
      given.push_back({option, {}});
    } else if (eq != std::string_view::npos) {
      given.push_back({option, arg.substr(eq + 1)});
    } else if (i + 1 < argc) {
      given.push_back({option, argv[++i]});
    } else {
      error = std::string(option->Name) + ": needs a value, " + option->Value;
      return false;
    }
  }

  std::size_t next = 0;  // the first positional not yet read
  const bool manySignals = ChoosesSignalByWord(*sub);
  for (const CliSignalInfo& signal : CliSignals) {
    if ((sub->Signals & Bit(signal.Signal)) == 0) continue;
    if (!manySignals) {
      r.Signal = signal.Signal;
    } else if (signal.PlayWord != nullptr && !positional.empty() &&
               positional[0] == signal.PlayWord) {
      r.Signal = signal.Signal;
      next = 1;
    }
  }

  std::uint64_t givenRows = 0;
  const GivenOption* latitude = nullptr;  // the last of each, which sets the field
  const GivenOption* longitude = nullptr;
  for (const GivenOption& g : given) {
    if (g.Option->Set == SetLat) latitude = &g;
    if (g.Option->Set == SetLon) longitude = &g;
    if (!OptionApplies(*g.Option, r.Command, r.Signal)) {
      error = std::string(g.Option->Name) + ": not an option of " + CommandName(*sub, r.Signal) +
              seeHelp;
      return false;
    }
    if (!g.Option->Set(g.Value, r, error)) return false;
    givenRows |= std::uint64_t{1} << (g.Option - CliOptions);
  }

  // No position information is the whole position: "none" for one half is none for both.
  const auto none = [](const GivenOption* g) { return g != nullptr && g->Value == NoPositionWord; };
  if (none(latitude) != none(longitude)) {
    const GivenOption* other = none(latitude) ? longitude : latitude;
    if (other != nullptr) {
      error = std::string(other->Option->Name) + ": " + (none(latitude) ? "--lat" : "--lon") +
              " none sends no position; leave " + other->Option->Name + " out or give it none";
      return false;
    }
    SetLatitudeUnknown(r.Details);
    SetLongitudeUnknown(r.Details);
  }

  if (sub->Signals != 0 && r.Signal == CliSignal::Call) {
    if (next >= positional.size()) {
      error = "CALL is missing: a call type 1 to " + std::to_string(CallTypeCount) +
              " or its name (see kovra-dsc-cli calls)";
      return false;
    }
    r.Call = ParseCallName(positional[next]);
    if (r.Call == CallType::None) {
      error = "CALL: '" + EchoArgument(positional[next]) + "' is no call type 1 to " +
              std::to_string(CallTypeCount) + " nor the name of one";
      return false;
    }
    ++next;
  } else if (sub->Signals != 0 && r.Signal == CliSignal::Tone) {
    if (next >= positional.size()) {
      error = "HZ is missing: the tone's frequency";
      return false;
    }
    constexpr double nyquistHz = SampleRateHz / 2.0;
    if (!ParseDouble(positional[next], r.ToneHz) || r.ToneHz <= 0.0 || r.ToneHz > nyquistHz) {
      error = "HZ: must be a frequency above 0 and at most " +
              std::to_string(static_cast<int>(nyquistHz));
      return false;
    }
    ++next;
  } else if (r.Signal == CliSignal::Recording && next < positional.size()) {
    if (positional[next].empty()) {
      error = "FILE: needs a path, or - for standard input";
      return false;
    }
    r.InputPath = std::string(positional[next]);
    ++next;
  }
  if (next < positional.size()) {
    error = "'" + EchoArgument(positional[next]) + "': unexpected argument" + seeHelp;
    return false;
  }
  if (r.Call != CallType::None) {
    // A detail the call does not send would be dropped without a word. --utc is the time
    // of every call, though only some send it.
    const CallCatalogueRow& row = *FindCall(r.Call);
    const std::uint32_t reads = DetailsReadBy(row) | ReadsUtcTime;
    for (const GivenOption& g : given) {
      if (g.Option->Detail == 0 || (g.Option->Detail & reads) != 0) continue;
      error = std::string(g.Option->Name) + ": not read by " + row.Enumerator + ", which reads " +
              OptionsReadBy(row) + " (see kovra-dsc-cli calls)";
      return false;
    }
  }
  if (r.Signal == CliSignal::Recording && r.ChannelIndex > 0 &&
      (r.HasRate || r.InputPath == "-")) {
    error = "--channel-index: raw s16le input has one channel, 0";
    return false;
  }

  for (int i = 0; i < CliOptionCount; ++i) {
    const CliOption& option = CliOptions[i];
    if (option.Required && OptionApplies(option, r.Command, r.Signal) &&
        (givenRows & (std::uint64_t{1} << i)) == 0) {
      error = std::string(option.Name) + " " + option.Value + " is missing: " + option.Help;
      return false;
    }
  }
  return true;
}

namespace {

// The option that sets what a refusal is about.
const char* OptionSetting(RefusedDetail detail) {
  switch (detail) {
    case RefusedDetail::None:
    case RefusedDetail::CallType:
      return nullptr;
    case RefusedDetail::SelfId:
      return "--self-id";
    case RefusedDetail::CalledId:
    case RefusedDetail::GroupId:
    case RefusedDetail::CoastId:
      return "--to";
    case RefusedDetail::DistressId:
      return "--distress-id";
    case RefusedDetail::Mmsi:
      return "--mmsi";
    case RefusedDetail::Nature:
      return "--nature";
    case RefusedDetail::Latitude:
      return "--lat";
    case RefusedDetail::Longitude:
      return "--lon";
    case RefusedDetail::Area:
      return "--area";
    case RefusedDetail::Mode:
      return "--mode";
    case RefusedDetail::Category:
      return "--category";
    case RefusedDetail::Reason:
      return "--reason";
    case RefusedDetail::Channel:
      return "--channel";
    case RefusedDetail::TxChannel:
      return "--tx-channel";
    case RefusedDetail::Number:
      return "--number";
    case RefusedDetail::Duration:
      return "--duration";
  }
  return nullptr;
}

}  // namespace

bool CheckCliDetails(const CliRequest& r, std::string& error) {
  const DetailsRefusal refusal = CheckDetails(r.Call, r.Details);
  if (refusal.Text == nullptr) return true;
  const char* option = OptionSetting(refusal.Detail);
  error = option != nullptr ? std::string(option) + ": " + refusal.Text : refusal.Text;
  return false;
}
