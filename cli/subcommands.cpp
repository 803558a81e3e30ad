// The subcommand rows of kovra-dsc-cli and the functions they run: a call's numbers, the
// samples of a call or a test signal, the listings, playback, decode and listen. A call is
// picked as the dialog picks it (PickCall) and played through the session's commands.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/utc_source.h"
#include "cli/call_records.h"
#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "cli/decode_session.h"
#include "cli/listen_session.h"
#include "cli/play_session.h"
#include "cli/sample_output.h"
#include "cli/station_session.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "synthesis/test_signals.h"

// Carries out the command line's subcommands from one table: a row of CliSubcommands ties a name
// to its help texts, the signals it accepts and the function that runs it, and FindSubcommand
// looks the row up by name. A function here that needs a call first passes the request through
// Pick, which prints a refusal so that the function can return CliExitUsage without output.
// Printing then reads the PreparedCall, while rendering and playing read the shared session's bit
// stream, so picking has to come before them. CliFail hands its status back, so a caller can
// report and return in one statement.
int CliFail(int status, const std::string& message) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", message.c_str());
  return status;
}

// Picks the request's call in the shared session without printing anything, so the caller decides
// how a refusal is shown. `error` is written only when the result is false; `call` is assigned
// either way and then holds the refusal.
bool PickCliCall(const CliRequest& r, PreparedCall& call, std::string& error) {
  // A time given in the request wins over the system clock, so the same arguments do not depend on
  // when they are run. The request carries only hour and minute, hence the 0 in the third field.
  const UtcTime utc = r.HasUtc ? UtcTime{r.UtcHour, r.UtcMinute, 0} : SystemUtcTime();
  call = PickCall(TheSession(), r.Call, r.Details, utc);
  // A null Refusal is the only sign of an accepted call; the numbers in `call` are for use only
  // after this test.
  if (call.Refusal == nullptr) return true;
  error = NamedRefusal(call.Refusal, call.Refused);
  return false;
}

namespace {

// The request's call, picked; false after printing the refusal.
bool Pick(const CliRequest& r, PreparedCall& call) {
  std::string error;
  if (PickCliCall(r, call, error)) return true;
  // The status CliFail returns is dropped here, because Pick's callers return CliExitUsage
  // themselves when they see false.
  CliFail(CliExitUsage, error);
  return false;
}

// decode --format symbols prints a received call's symbols through the same function.
int PrintNumbers(const DscSymbol* symbols, int count) {
  // The text goes out exactly as SymbolLine builds it: fputs adds no line end, where puts would.
  std::fputs(SymbolLine(symbols, count).c_str(), stdout);
  return CliExitDone;
}

// Prints the symbols as composed, before the phasing and the DX/RX positions that RunSequence's
// numbers include.
int RunSymbols(const CliRequest& r) {
  PreparedCall call{};
  if (!Pick(r, call)) return CliExitUsage;
  return PrintNumbers(call.Symbols.Symbols, call.Symbols.Count);
}

// Works as RunSymbols does but takes the transmit sequence, whose element count is in Length and
// not in Count.
int RunSequence(const CliRequest& r) {
  PreparedCall call{};
  if (!Pick(r, call)) return CliExitUsage;
  return PrintNumbers(call.Sequence.Symbols, call.Sequence.Length);
}

int RunBits(const CliRequest& r) {
  PreparedCall call{};
  if (!Pick(r, call)) return CliExitUsage;
  // Starts with a line of zeros as long as the bit stream, so the loop only has to mark the set
  // bits: bits 1, 0, 1 turn "000" into "101".
  std::string line(static_cast<std::size_t>(call.Bits.Count), '0');
  for (int i = 0; i < call.Bits.Count; ++i) {
    if (call.Bits.Bits[i]) line[static_cast<std::size_t>(i)] = '1';
  }
  std::printf("%s\n", line.c_str());
  return CliExitDone;
}

// The sentences a marine instrument gives on receiving the call: the call read back from its
// own symbols, as decode reads one off the air.
int RunNmea(const CliRequest& r) {
  PreparedCall call{};
  if (!Pick(r, call)) return CliExitUsage;
  // The parser is given call.Symbols and not call.Sequence, so it sees the call without phasing.
  // CallNmea then works from the decoded form only, not from the options the call was composed of.
  const DecodedCall decoded = ParseCall(call.Symbols.Symbols, call.Symbols.Count);
  std::fputs(CallNmea(decoded).c_str(), stdout);
  return CliExitDone;
}

// The file is written as asked, clipped samples and all (a receiver may be tested on a
// clipped signal); the line says how much and what keeps the peaks inside.
void WarnClipped(std::int32_t clipped, std::int32_t written, const Impairments& im) {
  // This text stands for shares that "%.1f%%" could round down to a misleading 0.0%; it is
  // replaced below once the share reaches 0.1%.
  char share[32] = "less than 0.1%";
  // Tests clipped / written >= 0.001 without a division. The product is taken in 64 bits, since a
  // 32-bit one would overflow from about 2.1 million clipped samples. With 48000 written, 48
  // clipped gives 48000 >= 48000 and prints 0.1%, while 47 gives 47000 and keeps the text above.
  if (std::int64_t{clipped} * 1000 >= written) {
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * clipped / written);
  }
  // The advice depends on the request: --snr is named only when SnrDb is finite, because with an
  // infinite ratio there is no noise level to lower and the amplitude alone is left to change.
  std::fprintf(stderr, "kovra-dsc-cli: warning: %s of the samples clipped, %d of %d (%s)\n", share,
               static_cast<int>(clipped), static_cast<int>(written),
               std::isfinite(im.SnrDb) ? "lower --amplitude or raise --snr" : "lower --amplitude");
}

