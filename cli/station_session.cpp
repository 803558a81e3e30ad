// The station's live loop: the sound input read in blocks into the station radio
// (app/station_radio.h, which mutes the receiver while our own call plays), each event
// printed, logged and sent on as NMEA.
#include "cli/station_session.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "app/station_radio.h"
#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "cli/argument_echo.h"
#include "cli/call_records.h"
#include "cli/listen_session.h"
#include "cli/nmea_sink.h"
#include "cli/output_file.h"
#include "cli/play_session.h"
#include "decoding/receiver.h"
#include "encoding/symbol_vocabulary.h"
#include "station/station.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ReadWaitMs = 20;

int Failed(int status, const std::string& message) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", message.c_str());
  return status;
}

// The operator's lines, read on a thread of their own so that a terminal or a pipe that
// says nothing never holds the loop up. The thread is left to block in its read when the
// station ends; what it shares lives as long as either side does.
struct OperatorLines {
  std::mutex Lock;
  std::deque<std::string> Lines;
};

void ReadOperatorLines(std::shared_ptr<OperatorLines> lines) {
  std::string partial;
  char buffer[512];
  for (;;) {
    const auto n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of standard input: no more choices
    partial.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end = partial.find('\n'); end != std::string::npos;
         end = partial.find('\n')) {
      std::string line = partial.substr(0, end);
      partial.erase(0, end + 1);
      const std::lock_guard<std::mutex> hold(lines->Lock);
      lines->Lines.push_back(std::move(line));
    }
  }
  if (!partial.empty()) {
    const std::lock_guard<std::mutex> hold(lines->Lock);
    lines->Lines.push_back(std::move(partial));
  }
}

// "'hello'" ('' around the line as typed). Built piece by piece: GCC 12 warns of an overlap
// that cannot happen in "'" + text + "'".
std::string Quoted(const std::string& line) {
  std::string quoted(1, '\'');
  quoted += EchoArgument(line);
  quoted += '\'';
  return quoted;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : line + " ") {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// A whole number of at most `digits` digits, else -1.
long Number(const std::string& text, std::size_t digits) {
  if (text.empty() || text.size() > digits) return -1;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr const char* ChoiceSyntax =
    "ack N able | ack N change CH [TXCH] | ack N unable [REASON] | resend N | pause N | "
    "cancel N | end N | silence N | activate N | hold N | communications [MMSI], each with "
    "confirm at the end to go on past its warning; or send CALL [DETAILS] [confirm]";

// The choice a line asks for; false with what is wrong.
bool ParseChoice(const std::string& line, OperatorChoice& c, std::string& error) {
  std::vector<std::string> w = Words(line);
  c = OperatorChoice{};
  if (!w.empty() && w.back() == "confirm") {
    c.Confirmed = true;
    w.pop_back();
  }
  struct Verb {
    const char* Word;
    Choice Kind;
  };
  constexpr Verb verbs[] = {{"resend", Choice::Resend}, {"pause", Choice::Pause},
                            {"cancel", Choice::Cancel}, {"end", Choice::End},
                            {"silence", Choice::Silence}, {"activate", Choice::Activate},
                            {"hold", Choice::Hold}};
  // A communications procedure of our own, with the station we work if known.
  if (!w.empty() && w[0] == "communications" && w.size() <= 2) {
    c.Kind = Choice::Communications;
    if (w.size() == 2 && (w[1].size() != 9 || Number(w[1], 9) < 0)) {
      error = "the station worked is nine digits";
      return false;
    }
    if (w.size() == 2) CopyField(c.Peer, w[1].c_str());
    return true;
  }
  const long id = w.size() >= 2 ? Number(w[1], 9) : -1;
  if (id < 1) {
    error = std::string("must be ") + ChoiceSyntax;
    return false;
  }
  c.Procedure = static_cast<std::int32_t>(id);
  for (const Verb& v : verbs) {
    if (w[0] == v.Word && w.size() == 2) {
      c.Kind = v.Kind;
      return true;
    }
  }
  if (w[0] == "ack" && w.size() == 3 && w[2] == "able") {
    c.Kind = Choice::Able;
    return true;
  }
  if (w[0] == "ack" && w.size() >= 3 && w.size() <= 4 && w[2] == "unable") {
    c.Kind = Choice::Unable;
    c.Reason = FirstReason;
    if (w.size() == 4) {
      const long reason = Number(w[3], 3);
      if (reason < FirstReason || reason > LastReason) {
        error = "the reason must be " + std::to_string(FirstReason) + " to " +
                std::to_string(LastReason);
        return false;
      }
      c.Reason = static_cast<std::int32_t>(reason);
    }
    return true;
  }
  if (w[0] == "ack" && w.size() >= 4 && w.size() <= 5 && w[2] == "change") {
    c.Kind = Choice::AbleWithChange;
    for (std::size_t i = 3; i < w.size(); ++i) {
      if (Number(w[i], 4) < 0) {
        error = "a channel is up to four digits (16, 06, 1078)";
        return false;
      }
      CopyField(i == 3 ? c.Channel : c.TxChannel, sizeof c.Channel, w[i].c_str());
    }
    return true;
  }
  error = std::string("must be ") + ChoiceSyntax;
  return false;
}

// The words of a send line as a shell splits them: blanks between words, and '...' or "..."
// around what a word holds as it is (a nature of distress by its caption, "Fire, explosion").
// False when a quote is left open.
bool ShellWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : line) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return quote == 0;
}

