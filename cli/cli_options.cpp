// The signal and option rows of kovra-dsc-cli with their readers and setters, and what the
// parser (cli_parser.cpp) and the help ask of them. Each setter refuses only what its field
// cannot hold; whether the call may carry it is the details validation's to say.
#include "cli/cli_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "cli/argument_echo.h"
#include "cli/cli_help.h"
#include "cli/help_text.h"
#include "encoding/details_validation.h"
#include "station/station.h"

namespace {

using Request = CliRequest;
using F = DetailsField;

// Turns the words of the command line into fields of a CliRequest and tells which option goes with
// which subcommand. The signal rows hold the readers of positional arguments and the checks that
// need the finished request; the option rows tie a name to its help, default, subcommands,
// signals, details and setter. A setter that refuses returns false with a message that begins with
// the option's name, and may leave the request partly changed, so the request is of no use after a
// refusal. Some names have several rows, told apart by subcommand. Static assertions check the
// rows against each other and against the fields of the details.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds A to Z only, byte by byte, so the result does not depend on the locale. The sizes are
// compared first, which keeps the index valid in both texts.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool AllDigits(std::string_view s) {
  // An empty text counts as no number. Signs and blanks are refused too, so "+5" and " 5" do not
  // pass.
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
    // Testing after each digit keeps `value` at or below `limit` before the next multiplication,
    // so a long digit string cannot overflow as long as ten times the limit plus 9 fits a long.
    // With limit 65535, "65536" grows to 6553, then 65536, and gives -1. Leading zeros are taken:
    // "007" is 7. Callers with a minimum compare against it alone, since -1 lies below it as well.
    if (value > limit) return -1;
  }
  return value;
}

bool ParseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  // strtod sets errno on a range error but never clears it, so an older error would otherwise
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  // The whole text has to be used up: "3x" stops at x and is refused. "inf" and "nan" are read by
  // strtod and refused by isfinite. `value` is written even when the result is false.
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

// "4.0", "0.7": as short as it reads back, and always with a decimal point.
std::string ShowDouble(double value) {
  char text[32];
  // %g gives at most six significant digits. 4 becomes "4" and gets ".0" below; 0.7 already has
  // its point; a million becomes "1e+06", whose e keeps ".0" from being added.
  std::snprintf(text, sizeof text, "%g", value);
  std::string shown = text;
  if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
  return shown;
}

// Keeps empty parts, so the count is one more than the number of colons: "5::N" gives "5", "" and
// "N", and an empty text gives one empty part. The parts are views into `text` and live no longer
// than it does.
std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

// The field as a refusal names it: "Latitude degrees".
std::string FieldName(const DetailsFieldRow& row) {
  return row.Part != nullptr ? std::string(row.Label) + " " + row.Part : row.Label;
}

// Sets a text field as the dialog's edit would, refusing what its limit would not take,
// and naming the field by its row or else by `name` (--lat and --lon have always named
// the halves of the position in small letters).
bool SetText(DetailsField field, std::string_view text, Request& r, const char* option,
             std::string& error, const char* name = nullptr) {
  const DetailsFieldRow& row = *FindDetailsField(field);
  const std::size_t limit = static_cast<std::size_t>(TypedLimit(field));
  // Only the length is tested here, so letters in an identity get past this point. Testing before
  // the copy turns an over-long text into a refusal that names the field and its limit.
  if (text.size() > limit) {
    error = std::string(option) + ": " + (name != nullptr ? name : FieldName(row)) +
            " holds at most " + std::to_string(limit) + (limit == 1 ? " character" : " characters");
    return false;
  }
  CopyField(FieldText(r.Details, row), row.Size, std::string(text).c_str());
  return true;
}

// The number that a Flag, Choice, Check or Nature field holds.
std::int32_t& ValueOf(DetailsField field, Request& r) {
  // A reference, so that a caller can assign through it and SetKeyword can write straight into the
  // details.
  return r.Details.*FindDetailsField(field)->Value;
}

