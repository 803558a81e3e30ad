// What one invocation of kovra-dsc-cli asks for, and the tables it is read by: a row per
// subcommand with the function that runs it, a row per signal with its positional
// argument, and a row per option with its setter. The parser, the help texts, the manual
// page, the completion and the `calls` listing are all made from these rows and from the
// call catalogue; main only finds the subcommand's row and runs it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/nmea_sink.h"
#include "encoding/call_catalogue.h"
#include "encoding/details_validation.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "station/station.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "synthesis/test_signals.h"

enum class CliCommand {
  Symbols, Sequence, Bits, Nmea, Render, Calls, Tone, Dotting, Play, Devices, Decode, Listen,
  Station, Call
};
// What a subcommand makes or plays, or where the samples it decodes come from: a recording
// (a file or standard input) or the live sound input.
enum class CliSignal { Call, Tone, Dotting, Recording, Live };
enum class SampleFormat { FromPath, Wav, Raw };
// What each decoded call prints as.
enum class RecordFormat { Text, Symbols, Json, Nmea };

// The inputs decode takes: sample rates and channel counts of a file.
inline constexpr int MinInputRateHz = 8000;
inline constexpr int MaxInputRateHz = 384000;
inline constexpr int MaxInputChannels = 64;

inline constexpr int CliCommandCount = 14;
inline constexpr int CliSignalCount = 5;

// Sets of commands and of signals, a bit per enumerator.
constexpr std::uint16_t Bit(CliCommand command) {
  return static_cast<std::uint16_t>(1u << static_cast<int>(command));
}
constexpr std::uint8_t Bit(CliSignal signal) {
  return static_cast<std::uint8_t>(1u << static_cast<int>(signal));
}
// The signals made of samples: those play makes, and the options of samples take.
inline constexpr std::uint8_t SampleSignals =
    Bit(CliSignal::Call) | Bit(CliSignal::Tone) | Bit(CliSignal::Dotting);

// The exit statuses: done, anything else that failed, a usage error or a refused field.
inline constexpr int CliExitDone = 0;
inline constexpr int CliExitFailed = 1;
inline constexpr int CliExitUsage = 2;
// call --await: "unable to comply" came, or no acknowledgement came in time.
inline constexpr int CliExitUnable = 3;
inline constexpr int CliExitNoAnswer = 4;

// Prints "kovra-dsc-cli: `message`" on standard error and gives `status`.
int CliFail(int status, const std::string& message);

struct CliRequest {
  CliCommand Command = CliCommand::Symbols;
  CliSignal Signal = CliSignal::Call;
  CallType Call = CallType::None;
  MessageDetails Details{};  // the built-in defaults, then the options
  bool HasUtc = false;       // false: the system clock gives the time
  int UtcHour = 0;
  int UtcMinute = 0;
  double Amplitude = DefaultAmplitude;  // of full scale, -1 to 1
  double ToneHz = 0.0;
  double Seconds = ToneDurationS;
  int Level = -1;  // 0 to 65535; -1 leaves the output level alone
  // The output to play on, or the input to listen to; empty: the sound server's routing.
  std::string Device;
  Impairments Impair{};  // render's; all neutral: the samples as the sound card gets them
  std::string OutputPath;
  bool HasOutput = false;
  SampleFormat Format = SampleFormat::FromPath;
  // What decode reads: a path, or "-" for standard input, which is raw s16le at RateHz.
  std::string InputPath = "-";
  bool HasRate = false;  // a path given with --rate is read as raw s16le too
  int RateHz = ProgramSampleFormat.RateHz;
  int ChannelIndex = 0;  // of a file with several channels, 0 for the first
  RecordFormat Records = RecordFormat::Text;
  bool ReportDamaged = false;  // --damaged: damaged and undecodable frames printed too
  NmeaTargets Nmea;            // --nmea-udp and --nmea-tcp: none unless given
  // station and call: the sound output they send on (empty: the server's routing; Device
  // is the input they listen to), the station's configuration and the log.
  std::string OutputDevice;
  bool Coast = false;           // --role coast
  int PositionHalves = 0;       // station --lat (1) and --lon (2) given: its position
  std::uint32_t AutoAck = 0;    // AutoAckFlag set
  std::vector<std::int32_t> Channels;  // --channels: M H T U (6, 16, 1078); none: every one
  std::vector<std::string> Groups;     // --groups: the group identities we belong to
  // --termination: a procedure ends this many seconds after its last call or choice; 0: never.
  int TerminationS = static_cast<int>(DefaultTerminationMs / 1000);
  std::string LogPath;          // empty: no log
  std::uint64_t StationSeed = 0;
  int AwaitS = -1;              // call --await: seconds to wait for the reply; -1: no wait
  bool Help = false;
};

// Whether `impairments` change the samples at all; a seed alone does not.
bool ImpairsSamples(const Impairments& impairments);