// "send CALL [DETAILS]", `words` after a shell's splitting: our own call, its CALL and details
// read by the parser of `kovra-dsc-cli call`. What call's other options say (our identity,
// where and how it sends, the log) is the station's configuration here: they are refused.
// `positionGiven`: --lat or --lon among the details.
bool ParseSend(const std::vector<std::string>& words, CliRequest& send, bool& positionGiven,
               std::string& error) {
  std::vector<const char*> argv = {"call"};
  positionGiven = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    argv.push_back(word.c_str());
    if (word.size() < 2 || word[0] != '-') continue;
    const std::string name =
        word.substr(0, word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos);
    const CliOption* option = FindOption(name, CliCommand::Call);
    // One that is no option of call at all the parser refuses.
    if (option == nullptr || !OptionApplies(*option, CliCommand::Call, CliSignal::Call)) continue;
    if ((option->Fields & DetailsFieldBit(DetailsField::SelfId)) != 0) {
      error = name + ": the station sends as its own --self-id";
      return false;
    }
    if (option->Detail == 0) {
      error = name + ": not a detail of a call; send takes CALL and its details";
      return false;
    }
    if ((option->Detail & ReadsPosition) != 0) positionGiven = true;
  }
  if (!ParseCliRequest(static_cast<int>(argv.size()), argv.data(), send, error)) return false;
  if (send.Help) {
    error = "send takes CALL and its details as kovra-dsc-cli call does (see its --help)";
    return false;
  }
  return true;
}

// "17:02:03.456": the station's UTC time of day at `ms`.
std::string UtcText(const Station& s, std::int64_t ms) {
  const UtcTime t = StationUtc(s, ms);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.Hour, t.Minute, t.Second,
                static_cast<int>(((ms % 1000) + 1000) % 1000));
  return text;
}

// "2026-12-21T17:02:03.456Z": the system clock, for the log.
std::string DateText() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  const std::tm utc = *std::gmtime(&seconds);  // the loop's thread alone asks
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms.count() % 1000));
  return text;
}

// Where a call sent, or one kept by a procedure, stands: `ms` since the station started.
CallPlace PlaceAt(std::int64_t ms) {
  return CallPlace{static_cast<double>(ms) / 1000.0, ms * (ProgramSampleFormat.RateHz / 1000)};
}