// The tone as RenderTone makes it, sample for sample, but as long as --seconds asks: a
// file is not bound by the sample buffer that play fills.
std::vector<std::int16_t> ToneSamples(const CliRequest& r) {
  // The cast cuts off a fraction of a sample, so one more is added to leave room if the generator
  // rounds up: a product of 100.6 gives 100 + 1 = 101 places.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(r.Seconds * SampleRateHz) + 1);
  const std::int32_t count =
      GenerateTone(r.ToneHz, r.Seconds, SampleRateHz, FullScale * r.Amplitude, samples.data(),
                   static_cast<std::int32_t>(samples.size()));
  // GenerateTone reports how many samples it made; cutting the vector to that keeps the spare
  // place out of the file, and lets the caller take size() as the true length.
  samples.resize(static_cast<std::size_t>(count));
  return samples;
}

// render, tone and dotting: the signal's samples, impaired as asked, into -o.
int RunSamples(const CliRequest& r) {
  Session& session = TheSession();
  // Declared out here and not in the tone branch, because `samples` points into it until
  // WriteSamples has finished. The same holds for `impaired` below.
  std::vector<std::int16_t> tone;
  // Call and dotting are rendered into the session's own buffer, so the pointer can be set before
  // they run; only a tone, which may be longer than that buffer, points elsewhere.
  const std::int16_t* samples = session.Samples.Samples;
  std::int32_t count = 0;
  if (r.Signal == CliSignal::Tone) {
    tone = ToneSamples(r);
    samples = tone.data();
    count = static_cast<std::int32_t>(tone.size());
  } else if (r.Signal == CliSignal::Dotting) {
    count = RenderDotting(r.Amplitude, session.CurrentBitStream, session.Samples);
  } else {
    PreparedCall call{};
    if (!Pick(r, call)) return CliExitUsage;
    // The picked `call` itself is not passed on: what is rendered is the session's current bit
    // stream, which is why Pick has to succeed before this line.
    count = RenderBitStream(session.CurrentBitStream, r.Amplitude, session.Samples);
  }
  // Without impairments these values stand as they are: every rendered sample is written, and a
  // clipped count of 0 keeps the warning below silent.
  std::int32_t written = count;
  std::int32_t clipped = 0;
  std::vector<std::int16_t> impaired;
  if (ImpairsSamples(r.Impair)) {
    // Impairing can change the length, so the output has a buffer of its own sized by
    // ImpairedLength, and from here on `written`, not `count`, goes with `samples`.
    impaired.resize(static_cast<std::size_t>(ImpairedLength(count, r.Impair)));
    written = ApplyImpairments(samples, count, r.Impair, impaired.data(),
                               static_cast<std::int32_t>(impaired.size()), &clipped);
    samples = impaired.data();
  }
  std::string error;
  if (!WriteSamples(r.OutputPath, r.Format, samples, written, error)) {
    return CliFail(CliExitFailed, error);
  }
  // Warns only once the file is written, so a failed write gives its one error line alone.
  // Clipping does not change the exit status.
  if (clipped > 0) WarnClipped(clipped, written, r.Impair);
  return CliExitDone;
}