// One hemisphere letter of a pair: `first` sets the flag `field`, `second` its partner;
// an empty part leaves the pair as it was.
bool SetHemisphere(std::string_view text, char first, char second, DetailsField field, Request& r,
                   const char* option, std::string& error) {
  if (text.empty()) return true;
  const auto is = [&](char c) { return text.size() == 1 && Lower(text[0]) == Lower(c); };
  if (is(first) || is(second)) {
    // Both flags of the pair are written, so exactly one of them is 1 afterwards. For 'S' with
    // LatNorth, north becomes 0 and its partner 1. The ShowLat, ShowLon and ShowArea functions
    // read just one flag of a pair and depend on this.
    ValueOf(field, r) = is(first) ? 1 : 0;
    ValueOf(FindDetailsField(field)->Partner, r) = is(first) ? 0 : 1;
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
  // One integer type carries the values of several enumerations; the setters cast it back to the
  // type of their field.
  std::int32_t Value;
};

constexpr Keyword Modes[] = {
    {"tp", ModeTelephony}, {"duplex", ModeDuplexTelephony}, {"data", ModeData}};
constexpr Keyword Categories[] = {{"safety", CategorySafety}, {"urgency", CategoryUrgency}};
constexpr Keyword Emphases[] = {{"none", static_cast<std::int32_t>(Emphasis::None)},
                                {"pre", static_cast<std::int32_t>(Emphasis::Pre)},
                                {"de", static_cast<std::int32_t>(Emphasis::De)}};
constexpr Keyword Formats[] = {{"wav", static_cast<std::int32_t>(SampleFormat::Wav)},
                               {"raw", static_cast<std::int32_t>(SampleFormat::Raw)}};
constexpr Keyword RecordFormats[] = {{"text", static_cast<std::int32_t>(RecordFormat::Text)},
                                     {"symbols", static_cast<std::int32_t>(RecordFormat::Symbols)},
                                     {"json", static_cast<std::int32_t>(RecordFormat::Json)},
                                     {"nmea", static_cast<std::int32_t>(RecordFormat::Nmea)}};

template <int N>
bool SetKeyword(const Keyword (&words)[N], std::string_view text, std::int32_t& value,
                const char* option, std::string& error) {
  // The list of choices grows during the search and is complete only when no word matched, which
  // is when it is needed. The match is case-sensitive, and `value` stays as it was on a refusal.
  std::string choices;
  for (const Keyword& word : words) {
    if (text == word.Text) {
      value = word.Value;
      return true;
    }
    // Puts "or" before the last word and commas before the others: "none, pre or de".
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
  // A value without a word is shown as its number.
  return std::to_string(value);
}

// The setters and the defaults they show, in the order of the option rows.

bool SetSelfId(std::string_view v, Request& r, std::string& e) {
  // Serves two rows, the call's own identity and the station's; both end up in the same field of
  // the details.
  return SetText(F::SelfId, v, r, "--self-id", e);
}
bool SetDistressId(std::string_view v, Request& r, std::string& e) {
  return SetText(F::DistressId, v, r, "--distress-id", e);
}
bool SetMmsi(std::string_view v, Request& r, std::string& e) {
  return SetText(F::Mmsi, v, r, "--mmsi", e);
}

// The called station, the group and the coast station alike: a call reads the one its
// layout addresses.
bool SetTo(std::string_view v, Request& r, std::string& e) {
  return SetText(F::CalledId, v, r, "--to", e) && SetText(F::GroupId, v, r, "--to", e) &&
         SetText(F::CoastId, v, r, "--to", e);
}
std::string ShowTo(const Request& r) {
  const MessageDetails& d = r.Details;
  // The three fields can hold different defaults until --to sets them all alike, so each is shown.
  return std::string(d.CalledId) + ", group calls " + d.GroupId + ", coast stations " + d.CoastId;
}

bool SetNature(std::string_view v, Request& r, std::string& e) {
  // The limit is the count itself. An index equal to the count therefore comes back as a number,
  // skips the search by caption and is refused by the range test below; a greater one gives -1 and
  // is looked for among the captions, as any other text is.
  long index = WholeNumber(v, NatureOfDistressCount);
  if (index < 0) {
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      // The caption must match exactly, capitals and blanks included.
      if (v == NatureOfDistress[i].Caption) index = i;
    }
  }
  if (index < 0 || index >= NatureOfDistressCount) {
    e = "--nature: must be an index 0 to " + std::to_string(NatureOfDistressCount - 1) +
        " or the exact caption of a nature of distress";
    return false;
  }
  const DetailsFieldRow& nature = *FindDetailsField(F::Nature);
  // The index and the caption are two parts of one field and are written together, so that they
  // agree whichever of them was typed.
  r.Details.*nature.Value = static_cast<std::int32_t>(index);
  CopyField(FieldText(r.Details, nature), nature.Size, NatureOfDistress[index].Caption);
  return true;
}

// "none" for either half of the position: no position information, which a call says
// with every digit of the position nine (PositionIsUnknown). The parser gives the other
// half the same when it is not given.
constexpr std::string_view NoPositionWord = "none";

// No real position has these digits: degrees of latitude end at 90 and minutes at 59. The
// hemisphere flags are left as they are.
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
  // Tested before the split, because the word has no colons and would be refused as a malformed
  // position.
  if (v == NoPositionWord) {
    SetLatitudeUnknown(d);
    return true;
  }
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 3) {
    e = "--lat: must be DEG:MIN:H";
    return false;
  }
  // For "5::N" the degrees become "5", the minutes an empty text and the hemisphere north. The
  // chain stops at the first part that is refused, so `e` holds the message of that part.
  return SetText(F::LatDeg, p[0], r, "--lat", e, "latitude degrees") &&
         SetText(F::LatMin, p[1], r, "--lat", e, "latitude minutes") &&
         SetHemisphere(p[2], 'N', 'S', F::LatNorth, r, "--lat", e);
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
  return SetText(F::LonDeg, p[0], r, "--lon", e, "longitude degrees") &&
         SetText(F::LonMin, p[1], r, "--lon", e, "longitude minutes") &&
         SetHemisphere(p[2], 'W', 'E', F::LonWest, r, "--lon", e);
}
std::string ShowLon(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.LonDeg) + ":" + d.LonMin + ":" + Hemisphere(d.LonEast, 'E', 'W');
}

bool SetArea(std::string_view v, Request& r, std::string& e) {
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 6) {
    e = "--area: must be LAT:H:LON:H:HEIGHT:WIDTH";
    return false;
  }
  // "60:N:010:E:2:5" gives latitude 60 north, longitude 010 east, height 2 and width 5. An empty
  // hemisphere part keeps the flags as they were.
  return SetText(F::AreaLat, p[0], r, "--area", e) &&
         SetHemisphere(p[1], 'N', 'S', F::AreaNorth, r, "--area", e) &&
         SetText(F::AreaLon, p[2], r, "--area", e) &&
         SetHemisphere(p[3], 'W', 'E', F::AreaWest, r, "--area", e) &&
         SetText(F::AreaHeight, p[4], r, "--area", e) && SetText(F::AreaWidth, p[5], r, "--area", e);
}
std::string ShowArea(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.AreaLat) + ":" + Hemisphere(d.AreaNorth, 'N', 'S') + ":" + d.AreaLon + ":" +
         Hemisphere(d.AreaEast, 'E', 'W') + ":" + d.AreaHeight + ":" + d.AreaWidth;
}

bool SetMode(std::string_view v, Request& r, std::string& e) {
  return SetKeyword(Modes, v, ValueOf(F::Mode, r), "--mode", e);
}
bool SetCategory(std::string_view v, Request& r, std::string& e) {
  return SetKeyword(Categories, v, ValueOf(F::Category, r), "--category", e);
}

bool SetReason(std::string_view v, Request& r, std::string& e) {
  const long reason = WholeNumber(v, LastReason);
  // Text that is no number gives -1 and so fails the same comparison as a number below the first
  // reason.
  if (reason < FirstReason) {
    e = "--reason: must be a whole number " + std::to_string(FirstReason) + " to " +
        std::to_string(LastReason);
    return false;
  }
  ValueOf(F::Reason, r) = static_cast<std::int32_t>(reason);
  return true;
}

bool SetChannel(std::string_view v, Request& r, std::string& e) {
  return SetText(F::Channel, v, r, "--channel", e);
}
bool SetTxChannel(std::string_view v, Request& r, std::string& e) {
  return SetText(F::TxChannel, v, r, "--tx-channel", e);
}

bool SetDuration(std::string_view v, Request& r, std::string& e) {
  const std::vector<std::string_view> p = SplitColons(v);
  if (p.size() != 3) {
    e = "--duration: must be HH:MM:SS";
    return false;
  }
  // Checks lengths only; an empty part is stored as empty, and nothing here compares the minutes
  // or seconds with 59.
  return SetText(F::DurationHours, p[0], r, "--duration", e) &&
         SetText(F::DurationMinutes, p[1], r, "--duration", e) &&
         SetText(F::DurationSeconds, p[2], r, "--duration", e);
}
std::string ShowDuration(const Request& r) {
  const MessageDetails& d = r.Details;
  return std::string(d.DurationHours) + ":" + d.DurationMinutes + ":" + d.DurationSeconds;
}

bool SetNumber(std::string_view v, Request& r, std::string& e) {
  return SetText(F::Number, v, r, "--number", e);
}

bool SetUtc(std::string_view v, Request& r, std::string& e) {
  const std::vector<std::string_view> p = SplitColons(v);
  // The length test refuses "007:30", which WholeNumber alone would read as 7 hours. "7:5" passes
  // as 07:05. An empty part gives -1 and is refused.
  if (p.size() == 2 && p[0].size() <= 2 && p[1].size() <= 2) {
    const long h = WholeNumber(p[0], 23);
    const long m = WholeNumber(p[1], 59);
    if (h >= 0 && m >= 0) {
      // Set only when both numbers are good, so a refusal leaves the request unchanged. The flag
      // tells a given 00:00 from no time at all.
      r.HasUtc = true;
      r.UtcHour = static_cast<int>(h);
      r.UtcMinute = static_cast<int>(m);
      return true;
    }
  }
  e = "--utc: must be HH:MM, hour 00 to 23 and minute 00 to 59";
  return false;
}