// One subcommand. Its arguments are those of the signals it makes (CliSignals) and the
// options that take its command and signal (CliOptions); the help shows Summary and Notes.
struct CliSubcommand {
  const char* Name;  // as typed: "symbols"
  CliCommand Command;
  std::uint8_t Signals;  // the CliSignal set it makes; play chooses by its first word
  const char* Summary;   // one line for the help
  // What a subcommand that prints a listing prints, a paragraph of its help and manual
  // page; nullptr for the others. "{file}" stands for the sound files decode reads.
  const char* Notes;
  // Does what `request` (as ParseCliRequest made it) asks and gives the exit status, after
  // one line on standard error when it is not 0.
  int (*Run)(const CliRequest& request);
};

// Whether `sub` makes more than one signal, and so is told which by a word (play tone).
constexpr bool ChoosesSignalByWord(const CliSubcommand& sub) {
  return (sub.Signals & (sub.Signals - 1)) != 0;
}

inline constexpr int CliSubcommandCount = CliCommandCount;
extern const CliSubcommand CliSubcommands[CliSubcommandCount];

struct CliOption;

// One option as given on the command line, with its value ("" for a flag).
struct GivenOption {
  const CliOption* Option;
  std::string_view Value;
};

// What a signal is given on the command line: play names it by `PlayWord` (nullptr for a
// call, which is named by CALL itself), then comes its positional argument.
struct CliSignalInfo {
  CliSignal Signal;
  const char* PlayWord;    // "tone"
  const char* Positional;  // "HZ"; "" for none; in brackets when it may be left out
  // Reads the positional argument, `text` (nullptr when none is left), into the request,
  // whose options are set; false with a one-line `error`. nullptr when it takes none.
  bool (*Read)(const std::string_view* text, CliRequest& request, std::string& error);
  // Once every argument is read: whether the options `given` fit what was read; false
  // with a one-line `error`. nullptr when there is nothing to check.
  bool (*Check)(std::span<const GivenOption> given, const CliRequest& request, std::string& error);
};

extern const CliSignalInfo CliSignals[CliSignalCount];

// One option. An option is taken by a subcommand when both its command and the signal
// being made are in the option's sets.
struct CliOption {
  const char* Name;   // "--self-id"
  const char* Value;  // placeholder shown in the help ("TEXT"); nullptr for a flag
  const char* Help;   // one line
  // The default as the help shows it, read from a request as the parser makes it before
  // any option: a single word is the option's value as it would be typed; "" shows none.
  std::string (*Default)(const CliRequest& defaults);
  std::uint16_t Commands;  // CliCommand set
  std::uint8_t Signals;    // CliSignal set
  std::uint32_t Detail;    // the DetailFlag set of the fields it sets; 0 for no detail
  std::uint64_t Fields;    // the DetailsFieldSet it writes; 0 for none
  bool Required;           // every subcommand that takes it needs it
  // Sets the option from `value` (empty for a flag) or gives false with a one-line `error`.
  bool (*Set)(std::string_view value, CliRequest& request, std::string& error);
};

inline constexpr int CliOptionCount = 53;
extern const CliOption CliOptions[CliOptionCount];

// The row named `name`, or nullptr. Two subcommands may take options of one name with
// different rows (--format of render and of decode): the row `command` takes, else the first.
const CliSubcommand* FindSubcommand(std::string_view name);
const CliOption* FindOption(std::string_view name);
const CliOption* FindOption(std::string_view name, CliCommand command);

// `refusal` of a call's details after the option that writes the refused field (`field`):
// "--to: Called ID must be nine digits"; as it is when no option writes that field.
std::string NamedRefusal(const char* refusal, DetailsField field);

// After the options `given` are set: "--lat none" or "--lon none" sends no position at
// all, so it sets the other half too when that is not given; with the other half given
// otherwise, false with the one-line `error`.
bool CompleteNoPosition(std::span<const GivenOption> given, CliRequest& request,
                        std::string& error);

// Whether `option` is taken by `command` when it makes `signal`.
bool OptionApplies(const CliOption& option, CliCommand command, CliSignal signal);

// The call type of `text`: a value 1 to CallTypeCount or an enumerator name,
// case-insensitive. CallType::None for anything else.
CallType ParseCallName(std::string_view text);

// What -o PATH writes when --format does not say: raw s16le for "-" (standard output) and
// for a path ending in .raw or .s16, in any case; a WAV file for any other path.
SampleFormat FormatOfPath(std::string_view path);

// Reads the arguments after the program name. Gives true and fills `request`, or false
// with a one-line `error` naming the option or field and what is wrong (exit status 2).
// A "--help" or "-h" anywhere after the subcommand sets Help and nothing else is read.
// Whether the details suit the call is left to PickCliCall.
bool ParseCliRequest(int argc, const char* const* argv, CliRequest& request, std::string& error);

// The request's call picked as a dialog picks it (PickCall, into TheSession), at --utc or
// else the system clock's time. Gives true with the call, or false with the refusal as
// NamedRefusal gives it (exit status 2), and then nothing changes.
bool PickCliCall(const CliRequest& request, PreparedCall& call, std::string& error);
