// Argument parsing of kovra-dsc-cli: subcommands, CALL, DETAILS and the signal options.
#include "cli/cli_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool ParseCall(std::string_view text, CallType& call) {
  if (AllDigits(text) && text.size() <= 2) {
    const int v = std::atoi(std::string(text).c_str());
    if (FindCall(static_cast<CallType>(v)) == nullptr) return false;
    call = static_cast<CallType>(v);
    return true;
  }
  for (int v = 1; v <= CallTypeCount; ++v) {
    if (EqualsIgnoringCase(text, FindCall(static_cast<CallType>(v))->Enumerator)) {
      call = static_cast<CallType>(v);
      return true;
    }
  }
  return false;
}

bool ParseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return parts;
    start = colon + 1;
  }
}

// Sets a text field as the dialog's edit would, refusing what its limit would not take.
template <int N>
bool SetField(char (&field)[N], const std::string& text, const char* option, const char* label,
              std::string& error) {
  if (text.size() > static_cast<std::size_t>(N - 1)) {
    error = std::string(option) + ": " + label + " holds at most " + std::to_string(N - 1) +
            (N - 1 == 1 ? " character" : " characters");
    return false;
  }
  CopyField(field, text.c_str());
  return true;
}

// One hemisphere letter of a pair; an empty part leaves the pair as it was.
bool SetHemisphere(const std::string& text, char first, char second, std::int32_t& firstFlag,
                   std::int32_t& secondFlag, const char* option, std::string& error) {
  if (text.empty()) return true;
  const auto is = [&](char c) { return text.size() == 1 && (text[0] == c || text[0] == c + 32); };
  if (is(first)) {
    firstFlag = 1;
    secondFlag = 0;
    return true;
  }
  if (is(second)) {
    firstFlag = 0;
    secondFlag = 1;
    return true;
  }
  error = std::string(option) + ": hemisphere must be " + first + " or " + second + ", not '" +
          text + "'";
  return false;
}

bool SetNature(const std::string& text, MessageDetails& d, std::string& error) {
  int index = -1;
  if (AllDigits(text) && text.size() <= 2) {
    index = std::atoi(text.c_str());
  } else {
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      if (text == NatureOfDistress[i].Caption) index = i;
    }
  }
  if (index < 0 || index >= NatureOfDistressCount) {
    error = "--nature: must be an index 0 to 11 or the exact caption of a nature of distress";
    return false;
  }
  d.NatureIndex = index;
  CopyField(d.NatureText, NatureOfDistress[index].Caption);
  return true;
}

bool SetPosition(const std::string& option, const std::string& text, MessageDetails& d,
                 std::string& error) {
  const std::vector<std::string> p = SplitColons(text);
  const bool lat = option == "--lat";
  if (p.size() != 3) {
    error = option + ": must be DEG:MIN:H";
    return false;
  }
  if (lat) {
    return SetField(d.LatDeg, p[0], "--lat", "latitude degrees", error) &&
           SetField(d.LatMin, p[1], "--lat", "latitude minutes", error) &&
           SetHemisphere(p[2], 'N', 'S', d.LatNorth, d.LatSouth, "--lat", error);
  }
  return SetField(d.LonDeg, p[0], "--lon", "longitude degrees", error) &&
         SetField(d.LonMin, p[1], "--lon", "longitude minutes", error) &&
         SetHemisphere(p[2], 'W', 'E', d.LonWest, d.LonEast, "--lon", error);
}

bool SetArea(const std::string& text, MessageDetails& d, std::string& error) {
  const std::vector<std::string> p = SplitColons(text);
  if (p.size() != 6) {
    error = "--area: must be LAT:H:LON:H:HEIGHT:WIDTH";
    return false;
  }
  return SetField(d.AreaLat, p[0], "--area", "NW Corner Lat", error) &&
         SetHemisphere(p[1], 'N', 'S', d.AreaNorth, d.AreaSouth, "--area", error) &&
         SetField(d.AreaLon, p[2], "--area", "NW Corner Lon", error) &&
         SetHemisphere(p[3], 'W', 'E', d.AreaWest, d.AreaEast, "--area", error) &&
         SetField(d.AreaHeight, p[4], "--area", "Height (Delta Phi)", error) &&
         SetField(d.AreaWidth, p[5], "--area", "Width (Delta Phi)", error);
}

bool SetUtc(const std::string& text, CliRequest& r, std::string& error) {
  const std::vector<std::string> p = SplitColons(text);
  if (p.size() == 2 && AllDigits(p[0]) && AllDigits(p[1]) && p[0].size() <= 2 &&
      p[1].size() <= 2) {
    const int h = std::atoi(p[0].c_str());
    const int m = std::atoi(p[1].c_str());
    if (h <= 23 && m <= 59) {
      r.HasUtc = true;
      r.UtcHour = h;
      r.UtcMinute = m;
      return true;
    }
  }
  error = "--utc: must be HH:MM, hour 00 to 23 and minute 00 to 59";
  return false;
}

// render, tone and dotting write samples and take an amplitude; play uses the program's.
bool WritesSamples(const CliRequest& r) {
  return r.Command == CliCommand::Render || r.Command == CliCommand::Tone ||
         r.Command == CliCommand::Dotting;
}