// Takes no value and cannot fail; the unnamed parameters are there because every row's setter has
// the same signature.
bool SetRefuse(std::string_view, Request& r, std::string&) {
  ValueOf(F::Refuse, r) = 1;
  return true;
}

// play tone plays one sample buffer, as the desktop program does; a file has no such
// bound, only one that keeps a slip of the keyboard from asking for gigabytes.
constexpr double MaxPlayedToneSeconds = SampleBufferCapacity / SampleRateHz;
// The help of --seconds spells out this bound, and the one for played tones, as plain text, so a
// change here needs one there.
constexpr double MaxToneFileSeconds = 60.0;

bool SetSeconds(std::string_view v, Request& r, std::string& e) {
  if (!ParseDouble(v, r.Seconds) || !(r.Seconds > 0.0)) {
    e = "--seconds: must be a number of seconds above 0";
    return false;
  }
  // The limit depends on the subcommand, so the request's Command must be set before its options
  // are read. A tone of 30 seconds is taken for a file but refused by play.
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
  // Both ends are allowed. The number is parsed straight into the request, so after a refusal the
  // field may hold the refused value.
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
  // SetKeyword writes an integer, so the word goes through a local and reaches the enumeration
  // field only once it is accepted.
  std::int32_t format = 0;
  if (!SetKeyword(Formats, v, format, "--format", e)) return false;
  r.Format = static_cast<SampleFormat>(format);
  return true;
}

// Sets how received calls are printed, in Records. SetFormat serves another --format row and sets
// the sample format, in Format.
bool SetRecordFormat(std::string_view v, Request& r, std::string& e) {
  std::int32_t format = 0;
  if (!SetKeyword(RecordFormats, v, format, "--format", e)) return false;
  r.Records = static_cast<RecordFormat>(format);
  return true;
}