// The parameter has no name because the listing does not depend on the request; it is there so
// that the function fits the table's column, as in RunDevices.
int RunCalls(const CliRequest&) {
  std::fputs(CliCallsListing().c_str(), stdout);
  return CliExitDone;
}

// What CALL, Tone and Dotting of the desktop program play, at their amplitudes.
int RunPlay(const CliRequest& r) {
  Session& session = TheSession();
  PreparedCall call{};
  // A refused call returns before the sound session is begun. Tone and dotting need no call, so
  // `call` stays empty for them.
  if (r.Signal == CliSignal::Call && !Pick(r, call)) return CliExitUsage;
  // Any status but 0 ends the run here and becomes the exit status, with nothing played.
  if (const int status = BeginPlaySession(r.Level, r.Device); status != 0) return status;
  std::int32_t handed = -1;
  if (r.Signal == CliSignal::Tone) {
    handed = PlayTone(session, r.ToneHz, r.Seconds, DefaultAmplitude);
  } else if (r.Signal == CliSignal::Dotting) {
    handed = PlayDotting(session, DefaultAmplitude);
  } else {
    // Plays the bit stream that Pick left current in the session, the same one RunSamples renders,
    // but at DefaultAmplitude and not at the request's amplitude.
    handed = TransmitCurrentBitStream(session, DefaultAmplitude);
  }
  // The result of whichever branch ran is passed on unchecked; FinishPlaySession turns it into the
  // exit status.
  return FinishPlaySession(handed);
}

int RunDevices(const CliRequest&) {
  std::string listing;
  // Both listings are gathered in one string, outputs first, and printed only when both succeed,
  // so a failure never leaves half a list on standard output.
  int status = ListOutputDevices(listing);
  if (status == 0) status = ListInputDevices(listing);
  if (status == 0) std::fputs(listing.c_str(), stdout);
  return status;
}

// Names the mask that the rows working on a call share. Rows that take no signal have 0 in that
// column, and `play` has the wider SampleSignals.
constexpr std::uint8_t CallSignal = Bit(CliSignal::Call);

}  // namespace