bool SetOption(const std::string& option, const std::string& value, CliRequest& r,
               std::string& error) {
  MessageDetails& d = r.Details;
  const bool details = r.Signal == CliSignal::Call;
  if (details && option == "--self-id") return SetField(d.SelfId, value, "--self-id", "Self ID", error);
  if (details && option == "--distress-id") {
    return SetField(d.DistressId, value, "--distress-id", "Distress ID", error);
  }
  if (details && option == "--mmsi") return SetField(d.Mmsi, value, "--mmsi", "MMSI", error);
  if (details && option == "--nature") return SetNature(value, d, error);
  if (details && (option == "--lat" || option == "--lon")) return SetPosition(option, value, d, error);
  if (details && option == "--area") return SetArea(value, d, error);
  if (details && option == "--utc") return SetUtc(value, r, error);
  if (WritesSamples(r) && option == "--amplitude") {
    if (ParseDouble(value, r.Amplitude)) return true;
    error = "--amplitude: must be a number (a fraction of full scale)";
    return false;
  }
  if (r.Signal == CliSignal::Tone && (r.Command == CliCommand::Tone || r.Command == CliCommand::Play) &&
      option == "--seconds") {
    if (ParseDouble(value, r.Seconds) && r.Seconds > 0.0) return true;
    error = "--seconds: must be a number of seconds above 0";
    return false;
  }
  if (r.Command == CliCommand::Play && option == "--level") {
    if (AllDigits(value) && value.size() <= 5 && std::atol(value.c_str()) <= 65535) {
      r.Level = static_cast<int>(std::atol(value.c_str()));
      return true;
    }
    error = "--level: must be a whole number 0 to 65535";
    return false;
  }
  if (WritesSamples(r) && option == "-o") {
    r.OutputPath = value;
    r.HasOutput = true;
    if (!value.empty()) return true;
    error = "-o: needs a path, or - for standard output";
    return false;
  }
  if (WritesSamples(r) && option == "--format") {
    if (value == "wav") {
      r.Format = SampleFormat::Wav;
    } else if (value == "raw") {
      r.Format = SampleFormat::Raw;
    } else {
      error = "--format: must be wav or raw";
      return false;
    }
    return true;
  }
  error = option + ": not an option of this subcommand (see --help)";
  return false;
}

bool ParseToneHz(const std::string& text, CliRequest& r, std::string& error) {
  if (ParseDouble(text, r.ToneHz) && r.ToneHz > 0.0 && r.ToneHz <= 24000.0) return true;
  error = "HZ: must be a frequency above 0 and at most 24000";
  return false;
}

}  // namespace

bool ParseCliRequest(int argc, const char* const* argv, CliRequest& r, std::string& error) {
  r = CliRequest{};
  ResetMessageDetails(r.Details);
  if (argc < 1) {
    error = "a subcommand is missing (see --help)";
    return false;
  }
  const std::string sub = argv[0];
  struct Name {
    const char* Text;
    CliCommand Command;
  };
  static const Name names[] = {{"symbols", CliCommand::Symbols}, {"sequence", CliCommand::Sequence},
                               {"bits", CliCommand::Bits},       {"render", CliCommand::Render},
                               {"tone", CliCommand::Tone},       {"dotting", CliCommand::Dotting},
                               {"play", CliCommand::Play}};
  bool known = false;
  for (const Name& n : names) {
    if (sub == n.Text) {
      r.Command = n.Command;
      known = true;
    }
  }
  if (!known) {
    error = "'" + sub + "' is no subcommand (see --help)";
    return false;
  }
  if (r.Command == CliCommand::Tone) r.Signal = CliSignal::Tone;
  if (r.Command == CliCommand::Dotting) r.Signal = CliSignal::Dotting;

  // Every option takes a value, so one pass tells options from positional arguments;
  // the options are applied once the positionals have said what is played.
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      r.Help = true;
      return true;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    const std::size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      options.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    } else if (i + 1 < argc) {
      options.emplace_back(arg, argv[i + 1]);
      ++i;
    } else {
      error = arg + ": needs a value";
      return false;
    }
  }
  if (r.Command == CliCommand::Play && !positional.empty()) {
    if (positional[0] == "tone") r.Signal = CliSignal::Tone;
    if (positional[0] == "dotting") r.Signal = CliSignal::Dotting;
  }
  for (const auto& [option, value] : options) {
    if (!SetOption(option, value, r, error)) return false;
  }

  std::size_t expected = 0;
  if (r.Signal == CliSignal::Call) {
    if (positional.empty()) {
      error = "CALL is missing: a call type 1 to 13 or its name (see --help)";
      return false;
    }
    if (!ParseCall(positional[0], r.Call)) {
      error = "CALL: '" + positional[0] + "' is no call type 1 to 13 nor the name of one";
      return false;
    }
    expected = 1;
  } else if (r.Signal == CliSignal::Tone) {
    const std::size_t at = r.Command == CliCommand::Play ? 1 : 0;
    if (positional.size() <= at) {
      error = "HZ is missing: the tone's frequency";
      return false;
    }
    if (!ParseToneHz(positional[at], r, error)) return false;
    expected = at + 1;
  } else {
    expected = r.Command == CliCommand::Play ? 1 : 0;
  }
  if (positional.size() > expected) {
    error = "'" + positional[expected] + "': unexpected argument (see --help)";
    return false;
  }
  if (WritesSamples(r) && !r.HasOutput) {
    error = "-o PATH is missing (- writes raw samples to standard output)";
    return false;
  }
  return true;
}