bool SetDamaged(std::string_view, Request& r, std::string&) {
  r.ReportDamaged = true;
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

// Fills the same field as SetDevice, with a message that speaks of an input. No subcommand takes
// both rows, so the field has one meaning within a run.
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
  // Parsed into a local because ParseDouble writes its result even when it refuses; the caller's
  // field changes only for a number within the range, ends included.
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
// The help of --freq-offset repeats this range as text, and the help of --tone-balance does the
// same for its own, so the limits and the texts must change together.
constexpr double MaxFrequencyOffsetHz = 1000.0;
constexpr double MaxRateErrorPpm = 10000.0;
constexpr double MaxToneBalanceDb = 8.0;
constexpr double MaxNoiseSeconds = 60.0;

bool SetSnr(std::string_view v, Request& r, std::string& e) {
  return SetBounded(v, r.Impair.SnrDb, MinSnrDb, MaxSnrDb, "--snr", "a number of dB", e);
}
bool SetSeed(std::string_view v, Request& r, std::string& e) {
  // The largest 64-bit number, 18446744073709551615. WholeNumber does not serve here: it counts in
  // a long, which cannot hold the upper half of this range.
  constexpr std::uint64_t most = ~std::uint64_t{0};
  std::uint64_t seed = 0;
  bool fits = AllDigits(v);
  for (const char c : v) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Asks before multiplying whether seed * 10 + digit still fits. With 1844674407370955161 read
    // so far, a 5 gives the largest number and passes, while a 6 lowers the bound to
    // 1844674407370955160 and is refused. For text that is not all digits `fits` is false from the
    // start, so the odd `digit` of a letter is never used.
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
bool SetEmphasis(std::string_view v, Request& r, std::string& e) {
  std::int32_t value = 0;
  if (!SetKeyword(Emphases, v, value, "--emphasis", e)) return false;
  r.Impair.CallEmphasis = static_cast<Emphasis>(value);
  return true;
}
bool SetBandPass(std::string_view, Request& r, std::string&) {
  r.Impair.BandPass = true;
  return true;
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
  // Records that the option was given, whatever its value: CheckInputChannel takes a given rate as
  // the sign of raw input.
  r.HasRate = true;
  return true;
}

bool SetChannelIndex(std::string_view v, Request& r, std::string& e) {
  // Indexes count from 0, so the highest is one less than the number of channels.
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
  // "-" passes as a path like any other here; FormatOfPath is what gives it a meaning of its own,
  // raw samples.
  if (v.empty()) {
    e = "-o: needs a path, or - for standard output";
    return false;
  }
  r.OutputPath = std::string(v);
  r.HasOutput = true;
  return true;
}

// HOST:PORT, an IPv6 address in brackets ([::1]:10110), since its own colons would leave
// the port in doubt. Whether the host resolves is asked only when the sink opens.
bool SetNmeaUdp(std::string_view v, Request& r, std::string& e) {
  // The last colon parts host and port, so the colons of an IPv6 address stay in the host:
  // "[::1]:10110" gives "[::1]", then "::1" without its brackets, and port 10110.
  const std::size_t colon = v.rfind(':');
  std::string_view host = v.substr(0, colon);
  // More than two characters are required, so "[]" does not count as bracketed and is refused
  // below for its brackets.
  const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) host = host.substr(1, host.size() - 2);
  const long port =
      colon == std::string_view::npos ? -1 : WholeNumber(v.substr(colon + 1), MaxNmeaPort);
  // "::1:10110" would split into "::1" and 10110, but an unbracketed host may hold no colon and is
  // refused. Port 0 is a readable number, so it needs the lower bound.
  if (host.empty() || (!bracketed && host.find_first_of(":[]") != std::string_view::npos) ||
      port < 1) {
    e = "--nmea-udp: must be HOST:PORT ([ADDRESS]:PORT for IPv6), PORT 1 to " +
        std::to_string(MaxNmeaPort);
    return false;
  }
  r.Nmea.UdpHost = std::string(host);
  r.Nmea.UdpPort = static_cast<int>(port);
  return true;
}

bool SetNmeaTcp(std::string_view v, Request& r, std::string& e) {
  const long port = WholeNumber(v, MaxNmeaPort);
  // 0 is within what WholeNumber reads but names no port a client could connect to.
  if (port < 1) {
    e = "--nmea-tcp: must be a port, a whole number 1 to " + std::to_string(MaxNmeaPort);
    return false;
  }
  r.Nmea.TcpPort = static_cast<int>(port);
  return true;
}

// The positional arguments of the signals, and what is checked once all are read.

bool ReadCall(const std::string_view* text, Request& r, std::string& e) {
  // A null pointer means that the argument was not given; an empty argument arrives as an empty
  // text and is refused below with its echo.
  if (text == nullptr) {
    e = "CALL is missing: a call type 1 to " + std::to_string(CallTypeCount) +
        " or its name (see kovra-dsc-cli calls)";
    return false;
  }
  r.Call = ParseCallName(*text);
  if (r.Call != CallType::None) return true;
  e = "CALL: '" + EchoArgument(*text) + "' is no call type 1 to " + std::to_string(CallTypeCount) +
      " nor the name of one";
  return false;
}

// A detail the call does not send would be dropped without a word. --utc is the time of
// every call, though only some send it.
bool CheckDetailsRead(std::span<const GivenOption> given, const Request& r, std::string& e) {
  // Without a call there is no layout to compare with. The lookup below needs no null test, since
  // ParseCallName returns only types that have a row, or None.
  if (r.Call == CallType::None) return true;
  const CallCatalogueRow& row = *FindCall(r.Call);
  const std::uint32_t reads = DetailsReadBy(row) | ReadsUtcTime;
  for (const GivenOption& g : given) {
    // Options that set no detail, such as --snr or -o, pass. One that sets several passes when the
    // call reads at least one of them, so --to is good for a call that reads just the group.
    if (g.Option->Detail == 0 || (g.Option->Detail & reads) != 0) continue;
    e = std::string(g.Option->Name) + ": not read by " + row.Enumerator + ", which reads " +
        OptionsReadBy(row) + " (see kovra-dsc-cli calls)";
    return false;
  }
  return true;
}

bool ReadToneFrequency(const std::string_view* text, Request& r, std::string& e) {
  if (text == nullptr) {
    e = "HZ is missing: the tone's frequency";
    return false;
  }
  // Half the sample rate is the highest frequency that samples can represent; a tone above it
  // would come out as a lower one.
  constexpr double nyquistHz = SampleRateHz / 2.0;
  if (ParseDouble(*text, r.ToneHz) && r.ToneHz > 0.0 && r.ToneHz <= nyquistHz) return true;
  e = "HZ: must be a frequency above 0 and at most " + std::to_string(static_cast<int>(nyquistHz));
  return false;
}

// No FILE: standard input.
bool ReadInputPath(const std::string_view* text, Request& r, std::string& e) {
  // InputPath keeps its initial value. An empty argument, in contrast, is refused below instead of
  // being taken for standard input.
  if (text == nullptr) return true;
  if (text->empty()) {
    e = "FILE: needs a path, or - for standard input";
    return false;
  }
  r.InputPath = std::string(*text);
  return true;
}

bool CheckInputChannel(std::span<const GivenOption>, const Request& r, std::string& e) {
  // Raw input, known by a given --rate or by the path "-", has a single channel, so only index 0
  // fits. The test compares two options and the path, so it has to run once all of them are read,
  // in whatever order they were typed.
  if (r.ChannelIndex == 0 || !(r.HasRate || r.InputPath == "-")) return true;
  e = "--channel-index: raw s16le input has one channel, 0";
  return false;
}


// station and call: the station's configuration, where it listens and sends, and its log.

constexpr Keyword RoleWords[] = {{"ship", 0}, {"coast", 1}};
// Two of the four record formats, with the same values as in RecordFormats, since both kinds of
// row write the field Records.
constexpr Keyword StationFormats[] = {{"text", static_cast<std::int32_t>(RecordFormat::Text)},
                                      {"json", static_cast<std::int32_t>(RecordFormat::Json)}};
// The values are flags that SetAutoAck joins with OR, so each must be a bit of its own.
constexpr Keyword AutoAckWords[] = {{"poll", static_cast<std::int32_t>(AutoAckPolling)},
                                    {"position", static_cast<std::int32_t>(AutoAckPositionRequest)},
                                    {"test", static_cast<std::int32_t>(AutoAckTest)},
                                    {"channel", static_cast<std::int32_t>(AutoAckUnusableChannel)},
                                    {"distress", static_cast<std::int32_t>(AutoAckDistress)}};

bool SetRole(std::string_view v, Request& r, std::string& e) {
  std::int32_t coast = 0;
  if (!SetKeyword(RoleWords, v, coast, "--role", e)) return false;
  r.Coast = coast != 0;
  return true;
}

// The station's own position: both halves or neither; "none" for no position.
bool SetStationLat(std::string_view v, Request& r, std::string& e) {
  if (!SetLat(v, r, e)) return false;
  // Bit 1 stands for the latitude and bit 2 for the longitude: 3 is a whole position, 1 or 2 a
  // half without its partner. "none" clears the bits set so far, those of the other half included.
  r.PositionHalves = v == NoPositionWord ? 0 : r.PositionHalves | 1;
  return true;
}
bool SetStationLon(std::string_view v, Request& r, std::string& e) {
  if (!SetLon(v, r, e)) return false;
  r.PositionHalves = v == NoPositionWord ? 0 : r.PositionHalves | 2;
  return true;
}

// Comma-separated words; "none" for the empty set.
bool SetAutoAck(std::string_view v, Request& r, std::string& e) {
  // Starting from the empty set makes a repeated option replace the earlier list instead of adding
  // to it.
  r.AutoAck = 0;
  if (v == "none") return true;
  for (;;) {
    const std::size_t comma = v.find(',');
    std::int32_t flag = 0;
    // An empty word matches nothing, so "poll,,test" and a comma at the end are refused.
    // "poll,test" joins two flags.
    if (!SetKeyword(AutoAckWords, v.substr(0, comma), flag, "--auto-ack", e)) {
      // Continues the message of SetKeyword, which knows the words but not that they may form a
      // list.
      e += ", separated by commas, or none";
      return false;
    }
    r.AutoAck |= static_cast<std::uint32_t>(flag);
    if (comma == std::string_view::npos) return true;
    v.remove_prefix(comma + 1);
  }
}

// Channel numbers as --channel takes them, separated by commas; the station checks that
// each is a VHF channel.
bool SetChannels(std::string_view v, Request& r, std::string& e) {
  // A repeated option replaces the earlier list.
  r.Channels.clear();
  for (;;) {
    const std::size_t comma = v.find(',');
    const std::string_view one = v.substr(0, comma);
    // At most four characters, so "00016" is refused although its value would fit. "6" and "06"
    // both become 6.
    const long channel = one.size() <= 4 ? WholeNumber(one, 9999) : -1;
    // The size is tested before the number is added, so the list can be full but never exceed the
    // maximum. An empty part gives -1 and is refused.
    if (channel < 0 || r.Channels.size() == MaxWorkingChannels) {
      e = "--channels: must be up to " + std::to_string(MaxWorkingChannels) +
          " channel numbers (16, 06, 1078) separated by commas";
      return false;
    }
    r.Channels.push_back(static_cast<std::int32_t>(channel));
    if (comma == std::string_view::npos) return true;
    v.remove_prefix(comma + 1);
  }
}

// Group identities as a group call addresses them (0, a digit 1 to 9, seven digits),
// separated by commas; "none" for no group.
bool SetGroups(std::string_view v, Request& r, std::string& e) {
  r.Groups.clear();
  if (v == "none") return true;
  for (;;) {
    const std::size_t comma = v.find(',');
    const std::string_view one = v.substr(0, comma);
    // The length is tested first, which makes the two characters that follow safe to read.
    // "021000000" passes; "002100000" has a second 0, as a coast station's identity does, and is
    // refused. The leading 0 is part of an identity, so the text is not turned into a number.
    if (one.size() != 9 || !AllDigits(one) || one[0] != '0' || one[1] == '0' ||
        r.Groups.size() == MaxStationGroups) {
      e = "--groups: must be up to " + std::to_string(MaxStationGroups) +
          " group identities (nine digits, 0 and then 1 to 9) separated by commas, or none";
      return false;
    }
    r.Groups.emplace_back(one);
    if (comma == std::string_view::npos) return true;
    v.remove_prefix(comma + 1);
  }
}

// A timer the station can run: more than its warning before the end; "off" for none.
constexpr long MinTerminationS = TerminationWarningMs / 1000 + 1;
constexpr long MaxTerminationS = 24 * 3600;

bool SetTermination(std::string_view v, Request& r, std::string& e) {
  if (v == "off") {
    // 0 stands for no timer. Typing 0 is refused, since it lies below the minimum; "off" is the
    // way to get it.
    r.TerminationS = 0;
    return true;
  }
  const long seconds = WholeNumber(v, MaxTerminationS);
  // The minimum is one second more than the warning: with the 10 s that the help names, 11 passes
  // and 10 does not. Text that is no number gives -1 and fails here too.
  if (seconds < MinTerminationS) {
    e = "--termination: must be a whole number of seconds " + std::to_string(MinTerminationS) +
        " to " + std::to_string(MaxTerminationS) + ", or off";
    return false;
  }
  r.TerminationS = static_cast<int>(seconds);
  return true;
}
std::string ShowTermination(const Request& r) {
  return r.TerminationS == 0 ? "off" : std::to_string(r.TerminationS);
}

bool SetStationInput(std::string_view v, Request& r, std::string& e) {
  if (v.empty()) {
    e = "--input: needs an input's name (kovra-dsc-cli devices lists them)";
    return false;
  }
  // The input shares the field Device with the --device options of play and listen; the output has
  // OutputDevice, so a station can name both.
  r.Device = std::string(v);
  return true;
}

bool SetStationOutput(std::string_view v, Request& r, std::string& e) {
  if (v.empty()) {
    e = "--output: needs an output's name (kovra-dsc-cli devices lists them)";
    return false;
  }
  r.OutputDevice = std::string(v);
  return true;
}

bool SetLog(std::string_view v, Request& r, std::string& e) {
  if (v.empty()) {
    e = "--log: needs a path";
    return false;
  }
  r.LogPath = std::string(v);
  return true;
}

bool SetStationSeed(std::string_view v, Request& r, std::string& e) {
  // A scratch request lets SetSeed do the reading and the range test while the seed of the noise
  // in `r` stays untouched.
  Request parsed;
  if (!SetSeed(v, parsed, e)) return false;
  r.StationSeed = parsed.Impair.Seed;
  return true;
}

bool SetStationFormat(std::string_view v, Request& r, std::string& e) {
  std::int32_t format = 0;
  if (!SetKeyword(StationFormats, v, format, "--format", e)) return false;
  // Writes the same field as the --format of decode and listen.
  r.Records = static_cast<RecordFormat>(format);
  return true;
}

// The help of --await gives this number as text, so the two must change together.
constexpr int DefaultAwaitS = 30;
constexpr long MaxAwaitS = 24 * 3600;

// No value: DefaultAwaitS.
bool SetAwait(std::string_view v, Request& r, std::string& e) {
  // An empty value is how a bare --await arrives here. "0" is a readable number but lies below the
  // minimum of 1 and is refused.
  const long seconds = v.empty() ? DefaultAwaitS : WholeNumber(v, MaxAwaitS);
  if (seconds < 1) {
    e = "--await: must be a whole number of seconds 1 to " + std::to_string(MaxAwaitS);
    return false;
  }
  r.AwaitS = static_cast<int>(seconds);
  return true;
}

// For options without a default to show: the empty text makes the help leave out its brackets.
std::string ShowNothing(const Request&) { return ""; }

// A set with a bit for each subcommand that takes the details of a call. The station's own rows
// for --self-id, --lat and --lon leave these subcommands out, so a name and a subcommand lead to
// one row.
constexpr std::uint16_t CallCommands = Bit(CliCommand::Symbols) | Bit(CliCommand::Sequence) |
                                      Bit(CliCommand::Bits) | Bit(CliCommand::Nmea) |
                                      Bit(CliCommand::Render) | Bit(CliCommand::Play) |
                                      Bit(CliCommand::Call);
constexpr std::uint16_t SampleCommands =
    Bit(CliCommand::Render) | Bit(CliCommand::Tone) | Bit(CliCommand::Dotting);
constexpr std::uint8_t CallSignal = Bit(CliSignal::Call);
// --to fills three fields and so carries the bits of all three; a call that reads one of them
// accepts the option.
constexpr std::uint32_t AnyAddressee = ReadsCalledId | ReadsGroupId | ReadsCoastId;
// The fields an option writes, for options that write several. NamedRefusal searches these sets to
// find the option behind a refused field, so a set must list all of them, both flags of a
// hemisphere pair included.
constexpr std::uint64_t AddresseeFields = DetailsFieldSet(F::CalledId, F::GroupId, F::CoastId);
constexpr std::uint64_t LatitudeFields =
    DetailsFieldSet(F::LatDeg, F::LatMin, F::LatNorth, F::LatSouth);
constexpr std::uint64_t LongitudeFields =
    DetailsFieldSet(F::LonDeg, F::LonMin, F::LonWest, F::LonEast);
constexpr std::uint64_t AreaFields =
    DetailsFieldSet(F::AreaLat, F::AreaNorth, F::AreaSouth, F::AreaLon, F::AreaWest, F::AreaEast,
                    F::AreaHeight, F::AreaWidth);
constexpr std::uint64_t DurationFields =
    DetailsFieldSet(F::DurationHours, F::DurationMinutes, F::DurationSeconds);
constexpr std::uint16_t DecodeCommands = Bit(CliCommand::Decode) | Bit(CliCommand::Listen);
constexpr std::uint8_t ReceivedSignals = Bit(CliSignal::Recording) | Bit(CliSignal::Live);
constexpr std::uint16_t StationCommands = Bit(CliCommand::Station) | Bit(CliCommand::Call);
constexpr std::uint8_t StationSignals = Bit(CliSignal::Live) | Bit(CliSignal::Call);
constexpr std::uint16_t StationOnly = Bit(CliCommand::Station);
// Every command that prints received calls can send their NMEA sentences too.
constexpr std::uint16_t NmeaCommands = DecodeCommands | StationOnly;
constexpr std::uint8_t Live = Bit(CliSignal::Live);

// The help of the rows that name the sample rate and the tones.
constexpr auto OutputHelp =
    HelpText("WAV file (PCM, signed 16-bit, mono, ") +
    DecimalHelpText<ProgramSampleFormat.RateHz>() +
    HelpText(" Hz); raw s16le for a path ending in .raw or .s16, and for - (standard output)");
// The two frequencies are taken from the modem at compile time, while the range is plain text that
// has to match MaxToneBalanceDb. The option row keeps a pointer to these characters, so the object
// must have static storage.
constexpr auto ToneBalanceHelp =
    HelpText("level at ") + HertzHelpText<VhfModem.ZeroToneHz()>() +
    HelpText(" Hz over the level at ") + HertzHelpText<VhfModem.OneToneHz()>() +
    HelpText(" Hz, -8 to 8");

}  // namespace