// A row holds the name, the command, the mask of signals, the summary, the longer help text or
// nullptr where the summary is enough, and the function to run. Adjacent literals are joined with
// nothing between them, so each piece of a long text has to end in its own blank. A new row needs
// CliSubcommandCount raised with it: too many rows do not compile, and too few leave an empty one
// that the check below catches.
constexpr CliSubcommand CliSubcommands[CliSubcommandCount] = {
    {"symbols", CliCommand::Symbols, CallSignal,
     "prints the composed call's symbols in decimal on one line", nullptr, RunSymbols},
    {"sequence", CliCommand::Sequence, CallSignal,
     "prints the transmit sequence (phasing, DX/RX positions) in decimal on one line", nullptr,
     RunSequence},
    {"bits", CliCommand::Bits, CallSignal, "prints the call's bit stream as one line of 0 and 1",
     nullptr, RunBits},
    {"nmea", CliCommand::Nmea, CallSignal,
     "prints the NMEA sentence a marine instrument gives on receiving the call",
     "The $CDDSC sentence, ended by CR LF, that decode --format nmea prints when it "
     "receives this call; no sound is made. For testing chart plotters and the software "
     "that reads such sentences.",
     RunNmea},
    {"render", CliCommand::Render, CallSignal,
     "writes the samples that CALL hands to the sound card for this call", nullptr, RunSamples},
    {"calls", CliCommand::Calls, 0, "lists the call types and the options each reads",
     "One line per call type, in the order of their values, of five fields separated by "
     "tabs: value, name (the CALL of the other subcommands), group, caption (the dialog "
     "tree's branch / leaf), and the options the call reads, separated by blanks, in the "
     "order of the subcommands' help.",
     RunCalls},
    {"tone", CliCommand::Tone, Bit(CliSignal::Tone), "writes the samples of the tone test signal",
     nullptr, RunSamples},
    {"dotting", CliCommand::Dotting, Bit(CliSignal::Dotting),
     "writes the samples of the dot-pattern test signal", nullptr, RunSamples},
    {"play", CliCommand::Play, SampleSignals,
     "plays on the default sound output (or --device), waits until the buffer has finished",
     nullptr, RunPlay},
    {"devices", CliCommand::Devices, 0,
     "lists the sound server's outputs and inputs, the names --device takes",
     "One line per output of the sound server, then one per input, of four fields separated "
     "by tabs: the kind (output or input), the name (what play --device and listen --device "
     "take), the description the desktop's mixer shows, and default for the output the "
     "server plays on, or the input it records from, when no --device is given, else "
     "nothing. Exit status 1 when the sound server cannot be asked.",
     RunDevices},
    {"decode", CliCommand::Decode, Bit(CliSignal::Recording),
     "decodes the calls in a sound file, or in raw s16le on standard input, a record each",
     "FILE is {file}; - or no FILE reads raw s16le mono from standard input at --rate. One "
     "record per call, in the order the calls end in the input: text, a line to read; "
     "symbols, the call's symbols as kovra-dsc-cli symbols prints them; json, one JSON object "
     "a line; nmea, the $CDDSC sentence a marine instrument gives, ended by CR LF. With "
     "--damaged a frame received with errors, or one that fits no call type, is a record too, "
     "of its own kind and never taken for a call: a text line beginning \"Damaged frame (not "
     "a call)\" or \"Undecodable frame (not a call)\", each digit of a doubtful symbol as ?; "
     "its symbols with ? for the doubtful ones; the JSON object with \"damaged\" or "
     "\"undecodable\" true; no nmea sentence. A call cut off by the end of the input is not "
     "reported. Exit status 1 with one line naming the file when it cannot be read as sound.",
     DecodeRecording},
    {"listen", CliCommand::Listen, Bit(CliSignal::Live),
     "decodes the calls on the sound input as they end, until interrupted",
     "Records the sound server's default input, or --device, at {rate} samples per second and "
     "prints each call as decode does as soon as it has ended, until SIGINT or SIGTERM (exit "
     "status 0); a call's offset counts from the start of listening. Exit status 1 before "
     "anything is read when the sound server cannot be asked or has no input of that name, "
     "and when the sound input is lost.",
     ListenLive},
    {"station", CliCommand::Station, Bit(CliSignal::Live),
     "runs a DSC station on the sound input and output: answers calls, sends, until interrupted",
     "Listens to the sound server's default input, or --input, and sends on its output, or "
     "--output, at --level, carrying out the automated procedures of a VHF ship or coast "
     "station until SIGINT or SIGTERM (exit status 0). Every event is a line, or with --format "
     "json a JSON object a line, beginning with the station's UTC time: a call received "
     "(\"received\", with errors too: never acknowledged), a call sent (\"sent\"), a "
     "procedure started, changed (its stage, active or on hold, the options open, the time of a distress alert's "
     "next attempt) or ended, an alarm started or stopped, a warning. The channel counts as "
     "busy while the receiver reads a DSC frame, from its phasing to its end. The receiver "
     "is muted while the station sends and for 40 ms "
     "after, so that it never takes its own call for one received (and a call with exactly our "
     "last call's symbols, heard within 2 s of its end, is ours heard late); a radio hears "
     "nothing while it transmits either. The operator's choices are lines on standard input, a procedure "
     "by its number: ack N able; ack N change CH [TXCH] (able with another channel); ack N "
     "unable [REASON] (100 to 109, default 100; a position request is declined); resend N; "
     "pause N; cancel N (our distress alert); end N; silence N; activate N (the procedure that "
     "owns the transmitter; automatic acknowledgements wait while another one is active); "
     "hold N; communications [MMSI] (traffic set up without DSC, a procedure of its own); any "
     "of them with confirm at the end goes on past the warning it gives. The station's own "
     "calls are lines too: send CALL [DETAILS] [confirm], with CALL and the details of "
     "kovra-dsc-cli call (a value with blanks quoted as in a shell), sends the call from "
     "--self-id after the wait before sending, as a procedure of its own; a relay, a cancel "
     "or an acknowledgement by a ship gives its warning and goes only with confirm; a "
     "distress alert goes again every 3.5 to 4.5 minutes until it is acknowledged, and its "
     "--lat and --lon move the station there. A line that is none of "
     "these, a call that call would refuse, or a choice the procedure does not offer, gets one "
     "line on standard error and changes nothing; the end of standard input only means no "
     "more choices. --log appends a JSON line per "
     "call sent or received, with the UTC date and time. Exit status 2 when the "
     "configuration cannot run; 1 before anything is read when the log cannot be opened or "
     "the sound output or input cannot, and when either is lost.",
     RunStation},
    {"call", CliCommand::Call, CallSignal,
     "sends a call as a station does, and with --await waits for its acknowledgement",
     "Listens on the input, or --input, waits for the channel as a station waits before it "
     "sends (by the call's category, and again whenever the channel is busy), sends the call "
     "on the output, or --output, at --level, its time the UTC time it goes out, and exits "
     "0 once it has played. With --await it then waits for the acknowledgement the call asks "
     "for: it prints the reply as decode prints a call (--format text or json) and exits 0; "
     "when the reply is \"unable to comply\" (or a position reply that declines) it prints "
     "it and exits 3, naming the reason on standard error; when none comes within SECONDS "
     "of the call going out, or the call could not go out within them, exit status 4. A "
     "call that asks for no acknowledgement exits 0 once played. Exit status 1 on a sound "
     "fault, 2 for a refused call.",
     RunCall},
};

namespace {

// Every row is there: a missing one would have no name (and, as a row that leaves out its
// function, draws a warning of missing initializers).
constexpr bool SubcommandRowsAreSound() {
  for (const CliSubcommand& sub : CliSubcommands) {
    // The longer help text is not tested, since nullptr is a valid value for it.
    if (sub.Name == nullptr || sub.Summary == nullptr) return false;
  }
  return true;
}
// Checked while compiling, so FindSubcommand can compare every Name without testing for null
// first.
static_assert(SubcommandRowsAreSound());

}  // namespace

// Compares whole names, case included: "dot" does not find "dotting". An unknown or empty name
// gives nullptr, which the caller has to test; a found row belongs to the table and stays valid
// for the whole run.
const CliSubcommand* FindSubcommand(std::string_view name) {
  for (const CliSubcommand& sub : CliSubcommands) {
    if (name == sub.Name) return &sub;
  }
  return nullptr;
}