namespace {

constexpr const char* DetailsHelp =
    "DETAILS (defaults in brackets; text as typed into the dialog, same limits):\n"
    "  --self-id TEXT        own identity, nine digits [123456789]\n"
    "  --distress-id TEXT    identity of the ship in distress [987654321]\n"
    "  --mmsi TEXT           called station or group [135792468]\n"
    "  --nature N            index 0 to 11 or the exact caption [7, Undesignated distress]\n"
    "  --lat DEG:MIN:H       distress latitude, H N or S [34:00:S]\n"
    "  --lon DEG:MIN:H       distress longitude, H E or W [018:00:E]\n"
    "  --area LAT:H:LON:H:HEIGHT:WIDTH\n"
    "                        geographic area, NW corner and extent [22:S:016:E:12:16]\n"
    "  --utc HH:MM           UTC time of the call [the system clock]\n"
    "A part may be empty: --lat 5::N leaves the minutes empty (coded as 00).\n"
    "CALL: 1 to 13 or its name, case-insensitive: AlertDistressRt AckDistressRt\n"
    "  AckDistressEpirb AckSelfCancel RelayIndividualRt RelayMobIndividual RelayMobGroup\n"
    "  RelayGeographicArea RelayAllShips RelayAckIndividualRt RelayAckMobGroup\n"
    "  RelayAckMobIndividual RelayAckAllShips\n";

constexpr const char* OutputHelp =
    "  -o PATH               WAV file (PCM s16, mono, 48000 Hz); - writes raw s16le to stdout\n"
    "  --format wav|raw      overrides what the path implies\n";

}  // namespace

const char* CliHelpText(const std::string& sub) {
  static std::string text;
  if (sub == "symbols" || sub == "sequence" || sub == "bits") {
    const char* what = sub == "symbols"    ? "the composed call's symbols in decimal"
                       : sub == "sequence" ? "the transmit sequence (phasing, DX/RX) in decimal"
                                           : "the call's bit stream as 0 and 1";
    text = "usage: kovra-dsc-cli " + sub + " CALL [DETAILS]\nPrints one line: " + what +
           ".\n\n" + DetailsHelp;
  } else if (sub == "render") {
    text = std::string("usage: kovra-dsc-cli render CALL [DETAILS] [--amplitude A] -o PATH\n"
                       "Writes the samples that CALL hands to the sound card for this call.\n"
                       "  --amplitude A         fraction of full scale [0.7]\n") +
           OutputHelp + "\n" + DetailsHelp;
  } else if (sub == "tone") {
    text = std::string("usage: kovra-dsc-cli tone HZ [--seconds S] [--amplitude A] -o PATH\n"
                       "Writes the samples of the tone test signal (at most 4.0 s fit).\n"
                       "  --seconds S           duration [4.0]\n"
                       "  --amplitude A         fraction of full scale [0.7]\n") +
           OutputHelp;
  } else if (sub == "dotting") {
    text = std::string("usage: kovra-dsc-cli dotting [--amplitude A] -o PATH\n"
                       "Writes the samples of the 1024-bit dot-pattern test signal.\n"
                       "  --amplitude A         fraction of full scale [0.7]\n") +
           OutputHelp;
  } else if (sub == "play") {
    text = std::string("usage: kovra-dsc-cli play CALL [DETAILS] [--level L]\n"
                       "       kovra-dsc-cli play tone HZ [--seconds S] [--level L]\n"
                       "       kovra-dsc-cli play dotting [--level L]\n"
                       "Plays on the default sound output and waits until the buffer has "
                       "finished.\n"
                       "  --level L             output level 0 to 65535, set before playing\n\n") +
           DetailsHelp;
  } else {
    text =
        "usage: kovra-dsc-cli SUBCOMMAND [ARGUMENTS]\n"
        "Maritime VHF DSC calls and test signals, as the desktop program makes them.\n\n"
        "  symbols CALL [DETAILS]      the composed call's symbols\n"
        "  sequence CALL [DETAILS]     the transmit sequence\n"
        "  bits CALL [DETAILS]         the bit stream\n"
        "  render CALL [DETAILS] [--amplitude A] -o PATH\n"
        "  tone HZ [--seconds S] [--amplitude A] -o PATH\n"
        "  dotting [--amplitude A] -o PATH\n"
        "  play CALL [DETAILS] | play tone HZ [--seconds S] | play dotting   [--level L]\n\n"
        "kovra-dsc-cli SUBCOMMAND --help tells more; --version prints the version.\n"
        "Exit status: 0 done, 2 usage error or refused field, 1 anything else that failed.\n";
  }
  return text.c_str();
}