// In order: the signal, the word that chooses it after play, the positional argument as usage
// shows it, its reader, and the check to run once everything is read. Null means that there is no
// such word, reader or check. The order of the rows must be that of the enumerators.
constexpr CliSignalInfo CliSignals[CliSignalCount] = {
    {CliSignal::Call, nullptr, "CALL", ReadCall, CheckDetailsRead},
    {CliSignal::Tone, "tone", "HZ", ReadToneFrequency, nullptr},
    {CliSignal::Dotting, "dotting", "", nullptr, nullptr},
    {CliSignal::Recording, nullptr, "[FILE|-]", ReadInputPath, CheckInputChannel},
    {CliSignal::Live, nullptr, "", nullptr, nullptr},
};

// In order: name, value as the help shows it (null for a switch), help, default, subcommands,
// signals, detail bits, fields written, whether it is required, setter. Rows may share a name, as
// the three --format rows do, as long as no subcommand is in two of them: the search by name and
// subcommand returns the first match. Rows that set no detail of a call have 0 for both details
// and fields.
constexpr CliOption CliOptions[CliOptionCount] = {
    {"--self-id", "TEXT", "own identity, nine digits",
     [](const Request& r) { return std::string(r.Details.SelfId); }, CallCommands, CallSignal,
     ReadsSelfId, DetailsFieldSet(F::SelfId), false, SetSelfId},
    {"--distress-id", "TEXT", "identity of the ship in distress",
     [](const Request& r) { return std::string(r.Details.DistressId); }, CallCommands, CallSignal,
     ReadsDistressId, DetailsFieldSet(F::DistressId), false, SetDistressId},
    {"--mmsi", "TEXT", "called station or group of a distress relay",
     [](const Request& r) { return std::string(r.Details.Mmsi); }, CallCommands, CallSignal,
     ReadsMmsi, DetailsFieldSet(F::Mmsi), false, SetMmsi},
    {"--to", "MMSI", "the called station, requester, group or coast station", ShowTo, CallCommands,
     CallSignal, AnyAddressee, AddresseeFields, false, SetTo},
    {"--nature", "N", "nature of distress: index 0 to 11 or the exact caption",
     [](const Request& r) { return std::to_string(r.Details.NatureIndex); }, CallCommands,
     CallSignal, ReadsNature, DetailsFieldSet(F::Nature), false, SetNature},
    {"--lat", "DEG:MIN:H",
     "latitude, H N or S; --lat none sends no position information (--lon then left out "
     "or none)",
     ShowLat, CallCommands, CallSignal, ReadsPosition, LatitudeFields, false,
     SetLat},
    {"--lon", "DEG:MIN:H", "longitude, H E or W; --lon none sends no position information too",
     ShowLon, CallCommands, CallSignal, ReadsPosition, LongitudeFields, false,
     SetLon},
    {"--area", "LAT:H:LON:H:HEIGHT:WIDTH", "geographic area: NW corner and extent", ShowArea,
     CallCommands, CallSignal, ReadsArea, AreaFields, false, SetArea},
    {"--mode", "tp|duplex|data", "first telecommand: telephony, duplex telephony or data",
     [](const Request& r) { return ShowKeyword(Modes, r.Details.Mode); }, CallCommands, CallSignal,
     ReadsMode, DetailsFieldSet(F::Mode), false, SetMode},
    {"--category", "safety|urgency", "category of an urgency or safety answer",
     [](const Request& r) { return ShowKeyword(Categories, r.Details.Category); }, CallCommands,
     CallSignal, ReadsCategory, DetailsFieldSet(F::Category), false, SetCategory},
    {"--reason", "N", "reason for unable to comply, 100 to 109",
     [](const Request& r) { return std::to_string(r.Details.Reason); }, CallCommands, CallSignal,
     ReadsReason, DetailsFieldSet(F::Reason), false, SetReason},
    {"--channel", "CH",
     "working channel: 16, 06, 6, or four digits such as 1078; none: no information",
     [](const Request& r) { return std::string(r.Details.Channel); }, CallCommands, CallSignal,
     ReadsChannel, DetailsFieldSet(F::Channel), false, SetChannel},
    {"--tx-channel", "CH", "second channel element, as --channel; none: no information",
     [](const Request& r) { return std::string(r.Details.TxChannel); }, CallCommands, CallSignal,
     ReadsTxChannel, DetailsFieldSet(F::TxChannel), false, SetTxChannel},
    {"--duration", "HH:MM:SS", "duration in an end-of-call acknowledgement", ShowDuration,
     CallCommands, CallSignal, ReadsDuration, DurationFields, false,
     SetDuration},
    {"--number", "DIGITS", "telephone number of an automatic VHF call, 1 to 16 digits",
     [](const Request& r) { return std::string(r.Details.Number); }, CallCommands, CallSignal,
     ReadsNumber, DetailsFieldSet(F::Number), false, SetNumber},
    {"--utc", "HH:MM",
     "UTC time of the call, of the position in a position reply; none: the system clock",
     ShowNothing, CallCommands & ~Bit(CliCommand::Call), CallSignal, ReadsUtcTime, 0, false,
     SetUtc},
    {"--refuse", nullptr, "a position reply that declines to give the position", ShowNothing,
     CallCommands, CallSignal, ReadsRefuse, 0, false, SetRefuse},
    {"--seconds", "S",
     "duration of the tone in seconds, at most 60 in a file and 4 played (what the sample "
     "buffer holds)",
     [](const Request& r) { return ShowDouble(r.Seconds); },
     Bit(CliCommand::Tone) | Bit(CliCommand::Play), Bit(CliSignal::Tone), 0, 0, false, SetSeconds},
    {"--amplitude", "A", "peak as a fraction of full scale, -1 to 1",
     [](const Request& r) { return ShowDouble(r.Amplitude); }, SampleCommands, SampleSignals, 0,
     0, false, SetAmplitude},
    {"--level", "L", "output level 0 to 65535, set before playing; none: left as it is",
     ShowNothing, Bit(CliCommand::Play) | StationCommands, SampleSignals | Bit(CliSignal::Live), 0,
     0, false, SetLevel},
    {"--device", "NAME",
     "the output to play on, by its name in kovra-dsc-cli devices; none: the sound "
     "server's routing",
     ShowNothing, Bit(CliCommand::Play), SampleSignals, 0, 0, false, SetDevice},
    {"--format", "wav|raw", "overrides what the path implies", ShowNothing, SampleCommands,
     SampleSignals, 0, 0, false, SetFormat},
    {"-o", "PATH", OutputHelp.Chars, ShowNothing, SampleCommands, SampleSignals, 0, 0, true,
     SetOutput},
    {"--snr", "DB",
     "white Gaussian noise, the call's SNR measured in a 3 kHz bandwidth; none: no noise",
     ShowNothing, Bit(CliCommand::Render), CallSignal, 0, 0, false, SetSnr},
    {"--seed", "N", "of the noise: the same seed gives the same noise",
     [](const Request& r) { return std::to_string(r.Impair.Seed); }, Bit(CliCommand::Render),
     CallSignal, 0, 0, false, SetSeed},
    {"--freq-offset", "HZ", "added to both tones' frequencies, -1000 to 1000",
     [](const Request& r) { return ShowDouble(r.Impair.FrequencyOffsetHz); },
     Bit(CliCommand::Render), CallSignal, 0, 0, false, SetFrequencyOffset},
    {"--rate-error", "PPM",
     "the transmitter's clock off by parts per million, bit rate and tones alike; positive: "
     "fast",
     [](const Request& r) { return ShowDouble(r.Impair.RateErrorPpm); }, Bit(CliCommand::Render),
     CallSignal, 0, 0, false, SetRateError},
    {"--tone-balance", "DB", ToneBalanceHelp.Chars,
     [](const Request& r) { return ShowDouble(r.Impair.ToneBalanceDb); },
     Bit(CliCommand::Render), CallSignal, 0, 0, false, SetToneBalance},
    {"--emphasis", "none|pre|de",
     "the call through an FM radio's 750 us emphasis, before the noise: pre rises, de falls "
     "6 dB an octave; both 0 dB at 1700 Hz",
     [](const Request& r) {
       return ShowKeyword(Emphases, static_cast<std::int32_t>(r.Impair.CallEmphasis));
     },
     Bit(CliCommand::Render), CallSignal, 0, 0, false, SetEmphasis},
    {"--band-pass", nullptr,
     "call and noise through an FM radio's 300-3000 Hz audio filter (fourth-order "
     "Butterworth)",
     ShowNothing, Bit(CliCommand::Render), CallSignal, 0, 0, false, SetBandPass},
    {"--lead", "S", "seconds of noise before the call (of silence without --snr)",
     [](const Request& r) { return ShowDouble(r.Impair.LeadS); }, Bit(CliCommand::Render),
     CallSignal, 0, 0, false, SetLead},
    {"--tail", "S", "seconds of noise after the call (of silence without --snr)",
     [](const Request& r) { return ShowDouble(r.Impair.TailS); }, Bit(CliCommand::Render),
     CallSignal, 0, 0, false, SetTail},
    {"--rate", "HZ",
     "samples per second of raw s16le input: standard input, or FILE read as raw (a sound "
     "file, whose header gives its rate, is refused)",
     [](const Request& r) { return std::to_string(r.RateHz); }, Bit(CliCommand::Decode),
     Bit(CliSignal::Recording), 0, 0, false, SetRate},
    {"--channel-index", "N", "the channel of a file with several to decode, 0 for the first",
     [](const Request& r) { return std::to_string(r.ChannelIndex); }, Bit(CliCommand::Decode),
     Bit(CliSignal::Recording), 0, 0, false, SetChannelIndex},
    {"--format", "text|symbols|json|nmea",
     "each call as a line to read, its symbols, a JSON object, or NMEA sentences",
     [](const Request& r) {
       return ShowKeyword(RecordFormats, static_cast<std::int32_t>(r.Records));
     },
     DecodeCommands, ReceivedSignals, 0, 0, false, SetRecordFormat},
    {"--damaged", nullptr,
     "also frames received with errors or fitting no call type, each marked as no call; none "
     "in nmea",
     ShowNothing, DecodeCommands, ReceivedSignals, 0, 0, false, SetDamaged},
    {"--device", "SOURCE",
     "the input to listen to, by its name in kovra-dsc-cli devices; none: the sound "
     "server's default input",
     ShowNothing, Bit(CliCommand::Listen), Bit(CliSignal::Live), 0, 0, false, SetSource},
    {"--nmea-udp", "HOST:PORT",
     "also sends each call's NMEA sentence, a UDP datagram each, to HOST (a name, an IPv4 "
     "address or [an IPv6 address]) at PORT",
     ShowNothing, NmeaCommands, ReceivedSignals, 0, 0, false, SetNmeaUdp},
    {"--nmea-tcp", "PORT",
     "also serves each call's NMEA sentence to every client of a TCP server on PORT, on all "
     "IPv4 interfaces; decode: to the clients connected as the call is decoded",
     ShowNothing, NmeaCommands, ReceivedSignals, 0, 0, false, SetNmeaTcp},
    {"--self-id", "ID", "the station's identity, nine digits; a coast station's begin 00",
     ShowNothing, StationOnly, Live, 0, 0, true, SetSelfId},
    {"--role", "ship|coast", "a ship or a coast station",
     [](const Request& r) { return std::string(r.Coast ? "coast" : "ship"); }, StationOnly, Live, 0,
     0, false, SetRole},
    {"--lat", "DEG:MIN:H",
     "the station's latitude, H N or S, for position replies and distress alerts (with --lon); "
     "none: no position",
     ShowNothing, StationOnly, Live, 0, 0, false, SetStationLat},
    {"--lon", "DEG:MIN:H", "the station's longitude, H E or W (with --lat)", ShowNothing,
     StationOnly, Live, 0, 0, false, SetStationLon},
    {"--auto-ack", "LIST",
     "calls answered by themselves, separated by commas: poll, position, test, channel (a "
     "channel we lack: unable to comply, 108), distress (coast only); none",
     [](const Request&) { return std::string("none"); }, StationOnly, Live, 0, 0, false,
     SetAutoAck},
    {"--channels", "LIST",
     "the working channels we can use, separated by commas (6,16,1078); none: every VHF channel",
     ShowNothing, StationOnly, Live, 0, 0, false, SetChannels},
    {"--groups", "LIST",
     "the groups we belong to, at most 4 identities separated by commas (021000000); a group "
     "call to one is for us; none",
     ShowNothing, StationOnly, Live, 0, 0, false, SetGroups},
    {"--termination", "SECONDS|off",
     "a procedure ends this long after its last call or choice, with a warning 10 s before; "
     "11 to 86400, or off (never)",
     ShowTermination, StationOnly, Live, 0, 0, false, SetTermination},
    {"--input", "SOURCE",
     "the input to listen to, by its name in kovra-dsc-cli devices; none: the sound server's "
     "default input",
     ShowNothing, StationCommands, StationSignals, 0, 0, false, SetStationInput},
    {"--output", "SINK",
     "the output to send on, by its name in kovra-dsc-cli devices; none: the sound server's "
     "routing",
     ShowNothing, StationCommands, StationSignals, 0, 0, false, SetStationOutput},
    {"--log", "FILE",
     "appends every call sent and received, with its times, as a JSON line, each on the disk "
     "before the station goes on: a crash or a power loss loses the last line at most",
     ShowNothing, StationCommands, StationSignals, 0, 0, false, SetLog},
    {"--seed", "N", "of the random part of the wait before sending: the same seed, the same waits",
     [](const Request& r) { return std::to_string(r.StationSeed); }, StationCommands,
     StationSignals, 0, 0, false, SetStationSeed},
    {"--format", "text|json", "each event as a line to read or as a JSON object a line",
     [](const Request& r) {
       // Goes through the station's own words, so a record format other than text or json would
       // show as its number.
       return ShowKeyword(StationFormats, static_cast<std::int32_t>(r.Records));
     },
     StationCommands, StationSignals, 0, 0, false, SetStationFormat},
    {"--await", "[SECONDS]",
     "waits SECONDS (default 30) after the call went out for its acknowledgement; a number "
     "right after --await is SECONDS",
     ShowNothing, Bit(CliCommand::Call), CallSignal, 0, 0, false, SetAwait},
};