std::string WithoutNewline(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// "reason 108 (unable to use proposed channel)".
std::string ReasonText(DscSymbol reason) {
  const char* word = SymbolWord(InReason, reason);
  return "reason " + std::to_string(reason) + (word != nullptr ? std::string(" (") + word + ")" : "");
}

constexpr const char* OptionWords[] = {"able",   "change", "unable",  "resend",   "pause",
                                       "cancel", "end",    "silence", "activate", "hold"};

struct Radio {
  bool Json = false;
  bool Quiet = false;  // call: only the reply is printed
  std::unique_ptr<StationRadio> Air = std::make_unique<StationRadio>();
  Station* St = &Air->St;
  StationActions* Actions = &Air->Actions;
  Clock::time_point Zero;
  LineFile Log;  // --log: written through, line by line
  bool LogFailed = false;
  NmeaSink Nmea;  // --nmea-udp and --nmea-tcp: every call received
  int Fault = 0;  // an exit status once the sound failed
  std::map<std::int32_t, std::string> Shown;  // the text line last printed for a procedure
  std::int32_t LastSentProcedure = 0;
  std::int64_t LastSentMs = -1;
};

std::int64_t NowMs(const Radio& r) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - r.Zero).count();
}

bool Print(Radio& r, const std::string& line) {
  if (r.Quiet) return true;
  if (std::fputs((line + "\n").c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    r.Fault = Failed(CliExitFailed, std::string("standard output: ") + std::strerror(errno));
    return false;
  }
  return true;
}

// One line of the log, on the disk before the station goes on: a crash, a power loss or a
// full disk loses this line at most. After a write that failed, perhaps halfway, the next
// line begins on a line of its own.
void LogCall(Radio& r, const char* direction, const DecodedCall& call, bool clean,
             std::int64_t ms) {
  if (r.Log.Handle == -1) return;
  const CallPlace place = PlaceAt(ms);
  const std::string line = std::string(r.LogFailed ? "\n" : "") + "{\"utc\":\"" + DateText() +
                           "\",\"ms\":" + std::to_string(ms) + ",\"direction\":\"" + direction +
                           "\",\"clean\":" + (clean ? "true" : "false") +
                           ",\"call\":" + WithoutNewline(CallJson(call, place)) + "}\n";
  std::string error;
  const bool written = AppendLine(r.Log, line, error);
  if (!written && !r.LogFailed) Failed(0, error + " (calls are missing from the log)");
  r.LogFailed = !written;
}

std::string Head(const Radio& r, std::int64_t ms, const char* event) {
  if (r.Json) {
    return "{\"utc\":\"" + UtcText(*r.St, ms) + "\",\"ms\":" + std::to_string(ms) +
           ",\"event\":\"" + event + "\"";
  }
  return UtcText(*r.St, ms) + " " + event;
}

void PrintCall(Radio& r, const char* event, const DecodedCall& call, bool clean, std::int64_t ms,
               const CallPlace& place) {
  if (r.Json) {
    Print(r, Head(r, ms, event) + ",\"clean\":" + (clean ? "true" : "false") +
                 ",\"call\":" + WithoutNewline(CallJson(call, place)) + "}");
  } else {
    Print(r, Head(r, ms, event) + ": " + WithoutNewline(CallText(call)));
  }
}

std::string OptionList(std::uint32_t options, bool json) {
  std::string list;
  for (std::size_t i = 0; i < std::size(OptionWords); ++i) {
    if ((options & (1u << i)) == 0) continue;
    if (!list.empty()) list += json ? "," : ", ";
    list += json ? std::string("\"") + OptionWords[i] + "\"" : OptionWords[i];
  }
  return list;
}

void PrintProcedure(Radio& r, const StationAction& a) {
  const Procedure* p = FindProcedure(*r.St, a.Procedure);
  const std::string id = std::to_string(a.Procedure);
  const bool started = a.Kind == ActionKind::ProcedureStarted;
  if (p == nullptr) return;
  if (r.Json) {
    std::string line = Head(r, a.AtMs, started ? "procedure started" : "procedure changed") +
                       ",\"procedure\":" + id + ",\"kind\":\"" + ProcedureKindName(p->Kind) +
                       "\",\"stage\":\"" + ProcedureStageName(p->Stage) + "\",\"peer\":\"" +
                       JsonEscaped(p->Peer) + "\",\"options\":[" + OptionList(p->Options, true) +
                       "],\"calls\":" + std::to_string(p->CallCount) +
                       ",\"active\":" + (p->Active ? "true" : "false");
    if (p->Stage == ProcedureStage::Unable) {
      line += ",\"reason\":" + std::to_string(p->UnableReason);
    }
    if (p->RepeatAtMs >= 0) line += ",\"next_attempt_ms\":" + std::to_string(p->RepeatAtMs);
    if (started) {
      line += std::string(",\"rebuilt\":") +
              (a.Warning == StationWarning::Rebuilt ? "true" : "false");
    }
    Print(r, line + "}");
    return;
  }
  std::string line = std::string(ProcedureKindName(p->Kind)) + ", " + ProcedureStageName(p->Stage);
  if (p->Peer[0] != '\0') line += std::string(", peer ") + p->Peer;
  if (p->Stage == ProcedureStage::Unable) {
    line += ", " + ReasonText(p->UnableReason);
  }
  if (p->RepeatAtMs >= 0) line += ", next attempt " + UtcText(*r.St, p->RepeatAtMs);
  line += p->Active ? ", active" : ", on hold";
  if (started && a.Warning == StationWarning::Rebuilt) line += ", rebuilt";
  if (p->Options != 0) line += "; options " + OptionList(p->Options, false);
  // A change the line does not show (another call of the same event) is not printed again.
  std::string& shown = r.Shown[a.Procedure];
  if (!started && line == shown) return;
  shown = line;
  Print(r, Head(r, a.AtMs, "procedure") + " " + id + (started ? " started: " : ": ") + line);
}

void PrintAction(Radio& r, const StationAction& a) {
  const std::string id = std::to_string(a.Procedure);
  switch (a.Kind) {
    case ActionKind::Transmit:
      return;  // printed as the call it sends
    case ActionKind::ProcedureStarted:
    case ActionKind::ProcedureChanged:
      PrintProcedure(r, a);
      return;
    case ActionKind::ProcedureEnded: {
      const char* by = a.By == EndedBy::Operator ? "the operator"
                       : a.By == EndedBy::Timer  ? "its timer"
                                                 : "itself";
      if (r.Json) {
        Print(r, Head(r, a.AtMs, "procedure ended") + ",\"procedure\":" + id + ",\"by\":\"" + by +
                     "\"}");
      } else {
        Print(r, Head(r, a.AtMs, "procedure") + " " + id + " ended by " + by);
      }
      return;
    }
    case ActionKind::AlarmStart:
    case ActionKind::AlarmStop: {
      const bool start = a.Kind == ActionKind::AlarmStart;
      if (r.Json) {
        Print(r, Head(r, a.AtMs, start ? "alarm started" : "alarm stopped") + ",\"procedure\":" +
                     id + ",\"alarm\":\"" + AlarmName(a.Alarm) + "\"}");
      } else {
        Print(r, Head(r, a.AtMs, "procedure") + " " + id + (start ? " alarm started: " : " alarm stopped: ") +
                     AlarmName(a.Alarm));
      }
      return;
    }
    case ActionKind::Warning:
      if (r.Json) {
        Print(r, Head(r, a.AtMs, "warning") + ",\"procedure\":" + id + ",\"warning\":\"" +
                     JsonEscaped(WarningText(a.Warning)) + "\"}");
      } else {
        Print(r, Head(r, a.AtMs, a.Procedure != 0 ? "procedure" : "warning") +
                     (a.Procedure != 0 ? " " + id + " warning" : std::string()) + ": " +
                     WarningText(a.Warning));
      }
      return;
  }
}

// Our call on the output: through the session's CALL, as play sends one, at the level set at
// the start.
PlayOutcome Play(void* owner, const PreparedCall& call, std::int64_t ms) {
  Radio& r = *static_cast<Radio*>(owner);
  Session& session = TheSession();
  session.CurrentBitStream = call.Bits;
  if (TransmitCurrentBitStream(session, DefaultAmplitude) < 0) {
    r.Fault = Failed(CliExitFailed, "the call could not be sent");
    return PlayOutcome::Failed;
  }
  const DecodedCall sent = ParseCall(call.Symbols.Symbols, call.Symbols.Count);
  PrintCall(r, "sent", sent, true, ms, PlaceAt(ms));
  LogCall(r, "sent", sent, true, ms);
  return PlayOutcome::Played;
}

void Heard(void* owner, const DecodedCall& call, bool clean, std::int64_t ms) {
  Radio& r = *static_cast<Radio*>(owner);
  PrintCall(r, "received", call, clean, ms,
            CallPlace{static_cast<double>(call.FirstSample) / SampleRateHz, call.FirstSample});
  LogCall(r, "received", call, clean, ms);
  SendNmeaSentence(r.Nmea, CallNmea(call));
}

void Acted(void* owner, const StationAction& a) {
  Radio& r = *static_cast<Radio*>(owner);
  if (a.Kind == ActionKind::Transmit) {
    r.LastSentProcedure = a.Procedure;
    r.LastSentMs = a.AtMs;
  }
  PrintAction(r, a);
}

void Handle(Radio& r) { HandleStationActions(*r.Air); }

// One block of the input through the station radio, then the time. False when the loop must
// end (r.Fault says why).
bool Step(Radio& r) {
  std::int16_t block[StationBlockSamples];
  const int n = ReadAudioInput(block, StationBlockSamples, ReadWaitMs);
  if (n < 0) {
    r.Fault = Failed(CliExitFailed, "the sound input was lost");
    return false;
  }
  StationRadio& air = *r.Air;
  const std::int64_t now = NowMs(r);
  if (air.Playing && TakePlaybackEnd()) {
    if (IsAudioOutputLost()) {
      r.Fault = Failed(CliExitFailed, "the sound output was lost");
      return false;
    }
    EndStationPlayback(air, now);
  }
  if (air.Playing && now - air.PlayedMs > StationPlaybackMostMs + AudioOutputLatencyMs()) {
    r.Fault = Failed(CliExitFailed, "playback did not finish within " +
                                        std::to_string((now - air.PlayedMs) / 1000) + " s");
    return false;
  }
  FeedStationRadio(air, block, n, now);
  ServeNmeaClients(r.Nmea);
  return r.Fault == 0;
}

// The position --lat and --lon set, as a call carries it.
DecodedPosition PositionOf(const MessageDetails& d) {
  DecodedPosition p{};
  p.Known = true;
  p.LatitudeDegrees = static_cast<int>(std::strtol(d.LatDeg, nullptr, 10));
  p.LatitudeMinutes = static_cast<int>(std::strtol(d.LatMin, nullptr, 10));
  p.LongitudeDegrees = static_cast<int>(std::strtol(d.LonDeg, nullptr, 10));
  p.LongitudeMinutes = static_cast<int>(std::strtol(d.LonMin, nullptr, 10));
  p.Quadrant = (d.LatNorth != 0 ? 0 : 2) + (d.LonWest != 0 ? 1 : 0);
  return p;
}

// A send line: the call refused as `call` refuses it (false with `error`), else a sending
// procedure. A distress alert (and a self-cancel) carries the station's position: --lat and
// --lon on its line move the station there, as an operator types the position into the
// alert, and its repeats and position replies carry it from then on; the position stays as
// it was when the call is refused. A call that needs a warning first (a relay, a cancel, an
// acknowledgement by a ship) goes only with confirm at the end of its line.
bool SendLine(Radio& r, std::vector<std::string> words, std::string& error) {
  const bool confirmed = words.size() > 1 && words.back() == "confirm";
  if (confirmed) words.pop_back();
  CliRequest send;
  bool positionGiven = false;
  if (!ParseSend(words, send, positionGiven, error)) return false;
  const std::int64_t now = NowMs(r);
  MessageDetails d = send.Details;
  CopyField(d.SelfId, r.St->Config.SelfId);
  const PreparedCall check = PrepareCall(send.Call, d, StationUtc(*r.St, now));
  if (check.Refusal != nullptr) {
    error = NamedRefusal(check.Refusal, check.Refused);
    return false;
  }
  const DecodedPosition kept = r.St->Config.Position;
  const bool moves = positionGiven && (send.Call == CallType::AlertDistressRt ||
                                       send.Call == CallType::AckSelfCancel);
  if (moves) {
    const DecodedPosition typed =
        std::strcmp(d.LatDeg, "99") == 0 ? DecodedPosition{} : PositionOf(d);
    if (const char* refusal = StationSetPosition(*r.St, typed)) {
      error = refusal;
      return false;
    }
  }
  const StartedCall started =
      StationSendChecked(*r.St, send.Call, d, confirmed, now, *r.Actions);
  Handle(r);
  if (started.Refusal == nullptr) return true;
  if (moves) StationSetPosition(*r.St, kept);
  error = started.Refusal;
  return false;
}

// Everything before the first block: the configuration, the log, the output, the input.
// 0, or the exit status after its line.
int Open(Radio& r, const CliRequest& q, StationConfig& config) {
  r.Json = q.Records == RecordFormat::Json;
  if (q.PositionHalves == 1 || q.PositionHalves == 2) {
    return Failed(CliExitUsage, "--lat and --lon: the station's position needs both");
  }
  config.ChannelCount = static_cast<std::int32_t>(q.Channels.size());
  std::copy(q.Channels.begin(), q.Channels.end(), config.Channels);
  if (q.PositionHalves == 3) config.Position = PositionOf(q.Details);
  config.Seed = q.StationSeed;
  // The caller's milliseconds count from a whole second of UTC, which the station's times
  // then carry.
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  r.Zero = Clock::now() - sinceEpoch % 1000;
  const auto secondOfDay = static_cast<int>(sinceEpoch.count() / 1000 % 86400);
  config.UtcAtZero = UtcTime{secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
  if (const char* refusal = CheckStationConfig(config)) {
    const bool ours = std::strstr(refusal, "Self ID") != nullptr;
    return Failed(CliExitUsage, ours ? NamedRefusal(refusal, DetailsField::SelfId) : refusal);
  }

  std::string error;
  if (!q.LogPath.empty() && !OpenLineFile(q.LogPath, r.Log, error)) {
    return Failed(CliExitFailed, error);
  }
  if (!OpenNmeaSink(q.Nmea, r.Nmea, error)) return Failed(CliExitFailed, error);
  CatchStopSignals();
  if (const int status = BeginPlaySession(q.Level, q.OutputDevice); status != 0) {
    CloseNmeaSink(r.Nmea);
    return status;
  }
  if (const int status = OpenLiveInput(q.Device); status != 0) {
    ClosePlaySession();
    CloseNmeaSink(r.Nmea);
    return status;
  }
  StartStationRadio(*r.Air, config, StationRadioHooks{&r, Play, Heard, Acted}, NowMs(r));
  return 0;
}

int Close(Radio& r, int status) {
  CloseAudioInput();
  ClosePlaySession();
  CloseNmeaSink(r.Nmea);
  CloseLineFile(r.Log);
  return status;
}

}  // namespace

int RunStation(const CliRequest& q) {
  Radio r;
  StationConfig config = DefaultStationConfig(q.Details.SelfId);
  config.Role = q.Coast ? StationRole::Coast : StationRole::Ship;
  config.AutoAck = q.AutoAck;
  config.GroupCount = static_cast<std::int32_t>(q.Groups.size());
  for (std::size_t i = 0; i < q.Groups.size(); ++i) {
    CopyField(config.Groups[i], q.Groups[i].c_str());
  }
  config.TerminationMs = std::int64_t{q.TerminationS} * 1000;
  if (const int status = Open(r, q, config); status != 0) {
    CloseLineFile(r.Log);
    return status;
  }
  const auto lines = std::make_shared<OperatorLines>();
  std::thread(ReadOperatorLines, lines).detach();
  while (!StopRequested() && Step(r)) {
    std::deque<std::string> choices;
    {
      const std::lock_guard<std::mutex> hold(lines->Lock);
      choices.swap(lines->Lines);
    }
    for (const std::string& line : choices) {
      const std::vector<std::string> words = Words(line);
      if (words.empty()) continue;
      OperatorChoice choice;
      std::string error;
      if (words[0] == "send") {
        std::vector<std::string> shellWords;
        if (!ShellWords(line, shellWords)) {
          error = "a quote is not closed";
        } else {
          SendLine(r, shellWords, error);
        }
      } else if (ParseChoice(line, choice, error)) {
        const char* refusal = StationChoose(*r.St, choice, NowMs(r), *r.Actions);
        Handle(r);
        if (refusal != nullptr) error = refusal;
      }
      if (!error.empty()) Failed(0, Quoted(line) + ": " + error);
    }
  }
  return Close(r, r.Fault);
}

int RunCall(const CliRequest& q) {
  PreparedCall check{};
  std::string error;
  if (!PickCliCall(q, check, error)) return Failed(CliExitUsage, error);
  Radio r;
  r.Quiet = true;
  StationConfig config = DefaultStationConfig(q.Details.SelfId);
  if (q.Details.SelfId[0] == '0' && q.Details.SelfId[1] == '0') config.Role = StationRole::Coast;
  // The station sends its own position in a distress alert: the one --lat and --lon give.
  if ((DetailsReadBy(*FindCall(q.Call)) & ReadsPosition) != 0 &&
      std::strcmp(q.Details.LatDeg, "99") != 0) {
    config.Position = PositionOf(q.Details);
  }
  if (const int status = Open(r, q, config); status != 0) {
    CloseLineFile(r.Log);
    return status;
  }
  const StartedCall started = StationSend(*r.St, q.Call, q.Details, NowMs(r), *r.Actions);
  if (started.Refusal != nullptr) return Close(r, Failed(CliExitUsage, started.Refusal));
  Handle(r);
  const std::int64_t startMs = NowMs(r);
  const std::int64_t awaitMs = std::int64_t{q.AwaitS} * 1000;
  std::int64_t sentMs = -1;
  while (Step(r)) {
    if (StopRequested()) return Close(r, Failed(CliExitFailed, "interrupted"));
    const std::int64_t now = NowMs(r);
    if (sentMs < 0 && r.LastSentProcedure == started.Procedure) sentMs = r.LastSentMs;
    const Procedure* p = FindProcedure(*r.St, started.Procedure);
    if (p == nullptr) return Close(r, Failed(CliExitFailed, "the call's procedure is gone"));
    const bool played = sentMs >= 0 && !r.Air->Playing;
    if (q.AwaitS < 0 || p->Stage == ProcedureStage::Sent) {
      if (played) return Close(r, CliExitDone);
    } else if (p->Stage == ProcedureStage::Acknowledged || p->Stage == ProcedureStage::Unable) {
      // The reply: the latest call received.
      const int kept = p->CallCount < MaxProcedureCalls ? p->CallCount : MaxProcedureCalls;
      for (int i = kept - 1; i >= 0; --i) {
        const ProcedureCall& c = p->Calls[i];
        if (c.Sent) continue;
        const DecodedCall reply = ParseCall(c.Symbols, c.Count);
        std::fputs(CallRecord(reply, q.Records, PlaceAt(c.AtMs), true).c_str(), stdout);
        break;
      }
      if (p->Stage == ProcedureStage::Acknowledged) return Close(r, CliExitDone);
      return Close(r, Failed(CliExitUnable, "unable to comply, " + ReasonText(p->UnableReason)));
    } else if (sentMs < 0 && now - startMs >= awaitMs) {
      return Close(r, Failed(CliExitNoAnswer, "the call was not sent within " +
                                                  std::to_string(q.AwaitS) +
                                                  " s: the channel stayed busy"));
    } else if (sentMs >= 0 && now - sentMs >= awaitMs) {
      return Close(r, Failed(CliExitNoAnswer, "no acknowledgement within " +
                                                  std::to_string(q.AwaitS) + " s"));
    }
  }
  return Close(r, r.Fault);
}