namespace {

// Every row is filled in (a missing one would have no name), each field is written by one
// option at most and every field that can be refused by one, and the parser's set of given
// options has a bit for each.
constexpr bool OptionRowsAreSound() {
  // Collects the fields written by the rows seen so far, one bit for each, to find a field that
  // two options claim.
  std::uint64_t written = 0;
  for (const CliOption& option : CliOptions) {
    // An array with fewer rows than its size is filled up with zeros, so a missing row shows as a
    // null name. That is tested before the first character is read.
    if (option.Name == nullptr || option.Name[0] != '-') return false;
    // The details an option sets are those of the fields it writes (the time is none).
    if (option.Fields != 0 && option.Detail != DetailsFieldSetReadBy(option.Fields)) return false;
    if ((written & option.Fields) != 0) return false;  // a refusal names one option
    written |= option.Fields;
  }
  for (const DetailsFieldRow& row : DetailsFields) {
    // A field that can be refused but that no option writes would leave NamedRefusal without a
    // name to put before the message.
    if (row.Check != FieldCheck::None && (written & DetailsFieldBit(row.Field)) == 0) return false;
  }
  return CliOptionCount <= 64;
}
// Evaluated while compiling, so a row that breaks one of these rules stops the build.
static_assert(OptionRowsAreSound());

// The signal rows are looked up by their enumerator.
constexpr bool SignalRowsAreInOrder() {
  for (int i = 0; i < CliSignalCount; ++i) {
    // InfoOf in the help indexes the rows by enumerator; a row out of place would give a signal
    // the usage of another.
    if (static_cast<int>(CliSignals[i].Signal) != i) return false;
  }
  return true;
}
static_assert(SignalRowsAreInOrder());

}  // namespace

// Returns the first row of that name, whichever subcommand it belongs to. Where names repeat, the
// overload with a subcommand finds the right one.
const CliOption* FindOption(std::string_view name) {
  for (const CliOption& option : CliOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

const CliOption* FindOption(std::string_view name, CliCommand command) {
  for (const CliOption& option : CliOptions) {
    // "--format" with decode skips the row for sample files and gives the one for received calls.
    if (name == option.Name && (option.Commands & Bit(command)) != 0) return &option;
  }
  // The option exists but not for this subcommand. Returning its row anyway lets a caller tell
  // this case from an unknown name, which gives null; the caller therefore has to check with
  // OptionApplies before using the row.
  return FindOption(name);
}

bool ImpairsSamples(const Impairments& im) {
  // An SNR that is not finite stands for no noise. The seed is not asked about, because without
  // noise it changes nothing. A lead or a tail alone counts, since it adds samples.
  return std::isfinite(im.SnrDb) || im.FrequencyOffsetHz != 0.0 || im.RateErrorPpm != 0.0 ||
         im.ToneBalanceDb != 0.0 || im.LeadS > 0.0 || im.TailS > 0.0 || im.DcOffset != 0.0 ||
         im.CallEmphasis != Emphasis::None || im.BandPass;
}

SampleFormat FormatOfPath(std::string_view path) {
  const auto endsWith = [path](std::string_view suffix) {
    // The size is compared first, so the subtraction cannot wrap for a path shorter than the
    // suffix. "CALL.RAW" counts as raw; a file named just "raw" has no dot and gives WAV, as does
    // any other ending.
    return path.size() >= suffix.size() &&
           EqualsIgnoringCase(path.substr(path.size() - suffix.size()), suffix);
  };
  return path == "-" || endsWith(".raw") || endsWith(".s16") ? SampleFormat::Raw
                                                             : SampleFormat::Wav;
}

bool OptionApplies(const CliOption& option, CliCommand command, CliSignal signal) {
  // Both sets must match: play takes --seconds by its subcommand, but only for the tone by its
  // signal.
  return (option.Commands & Bit(command)) != 0 && (option.Signals & Bit(signal)) != 0;
}

CallType ParseCallName(std::string_view text) {
  const long value = WholeNumber(text, CallTypeCount);
  // A number within the limit is settled here and never tried as a name. It still needs a row in
  // the catalogue, so a value without one, within the limit or not, does not become a call type.
  if (value >= 0) {
    return FindCall(static_cast<CallType>(value)) != nullptr ? static_cast<CallType>(value)
                                                             : CallType::None;
  }
  for (const CallCatalogueRow& row : CallCatalogue) {
    // Capitals do not matter in a call's name, unlike in the keywords of the options.
    if (EqualsIgnoringCase(text, row.Enumerator)) return row.Type;
  }
  return CallType::None;
}

std::string NamedRefusal(const char* refusal, DetailsField field) {
  for (const CliOption& option : CliOptions) {
    // At most one row can match, since OptionRowsAreSound lets no field be written by two. The
    // station's rows have no fields and are passed over.
    if ((option.Fields & DetailsFieldBit(field)) != 0) {
      return std::string(option.Name) + ": " + refusal;
    }
  }
  // No option writes the field, so the message goes out without a name.
  return refusal;
}

bool CompleteNoPosition(std::span<const GivenOption> given, CliRequest& r, std::string& error) {
  const GivenOption* latitude = nullptr;  // the last of each, which sets the field
  const GivenOption* longitude = nullptr;
  for (const GivenOption& g : given) {
    // Compares the setter rather than the name: the station's --lat and --lon have setters of
    // their own and are left alone here.
    if (g.Option->Set == SetLat) latitude = &g;
    if (g.Option->Set == SetLon) longitude = &g;
  }
  // No position information is the whole position: "none" for one half is none for both.
  const auto none = [](const GivenOption* g) { return g != nullptr && g->Value == NoPositionWord; };
  // Nothing is left to do when both halves are "none", as their setters have already written the
  // nines, or when neither is.
  if (none(latitude) == none(longitude)) return true;
  const GivenOption* other = none(latitude) ? longitude : latitude;
  // The other half was given as a real value, which contradicts "none". "--lat none --lon 10:0:W"
  // yields "--lon: --lat none sends no position; leave --lon out or give it none".
  if (other != nullptr) {
    error = std::string(other->Option->Name) + ": " + (none(latitude) ? "--lat" : "--lon") +
            " none sends no position; leave " + other->Option->Name + " out or give it none";
    return false;
  }
  // Without this the half that was not given would keep its default beside the nines of the other.
  // It has to happen after the setters have run, since a later --lat or --lon would overwrite the
  // digits.
  SetLatitudeUnknown(r.Details);
  SetLongitudeUnknown(r.Details);
  return true;
}
