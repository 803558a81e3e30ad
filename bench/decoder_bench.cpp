// How well and how fast the receiver decodes, and whether it ever reports a call that was not
// sent. Modes (--only NAME; all of them without it):
//   sensitivity  calls decoded exactly per SNR over every call type, plain, with the tone
//                balance and clock off, and through an FM radio's audio path either way;
//   wrong        random calls of every type at random SNR and impairments: exact, missed, wrong;
//   overlap      two random calls overlapping at random offsets and levels: wrong ones;
//   audio        hours of audio that is not DSC (noises, tones, other FSK, speech-like bursts,
//                clipping): any call reported is false;
//   speed        a minute of calls in noise on one core;
//   demod        two demodulators bit by bit;
//   calibration  (only when asked) random calls near the noise, reported at a loose doubt: how
//                often a call reported with a doubt in each decade was wrong, against the
//                doubts added up.
// Noise is added in double precision and the receiver fed floats well below full scale, so
// nothing clips.
// Goals:
//   - no wrong call in at least 10^6 random calls of all 37 types from -3 to 12 dB SNR, plain
//     and with every impairment render offers (frequency offset, rate error, tone balance, DC
//     offset, lead and tail, emphasis, band-pass), nor in overlaps of two calls at random
//     offsets and levels (a call is right when it is one of those sent, once);
//   - no call in 24 hours of audio that is not DSC;
//   - 99% of the calls exact at 0.0 dB SNR or less plain, every call type at 0.5 dB or less;
//     at 1.5 dB or less with the tones 6 dB apart either way and the clock 100 ppm off;
//     through an FM radio's audio path (750 us emphasis, 300-3000 Hz) within 0.5 dB of plain;
//   - 1000 times real time on one core.
// The limit for 99% exact, joint maximum likelihood over the ECC with the known repeats, is
// -1.6 dB (in 3 kHz).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "decoding/receiver.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "tests/support/random_details.h"

namespace {

constexpr double LimitDb = -1.6;
constexpr double CallAmplitude = 0.5;  // of full scale, before the noise
// The receiver takes floats of full scale 1.0 and clips beyond it, and at -3 dB the noise's
// sigma is 1.4 times the call's amplitude (a call at 0.5 sees a third of its noisy samples
// clipped at 0 dB): what reaches the receiver is scaled down by this, leaving the noisy samples
// (and a call 20 dB above another) more than five sigma of headroom.
constexpr double Headroom = 1.0 / 16.0;
constexpr int PrintedAtMost = 50;      // wrong or false calls shown in full per mode

enum class Mode { Sensitivity, Wrong, Overlap, Audio, Speed, Demod, Calibration, Count };
constexpr const char* ModeNames[] = {"sensitivity", "wrong", "overlap", "audio",
                                    "speed",       "demod", "calibration"};

struct Options {
  int Calls = 100;  // per call type and SNR point
  double SnrFrom = -3.0, SnrTo = 12.0, SnrStep = 0.5;
  long long CallsTotal = 1000000;  // wrong calls mode
  long long Overlaps = 200000;
  double AudioHours = 24.0;
  double SpeedSeconds = 60.0;
  long long CalibrationCalls = 200000;
  double CalibrationFrom = -2.5, CalibrationTo = 1.5;  // dB
  bool DoubtGiven = false;
  int Threads = 0;
  std::uint64_t Seed = 1;
  bool Replay = false;
  std::uint64_t ReplaySeed = 0;
  int ReplayKind = -1;  // audio mode: the kind of audio replayed
  std::string Out = "decoder_sensitivity";
  ReceiverSettings Settings;
  bool Run[static_cast<int>(Mode::Count)] = {true, true, true, true, true, true, false};
};

void Usage() {
  std::printf(
      "decoder_bench [--only sensitivity|wrong|overlap|audio|speed|demod|calibration]\n"
      "              [--threads N]\n"
      "  sensitivity: [--calls N] [--snr FROM TO STEP] [--fine] [--out PREFIX]\n"
      "  wrong:       [--calls-total N] [--seed S] [--replay CASE]\n"
      "  overlap:     [--overlaps N] [--seed S] [--replay CASE]\n"
      "  audio:       [--audio-hours H] [--seed S] [--replay CHUNK --kind NAME]\n"
      "  speed:       [--speed-seconds S]\n"
      "  calibration: [--calibration-calls N] [--calibration-snr FROM TO] [--seed S]\n"
      "               (at a doubt of at most 0.1 unless --doubt is given)\n"
      "  receiver:    [--detector word|bit] [--doubt D]\n"
      "--replay reruns one case (or chunk of audio) of the mode given with --only, as printed\n"
      "with a wrong or false call, and shows what was sent and received.\n");
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Draws of one case, all from its seed.
struct Draw {
  std::uint64_t State;
  std::uint64_t Next() { return State = Mix(State, 0x5DEECE66Dull); }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double from, double to) { return from + (to - from) * Uniform(); }
  bool Chance(double p) { return Uniform() < p; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

const char* KindName(int kind);
constexpr int AudioKindCount = 11;

bool Parse(int argc, char** argv, Options& o) {
  bool fine = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto more = [&](int n) { return i + n < argc; };
    if (a == "--calls" && more(1)) {
      o.Calls = std::atoi(argv[++i]);
    } else if (a == "--snr" && more(3)) {
      o.SnrFrom = std::atof(argv[++i]);
      o.SnrTo = std::atof(argv[++i]);
      o.SnrStep = std::atof(argv[++i]);
    } else if (a == "--fine") {
      fine = true;
    } else if (a == "--calls-total" && more(1)) {
      o.CallsTotal = std::atoll(argv[++i]);
    } else if (a == "--overlaps" && more(1)) {
      o.Overlaps = std::atoll(argv[++i]);
    } else if ((a == "--audio-hours" || a == "--noise-hours") && more(1)) {
      o.AudioHours = std::atof(argv[++i]);
    } else if (a == "--speed-seconds" && more(1)) {
      o.SpeedSeconds = std::atof(argv[++i]);
    } else if (a == "--calibration-calls" && more(1)) {
      o.CalibrationCalls = std::atoll(argv[++i]);
    } else if (a == "--calibration-snr" && more(2)) {
      o.CalibrationFrom = std::atof(argv[++i]);
      o.CalibrationTo = std::atof(argv[++i]);
    } else if (a == "--threads" && more(1)) {
      o.Threads = std::atoi(argv[++i]);
    } else if (a == "--seed" && more(1)) {
      o.Seed = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--replay" && more(1)) {
      o.Replay = true;
      o.ReplaySeed = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--kind" && more(1)) {
      const std::string k = argv[++i];
      for (int n = 0; n < AudioKindCount; ++n) {
        if (k == KindName(n)) o.ReplayKind = n;
      }
      if (o.ReplayKind < 0) return false;
    } else if (a == "--out" && more(1)) {
      o.Out = argv[++i];
    } else if (a == "--detector" && more(1)) {
      const std::string d = argv[++i];
      o.Settings.Detector = d == "bit" ? BitDetector::BitNoncoherent : BitDetector::WordCoherent;
    } else if (a == "--doubt" && more(1)) {
      o.Settings.MaxDoubt = static_cast<decltype(o.Settings.MaxDoubt)>(std::atof(argv[++i]));
      o.DoubtGiven = true;
    } else if (a == "--only" && more(1)) {
      const std::string w = argv[++i] == std::string("false") ? "audio" : argv[i];
      bool known = false;
      for (int m = 0; m < static_cast<int>(Mode::Count); ++m) {
        o.Run[m] = w == ModeNames[m];
        known = known || o.Run[m];
      }
      if (!known) return false;
    } else {
      return false;
    }
  }
  if (fine) o.SnrStep = 0.1;
  if (o.Threads <= 0) o.Threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (o.Replay) {
    // One case of one mode.
    int modes = 0;
    for (bool r : o.Run) modes += r;
    const bool replayable = o.Run[static_cast<int>(Mode::Wrong)] ||
                            o.Run[static_cast<int>(Mode::Overlap)] ||
                            o.Run[static_cast<int>(Mode::Calibration)] ||
                            (o.Run[static_cast<int>(Mode::Audio)] && o.ReplayKind >= 0);
    if (modes != 1 || !replayable) return false;
  }
  return o.Calls > 0 && o.SnrStep > 0.0 && o.CallsTotal >= 0 && o.Overlaps >= 0 &&
         o.CalibrationCalls >= 0 && o.CalibrationFrom <= o.CalibrationTo;
}

// Runs `jobs` jobs on `threads` threads, each thread with its own `State`.
template <typename State, typename Job>
void RunJobs(int threads, long long jobs, Job&& job) {
  std::atomic<long long> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      State state;
      for (long long j; (j = next++) < jobs;) job(state, j);
    });
  }
  for (std::thread& t : pool) t.join();
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string SymbolText(const DscSymbol* symbols, std::int32_t count) {
  std::string text;
  for (std::int32_t k = 0; k < count; ++k) {
    if (k > 0) text += ' ';
    text += std::to_string(symbols[k]);
  }
  return text;
}

const char* TypeName(CallType type) { return CallCatalogue[static_cast<int>(type) - 1].Enumerator; }

// ---------------------------------------------------------------------------------------------
// Calls on air: one or two calls, each impaired, summed, then noise, band-pass and DC offset.

struct SentCall {
  CallType Type;
  std::uint64_t DetailsSeed;
  Impairments Im;       // of this call alone: no noise, lead, tail, band-pass nor DC offset
  double StartS = 0.0;  // after the lead
  double LevelDb = 0.0;  // relative to the first call
  CallSymbols Symbols;
};

struct OnAir {
  SentCall Calls[2];
  int CallCount = 1;
  double SnrDb = NoNoise;  // of the first call
  double LeadS = 0.0, TailS = 0.0;
  bool BandPass = false;
  double DcOffset = 0.0;
  std::uint64_t NoiseSeed = 1;
};

std::string EmphasisText(Emphasis e) { return e == Emphasis::Pre ? "pre" : e == Emphasis::De ? "de" : "none"; }

std::string Describe(const OnAir& air) {
  char text[512];
  std::string out;
  for (int k = 0; k < air.CallCount; ++k) {
    const SentCall& c = air.Calls[k];
    std::snprintf(text, sizeof text,
                  "%s%s (details %" PRIu64 ") at %.3f s, %+.1f dB: offset %.1f Hz, rate %+.0f ppm, "
                  "balance %+.1f dB, emphasis %s",
                  k ? "; " : "", TypeName(c.Type), c.DetailsSeed, c.StartS, c.LevelDb,
                  c.Im.FrequencyOffsetHz, c.Im.RateErrorPpm, c.Im.ToneBalanceDb,
                  EmphasisText(c.Im.CallEmphasis).c_str());
    out += text;
  }
  std::snprintf(text, sizeof text, "; SNR %.2f dB, lead %.3f s, tail %.3f s, band-pass %s, DC %.0f",
                air.SnrDb, air.LeadS, air.TailS, air.BandPass ? "on" : "off", air.DcOffset);
  return out + text;
}

struct Received {
  std::vector<DecodedCall> Calls;  // of Kind Call only
  int OtherRecords = 0;            // damaged or undecodable frames
};

// One thread's receiver and buffers, made once.
struct Worker {
  std::unique_ptr<Receiver> Rx = std::make_unique<Receiver>();
  std::unique_ptr<SampleBuffer> Clean = std::make_unique<SampleBuffer>();
  std::vector<double> In, Call, Air, Out;
  std::vector<float> Floats;
};

// Feeds `count` samples to `rx` in blocks of at most `block`, handing each batch of records
// to take(records, n).
template <typename Sample, typename Take>
void FeedAll(Receiver& rx, const Sample* samples, std::int64_t count, std::int32_t block, Take&& take) {
  DecodedCall out[16];
  for (std::int64_t at = 0; at < count;) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(block, count - at));
    const FeedResult f = FeedReceiver(rx, samples + at, n, out, 16);
    take(out, f.Calls);
    at += f.Consumed;
  }
}

// Finishes `rx`'s input, handing every record left to take(records, n).
template <typename Take>
void FinishAll(Receiver& rx, Take&& take) {
  DecodedCall out[16];
  std::int32_t n;
  do {
    n = FinishReceiver(rx, out, 16);
    take(out, n);
  } while (n == 16);
}

Received Decode(Worker& w, const float* samples, std::int64_t count, const ReceiverSettings& settings) {
  Received r;
  InitReceiver(*w.Rx, settings);
  const auto take = [&](const DecodedCall* out, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
      if (out[k].Kind == RecordKind::Call) {
        r.Calls.push_back(out[k]);
      } else {
        ++r.OtherRecords;
      }
    }
  };
  FeedAll(*w.Rx, samples, count, 4800, take);
  FinishAll(*w.Rx, take);
  return r;
}

// Renders `air` into w.Floats (full scale 1.0) and fills each call's symbols; false when a call
// could not be prepared.
bool Render(Worker& w, OnAir& air) {
  const std::int32_t lead = static_cast<std::int32_t>(std::lround(air.LeadS * SampleRateHz));
  const std::int32_t tail = static_cast<std::int32_t>(std::lround(air.TailS * SampleRateHz));
  std::int64_t end = 0;
  w.Air.assign(static_cast<std::size_t>(lead), 0.0);
  double firstPower = 0.0;
  for (int k = 0; k < air.CallCount; ++k) {
    SentCall& c = air.Calls[k];
    const RandomCall rc = MakeRandomCall(c.Type, c.DetailsSeed);
    const PreparedCall call = PrepareCall(c.Type, rc.Details, rc.Utc);
    if (call.Refusal != nullptr) return false;
    c.Symbols = call.Symbols;
    const std::int32_t n = RenderBitStream(call.Bits, CallAmplitude, *w.Clean);
    w.In.assign(w.Clean->Samples, w.Clean->Samples + n);
    w.Call.resize(static_cast<std::size_t>(ImpairedLength(n, c.Im)));
    const std::int32_t m = ApplyImpairments(w.In.data(), n, c.Im, w.Call.data(),
                                            static_cast<std::int32_t>(w.Call.size()));
    const std::int64_t at = lead + static_cast<std::int64_t>(std::lround(c.StartS * SampleRateHz));
    if (at + m > static_cast<std::int64_t>(w.Air.size())) w.Air.resize(static_cast<std::size_t>(at + m), 0.0);
    const double gain = std::pow(10.0, c.LevelDb / 20.0);
    double power = 0.0;
    for (std::int32_t i = 0; i < m; ++i) {
      power += w.Call[static_cast<std::size_t>(i)] * w.Call[static_cast<std::size_t>(i)];
      w.Air[static_cast<std::size_t>(at + i)] += gain * w.Call[static_cast<std::size_t>(i)];
    }
    if (k == 0) firstPower = power / std::max(1, m);
    end = std::max(end, at + m);
  }
  end += tail;
  w.Air.resize(static_cast<std::size_t>(end), 0.0);
  if (std::isfinite(air.SnrDb)) {
    const double sigma = NoiseSigmaForSnr(firstPower, air.SnrDb);
    GaussianSource g = MakeGaussianSource(air.NoiseSeed);
    for (double& v : w.Air) v += sigma * NextGaussian(g);
  }
  Impairments post;
  post.BandPass = air.BandPass;
  post.DcOffset = air.DcOffset;
  const auto count = static_cast<std::int32_t>(w.Air.size());
  w.Out.resize(w.Air.size());
  ApplyImpairments(w.Air.data(), count, post, w.Out.data(), count);
  w.Floats.resize(w.Out.size());
  for (std::size_t i = 0; i < w.Out.size(); ++i) w.Floats[i] = static_cast<float>(Headroom * w.Out[i] / 32768.0);
  return true;
}

struct Judged {
  int Exact = 0;  // calls sent that came back, once
  int Wrong = 0;  // calls reported that were not sent, or again
  std::vector<int> WrongIndices;  // into the received calls
};

bool SameSymbols(const DecodedCall& d, const CallSymbols& s) {
  return d.Count == s.Count &&
         std::memcmp(d.Symbols, s.Symbols, static_cast<std::size_t>(d.Count)) == 0;
}

Judged Judge(const OnAir& air, const Received& r) {
  Judged j;
  bool matched[2] = {false, false};
  for (std::size_t i = 0; i < r.Calls.size(); ++i) {
    bool right = false;
    for (int k = 0; k < air.CallCount && !right; ++k) {
      if (!matched[k] && SameSymbols(r.Calls[i], air.Calls[k].Symbols)) {
        matched[k] = right = true;
        ++j.Exact;
      }
    }
    if (!right) {
      ++j.Wrong;
      j.WrongIndices.push_back(static_cast<int>(i));
    }
  }
  return j;
}

// What was sent and received, under `header`.
void ShowCase(const std::string& header, const OnAir& air, const Received& r, const Judged& j) {
  std::printf("%s: %s\n", header.c_str(), Describe(air).c_str());
  for (int k = 0; k < air.CallCount; ++k) {
    std::printf("  sent     %s\n", SymbolText(air.Calls[k].Symbols.Symbols, air.Calls[k].Symbols.Count).c_str());
  }
  for (std::size_t i = 0; i < r.Calls.size(); ++i) {
    const DecodedCall& c = r.Calls[i];
    const bool wrong = std::find(j.WrongIndices.begin(), j.WrongIndices.end(), static_cast<int>(i)) !=
                       j.WrongIndices.end();
    std::printf("  %s %s (samples %" PRId64 " to %" PRId64 ", SNR est %.1f dB, ECC repairs %d, RX copies %d,"
                " doubt %.2g)\n",
                wrong ? "WRONG   " : "received", SymbolText(c.Symbols, c.Count).c_str(), c.FirstSample,
                c.EndSample, c.SnrDb, c.EccRepairs, c.RxCopiesUsed, c.Doubt);
  }
  if (r.Calls.empty()) std::printf("  nothing received\n");
}

// ---------------------------------------------------------------------------------------------
// Random calls and their impairments.

// Any of the impairments render offers, each in about half of the calls.
void DrawImpairments(Draw& d, SentCall& c) {
  if (d.Chance(0.5)) c.Im.FrequencyOffsetHz = d.Range(-50.0, 50.0);
  if (d.Chance(0.5)) c.Im.RateErrorPpm = d.Range(-200.0, 200.0);
  if (d.Chance(0.5)) c.Im.ToneBalanceDb = d.Range(-8.0, 8.0);
  const int e = d.Below(4);
  c.Im.CallEmphasis = e == 0 ? Emphasis::Pre : e == 1 ? Emphasis::De : Emphasis::None;
}

void DrawPath(Draw& d, OnAir& air) {
  air.LeadS = d.Range(0.0, 0.5);
  air.TailS = d.Chance(0.25) ? 0.0 : d.Range(0.0, 0.5);
  air.BandPass = d.Chance(0.5);
  if (d.Chance(0.25)) air.DcOffset = d.Range(-3000.0, 3000.0);
  air.NoiseSeed = d.Next();
}

SentCall DrawCall(Draw& d) {
  SentCall c{};
  c.Type = static_cast<CallType>(1 + d.Below(CallTypeCount));
  c.DetailsSeed = d.Next();
  return c;
}

// One random call at -3 to 12 dB with random impairments.
OnAir WrongCase(std::uint64_t seed) {
  Draw d{seed};
  OnAir air;
  air.Calls[0] = DrawCall(d);
  DrawImpairments(d, air.Calls[0]);
  air.SnrDb = d.Range(-3.0, 12.0);
  DrawPath(d, air);
  return air;
}

// Two random calls, the second starting anywhere in the first or up to 0.2 s after it, at
// -20 to +20 dB to it; each with its own impairments.
OnAir OverlapCase(std::uint64_t seed) {
  Draw d{seed};
  OnAir air;
  air.CallCount = 2;
  air.Calls[0] = DrawCall(d);
  air.Calls[1] = DrawCall(d);
  DrawImpairments(d, air.Calls[0]);
  DrawImpairments(d, air.Calls[1]);
  air.SnrDb = d.Range(-3.0, 12.0);
  air.Calls[1].LevelDb = d.Range(-20.0, 20.0);
  // The longest call lasts about 0.9 s; the offset is drawn over that and cut to the first's
  // length when the first is shorter.
  air.Calls[1].StartS = d.Uniform();
  DrawPath(d, air);
  return air;
}

// The first call's length in seconds, once rendered: puts the second within it or just after.
void FitOverlap(Worker& w, OnAir& air) {
  const RandomCall rc = MakeRandomCall(air.Calls[0].Type, air.Calls[0].DetailsSeed);
  const PreparedCall call = PrepareCall(air.Calls[0].Type, rc.Details, rc.Utc);
  const std::int32_t n = RenderBitStream(call.Bits, CallAmplitude, *w.Clean);
  air.Calls[1].StartS *= n / static_cast<double>(SampleRateHz) + 0.2;
}

std::string ReplayHeader(const char* mode, std::uint64_t seed) {
  return std::string("--only ") + mode + " --replay " + std::to_string(seed);
}

struct CaseTally {
  std::atomic<long long> Cases{0}, Exact{0}, AllExact{0}, Missed{0}, Wrong{0}, CasesWrong{0},
      Other{0};
  std::atomic<int> Printed{0};
  std::mutex Print;
};

void RunCases(const Options& o, Mode mode) {
  const bool overlap = mode == Mode::Overlap;
  const char* name = ModeNames[static_cast<int>(mode)];
  const auto make = [&](Worker& w, std::uint64_t seed) {
    OnAir air = overlap ? OverlapCase(seed) : WrongCase(seed);
    if (overlap) FitOverlap(w, air);
    return air;
  };
  if (o.Replay) {
    Worker w;
    OnAir air = make(w, o.ReplaySeed);
    if (!Render(w, air)) return;
    const Received r = Decode(w, w.Floats.data(), static_cast<std::int64_t>(w.Floats.size()), o.Settings);
    ShowCase(ReplayHeader(name, o.ReplaySeed), air, r, Judge(air, r));
    return;
  }
  const long long total = overlap ? o.Overlaps : o.CallsTotal;
  CaseTally t;
  const auto start = std::chrono::steady_clock::now();
  RunJobs<Worker>(o.Threads, total, [&](Worker& w, long long i) {
    const std::uint64_t seed = Mix(Mix(o.Seed, overlap ? 2 : 1), static_cast<std::uint64_t>(i));
    OnAir air = make(w, seed);
    if (!Render(w, air)) return;
    const Received r = Decode(w, w.Floats.data(), static_cast<std::int64_t>(w.Floats.size()), o.Settings);
    const Judged j = Judge(air, r);
    ++t.Cases;
    t.Exact += j.Exact;
    t.AllExact += j.Exact == air.CallCount;
    t.Missed += air.CallCount - j.Exact;
    t.Wrong += j.Wrong;
    t.CasesWrong += j.Wrong > 0;
    t.Other += r.OtherRecords;
    if (j.Wrong > 0 && t.Printed++ < PrintedAtMost) {
      const std::lock_guard<std::mutex> lock(t.Print);
      ShowCase(ReplayHeader(name, seed), air, r, j);
    }
  });
  const double took = Since(start);
  if (overlap) {
    std::printf("\nOverlaps: %lld pairs of random calls, the second at -20 to +20 dB to the first and\n"
                "starting within it or up to 0.2 s after it, first call at -3 to 12 dB, random\n"
                "impairments (seed %" PRIu64 ", %.0f s on %d threads):\n"
                "  calls exact %lld of %lld, pairs both exact %lld, wrong calls %lld (in %lld pairs),"
                " other records %lld\n",
                t.Cases.load(), o.Seed, took, o.Threads, t.Exact.load(), 2 * t.Cases.load(),
                t.AllExact.load(), t.Wrong.load(), t.CasesWrong.load(), t.Other.load());
  } else {
    std::printf("\nWrong calls: %lld random calls of all %d types at -3 to 12 dB, random impairments\n"
                "(seed %" PRIu64 ", %.0f s on %d threads):\n"
                "  exact %lld, missed %lld, wrong %lld (in %lld calls), other records %lld\n",
                t.Cases.load(), CallTypeCount, o.Seed, took, o.Threads, t.Exact.load(),
                t.Missed.load(), t.Wrong.load(), t.CasesWrong.load(), t.Other.load());
  }
  if (t.Printed > PrintedAtMost) std::printf("  (the first %d shown)\n", PrintedAtMost);
}

// ---------------------------------------------------------------------------------------------
// Sensitivity.

struct Condition {
  const char* Name;
  double BalanceDb;  // alternately this much either way
  double RatePpm;    // alternately either way
  Emphasis CallEmphasis;
  bool BandPass;
};

constexpr Condition Conditions[] = {
    {"plain", 0.0, 0.0, Emphasis::None, false},
    {"balance 6 dB, 100 ppm", 6.0, 100.0, Emphasis::None, false},
    {"FM path, pre-emphasis", 0.0, 0.0, Emphasis::Pre, true},
    {"FM path, de-emphasis", 0.0, 0.0, Emphasis::De, true},
};
constexpr int ConditionCount = 4;

struct Tally {
  std::atomic<int> Exact{0};
  std::atomic<int> Wrong{0};  // reported with symbols other than those sent, or twice
  std::atomic<int> Sent{0};
};

// The lowest grid SNR from which every point reaches 99%, or `points` when none does.
template <typename ShareAt>
int From99(int points, ShareAt&& share) {
  int from = points;
  for (int p = points - 1; p >= 0 && share(p) >= 0.99; --p) from = p;
  return from;
}

void RunSensitivity(const Options& o) {
  std::vector<double> snrs;
  for (int k = 0;; ++k) {
    const double s = o.SnrFrom + k * o.SnrStep;
    if (s > o.SnrTo + 1e-9) break;
    snrs.push_back(s);
  }
  const int points = static_cast<int>(snrs.size());
  // [condition][snr][type]
  std::vector<Tally> tallies(static_cast<std::size_t>(ConditionCount * points * CallTypeCount));
  const auto tally = [&](int c, int p, int t) -> Tally& {
    return tallies[static_cast<std::size_t>((c * points + p) * CallTypeCount + t)];
  };
  const int jobs = ConditionCount * points * CallTypeCount;
  std::atomic<int> printed{0};
  std::mutex print;
  const auto start = std::chrono::steady_clock::now();
  RunJobs<Worker>(o.Threads, jobs, [&](Worker& w, long long job) {
    const int c = static_cast<int>(job / (points * CallTypeCount));
    const int p = static_cast<int>(job / CallTypeCount % points);
    const int type = static_cast<int>(job % CallTypeCount);
    const Condition& cond = Conditions[c];
    Tally& out = tally(c, p, type);
    for (int i = 0; i < o.Calls; ++i) {
      // The same calls and noise at every point and in every condition.
      const std::uint64_t seed = Mix(Mix(o.Seed, static_cast<std::uint64_t>(type)), static_cast<std::uint64_t>(i));
      OnAir air;
      air.Calls[0].Type = static_cast<CallType>(type + 1);
      air.Calls[0].DetailsSeed = seed;
      Impairments& im = air.Calls[0].Im;
      im.ToneBalanceDb = (seed & 1) ? cond.BalanceDb : -cond.BalanceDb;
      im.RateErrorPpm = (seed & 2) ? cond.RatePpm : -cond.RatePpm;
      im.CallEmphasis = cond.CallEmphasis;
      air.BandPass = cond.BandPass;
      air.SnrDb = snrs[static_cast<std::size_t>(p)];
      air.NoiseSeed = Mix(seed, 3);
      air.LeadS = 0.05 + 0.15 * static_cast<double>((seed >> 8) % 1000) / 1000.0;
      air.TailS = 0.1;
      if (!Render(w, air)) continue;
      const Received r = Decode(w, w.Floats.data(), static_cast<std::int64_t>(w.Floats.size()), o.Settings);
      const Judged j = Judge(air, r);
      ++out.Sent;
      if (j.Exact == 1 && j.Wrong == 0) ++out.Exact;
      if (j.Wrong > 0) {
        ++out.Wrong;
        if (printed++ < PrintedAtMost) {
          const std::lock_guard<std::mutex> lock(print);
          ShowCase(std::string("sensitivity, ") + cond.Name + ", call " + std::to_string(i) +
                       " of its type (--seed " + std::to_string(o.Seed) + ")",
                   air, r, j);
        }
      }
    }
  });
  const double took = Since(start);

  std::printf("Sensitivity: %d calls per call type and point, %d types, %.0f s on %d threads\n",
              o.Calls, CallTypeCount, took, o.Threads);
  std::printf("%-7s", "SNR dB");
  for (const Condition& c : Conditions) std::printf(" | %-26s", c.Name);
  std::printf("\n%-7s", "");
  for (int c = 0; c < ConditionCount; ++c) std::printf(" | %8s %10s %6s", "exact %", "worst type", "wrong");
  std::printf("\n");
  const std::string dataPath = o.Out + ".dat";
  std::FILE* data = std::fopen(dataPath.c_str(), "w");
  if (data) {
    std::fprintf(data, "# snr_db");
    for (const char* c : {"plain", "impaired", "fm_pre", "fm_de"}) std::fprintf(data, " %s_exact %s_worst", c, c);
    std::fprintf(data, "\n");
  }
  const auto share = [&](int c, int p, int t) {
    const Tally& x = tally(c, p, t);
    return static_cast<double>(x.Exact) / std::max(1, x.Sent.load());
  };
  const auto overall = [&](int c, int p) {
    int exact = 0, sent = 0;
    for (int t = 0; t < CallTypeCount; ++t) {
      exact += tally(c, p, t).Exact;
      sent += tally(c, p, t).Sent;
    }
    return static_cast<double>(exact) / std::max(1, sent);
  };
  for (int p = 0; p < points; ++p) {
    std::printf("%-7.2f", snrs[static_cast<std::size_t>(p)]);
    if (data) std::fprintf(data, "%.2f", snrs[static_cast<std::size_t>(p)]);
    for (int c = 0; c < ConditionCount; ++c) {
      int wrong = 0;
      double worst = 1.0;
      for (int t = 0; t < CallTypeCount; ++t) {
        wrong += tally(c, p, t).Wrong;
        worst = std::min(worst, share(c, p, t));
      }
      std::printf(" | %8.2f %10.1f %6d", 100.0 * overall(c, p), 100.0 * worst, wrong);
      if (data) std::fprintf(data, " %.5f %.5f", overall(c, p), worst);
    }
    std::printf("\n");
    if (data) std::fprintf(data, "\n");
  }
  if (data) std::fclose(data);

  const auto at = [&](int from) {
    if (from >= points) return std::string("beyond");
    char text[16];
    std::snprintf(text, sizeof text, o.SnrStep < 0.1 ? "%.2f dB" : "%.1f dB", snrs[static_cast<std::size_t>(from)]);
    return std::string(text);
  };
  std::printf("\n99%% exact from (the lowest grid SNR from which every point reaches 99%%; limit %.1f dB):\n",
              LimitDb);
  std::printf("%-26s", "");
  for (const Condition& c : Conditions) std::printf(" %22s", c.Name);
  std::printf("\n%-26s", "all calls");
  for (int c = 0; c < ConditionCount; ++c) {
    std::printf(" %22s", at(From99(points, [&](int p) { return overall(c, p); })).c_str());
  }
  std::printf("\n");
  for (int t = 0; t < CallTypeCount; ++t) {
    std::printf("%-26s", CallCatalogue[t].Enumerator);
    for (int c = 0; c < ConditionCount; ++c) {
      std::printf(" %22s", at(From99(points, [&](int p) { return share(c, p, t); })).c_str());
    }
    std::printf("\n");
  }
  std::printf("%-26s", "worst call type");
  for (int c = 0; c < ConditionCount; ++c) {
    int worst = 0;
    for (int t = 0; t < CallTypeCount; ++t) worst = std::max(worst, From99(points, [&](int p) { return share(c, p, t); }));
    std::printf(" %22s", at(worst).c_str());
  }
  std::printf("\n");

  const std::string plot = o.Out + ".gp";
  if (std::FILE* gp = std::fopen(plot.c_str(), "w")) {
    std::fprintf(gp,
                 "set terminal pngcairo size 900,600\nset output '%s.png'\n"
                 "set xlabel 'SNR in 3 kHz (dB)'\nset ylabel 'calls decoded exactly (%%)'\n"
                 "set grid\nset key bottom right\nset yrange [0:100]\n"
                 "set arrow from %.1f, graph 0 to %.1f, graph 1 nohead dashtype 3 lw 2 lc rgb 'black'\n"
                 "set label 'limit %.1f dB' at %.1f, graph 0.5 right offset -0.5,0\n"
                 "plot '%s' using 1:($2*100) with linespoints title 'plain', "
                 "'' using 1:($4*100) with linespoints title 'tone balance 6 dB, 100 ppm', "
                 "'' using 1:($6*100) with linespoints title 'FM path, pre-emphasis', "
                 "'' using 1:($8*100) with linespoints title 'FM path, de-emphasis', "
                 "99 with lines dashtype 2 title '99%%'\n",
                 o.Out.c_str(), LimitDb, LimitDb, LimitDb, LimitDb, dataPath.c_str());
    std::fclose(gp);
    if (std::system("command -v gnuplot > /dev/null 2>&1") == 0) {
      const std::string cmd = "gnuplot '" + plot + "'";
      if (std::system(cmd.c_str()) == 0) std::printf("\nPlot: %s.png\n", o.Out.c_str());
    }
  }
  std::printf("Data: %s\n", dataPath.c_str());
}

// ---------------------------------------------------------------------------------------------
// Audio that is not DSC, in segments of 0.5 to 10 s, each with its own levels and parameters.

enum AudioKind {
  WhiteNoise, PinkNoise, BrownNoise, SingleTone, DualTone, SwitchingTones, Bell202Afsk,
  DscTonesRandomBits, Fsk300Bd, SpeechLike, Clipped,
};

constexpr const char* KindNames[AudioKindCount] = {
    "white-noise", "pink-noise", "brown-noise", "single-tone", "dual-tone", "switching-tones",
    "bell202-afsk", "fsk1200-1300-2100", "fsk300", "speech-like", "clipped",
};
const char* KindName(int kind) { return KindNames[kind]; }

// Continuous-phase FSK carrying random bits.
struct Fsk {
  double Hz[2] = {1300.0, 2100.0};  // of bit 1 and bit 0
  double Baud = 1200.0;
  double Phase = 0.0, BitClock = 0.0;
  int Bit = 0;
  double Next(Draw& d) {
    BitClock += Baud / SampleRateHz;
    if (BitClock >= 1.0) {
      BitClock -= 1.0;
      Bit = d.Below(2);
    }
    Phase = std::fmod(Phase + TwoPi * Hz[Bit] / SampleRateHz, TwoPi);
    return std::sin(Phase);
  }
};

// A two-pole resonator at `hz` with bandwidth `bw`, for formants.
struct Resonator {
  double A1 = 0.0, A2 = 0.0, Gain = 1.0, Y1 = 0.0, Y2 = 0.0;
  void Set(double hz, double bw) {
    const double r = std::exp(-TwoPi / 2.0 * bw / SampleRateHz);
    A1 = 2.0 * r * std::cos(TwoPi * hz / SampleRateHz);
    A2 = -r * r;
    Gain = 1.0 - r;
  }
  double Step(double x) {
    const double y = Gain * x + A1 * Y1 + A2 * Y2;
    Y2 = Y1;
    Y1 = y;
    return y;
  }
};

struct AudioGenerator {
  int Kind;
  Draw D;
  GaussianSource G;
  std::int64_t SegmentLeft = 0;
  int Sub = 0;  // the kind that Clipped overdrives
  double Level = 0.1, Background = 0.0, Drive = 1.0;
  double Hz[2] = {1300.0, 2100.0}, Phase[2] = {0.0, 0.0};
  double Pink[7] = {}, Brown = 0.0;
  Fsk Modem;
  // Speech-like: syllables of voiced pulses and noise through two formants.
  Resonator Formant[2];
  double Pitch = 120.0, PitchClock = 0.0, Syllable = 0.0, SyllableS = 0.2, Voiced = 0.5;
  bool Pause = false;

  AudioGenerator(int kind, std::uint64_t seed) : Kind(kind), D{seed}, G(MakeGaussianSource(Mix(seed, 9))) {}

  double Tone(int k) {
    Phase[k] = std::fmod(Phase[k] + TwoPi * Hz[k] / SampleRateHz, TwoPi);
    return std::sin(Phase[k]);
  }

  double RandomToneHz() {
    const int pick = D.Below(3);
    return pick == 0 ? 1300.0 : pick == 1 ? 2100.0 : D.Range(300.0, 3000.0);
  }

  void NewSegment() {
    SegmentLeft = static_cast<std::int64_t>(D.Range(0.5, 10.0) * SampleRateHz);
    Sub = Kind == Clipped ? D.Below(Clipped) : Kind;
    Drive = Kind == Clipped ? std::pow(10.0, D.Range(6.0, 30.0) / 20.0) : 1.0;
    Level = std::pow(10.0, D.Range(-40.0, -3.0) / 20.0);
    // Half of the segments with white noise under the signal, 0 to 40 dB below it.
    Background = D.Chance(0.5) ? Level * std::pow(10.0, -D.Range(0.0, 40.0) / 20.0) : 0.0;
    switch (Sub) {
      case SingleTone: Hz[0] = RandomToneHz(); break;
      case DualTone:
        if (D.Chance(0.5)) {
          Hz[0] = 1300.0;
          Hz[1] = 2100.0;
        } else {
          Hz[0] = RandomToneHz();
          Hz[1] = RandomToneHz();
        }
        break;
      case SwitchingTones:
        Hz[0] = 1300.0;
        Hz[1] = 2100.0;
        // Any rate but the DSC's own 1200 Bd and its neighbourhood.
        do {
          Modem.Baud = std::exp(D.Range(std::log(1.0), std::log(4800.0)));
        } while (Modem.Baud > 1100.0 && Modem.Baud < 1300.0);
        break;
      case Bell202Afsk:
        Modem.Hz[0] = 1200.0;
        Modem.Hz[1] = 2200.0;
        Modem.Baud = 1200.0;
        break;
      case DscTonesRandomBits:
        Modem.Hz[0] = 1300.0;
        Modem.Hz[1] = 2100.0;
        Modem.Baud = 1200.0 * (1.0 + D.Range(-200e-6, 200e-6));
        break;
      case Fsk300Bd:
        if (D.Chance(0.5)) {
          Modem.Hz[0] = 1300.0;
          Modem.Hz[1] = 2100.0;
        } else {
          Modem.Hz[0] = 1270.0;
          Modem.Hz[1] = 1070.0;
        }
        Modem.Baud = 300.0;
        break;
      default: break;
    }
  }

  double Noise() { return NextGaussian(G); }

  double PinkNext() {
    // Paul Kellet's filter of white noise: -3 dB an octave.
    const double w = Noise();
    double* b = Pink;
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    const double y = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
    return 0.2 * y;
  }

  double SpeechNext() {
    Syllable += 1.0 / SampleRateHz;
    if (Syllable >= SyllableS) {
      Syllable = 0.0;
      SyllableS = D.Range(0.08, 0.4);
      Pause = D.Chance(0.25);
      Pitch = D.Range(80.0, 260.0);
      Voiced = D.Uniform();
      Formant[0].Set(D.Range(250.0, 900.0), 80.0);
      Formant[1].Set(D.Range(800.0, 2800.0), 120.0);
    }
    if (Pause) return 0.0;
    PitchClock += Pitch / SampleRateHz;
    double source = (1.0 - Voiced) * 0.3 * Noise();
    if (PitchClock >= 1.0) {
      PitchClock -= 1.0;
      source += Voiced * 8.0;
    }
    const double envelope = std::sin(TwoPi / 2.0 * Syllable / SyllableS);
    return envelope * 4.0 * (Formant[0].Step(source) + 0.6 * Formant[1].Step(source));
  }

  double Signal() {
    switch (Sub) {
      case WhiteNoise: return Noise();
      case PinkNoise: return PinkNext();
      case BrownNoise: Brown = 0.998 * Brown + 0.06 * Noise(); return Brown;
      case SingleTone: return Tone(0);
      case DualTone: return 0.5 * (Tone(0) + Tone(1));
      case SwitchingTones: {
        // Alternate tones, continuous phase, switched at Modem.Baud.
        Modem.BitClock += Modem.Baud / SampleRateHz;
        if (Modem.BitClock >= 1.0) {
          Modem.BitClock -= 1.0;
          Modem.Bit ^= 1;
        }
        Modem.Phase = std::fmod(Modem.Phase + TwoPi * Hz[Modem.Bit] / SampleRateHz, TwoPi);
        return std::sin(Modem.Phase);
      }
      case Bell202Afsk:
      case DscTonesRandomBits:
      case Fsk300Bd: return Modem.Next(D);
      case SpeechLike: return SpeechNext();
      default: return 0.0;
    }
  }

  float Next() {
    if (SegmentLeft-- <= 0) NewSegment();
    double v = Level * Signal() + Background * Noise();
    if (Kind == Clipped) v = std::clamp(v * Drive, -1.0, 1.0);
    return static_cast<float>(v);
  }
};

constexpr double AudioChunkSeconds = 600.0;

struct AudioWorker {
  std::unique_ptr<Receiver> Rx = std::make_unique<Receiver>();
  std::vector<float> Block = std::vector<float>(4800);
};

// Feeds a chunk of `kind` from `seed` and gives the calls reported.
std::vector<DecodedCall> RunAudioChunk(AudioWorker& w, int kind, std::uint64_t seed,
                                       const ReceiverSettings& settings) {
  std::vector<DecodedCall> calls;
  AudioGenerator gen(kind, seed);
  InitReceiver(*w.Rx, settings);
  const auto take = [&](const DecodedCall* out, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
      if (out[k].Kind == RecordKind::Call) calls.push_back(out[k]);
    }
  };
  const auto total = static_cast<std::int64_t>(AudioChunkSeconds * SampleRateHz);
  const auto block = static_cast<std::int32_t>(w.Block.size());
  for (std::int64_t done = 0; done < total; done += block) {
    for (float& s : w.Block) s = gen.Next();
    FeedAll(*w.Rx, w.Block.data(), block, block, take);
  }
  FinishAll(*w.Rx, take);
  return calls;
}

void ShowFalseCalls(int kind, std::uint64_t seed, const std::vector<DecodedCall>& calls) {
  for (const DecodedCall& c : calls) {
    std::printf("audio --kind %s --replay %" PRIu64 ": call at %.3f s, %s, SNR est %.1f dB, ECC repairs %d:\n  %s\n",
                KindName(kind), seed, static_cast<double>(c.FirstSample) / SampleRateHz,
                c.Type == CallType::None ? "no call type" : TypeName(c.Type), c.SnrDb, c.EccRepairs,
                SymbolText(c.Symbols, c.Count).c_str());
  }
}

void RunAudio(const Options& o) {
  if (o.Replay) {
    AudioWorker w;
    const std::vector<DecodedCall> calls = RunAudioChunk(w, o.ReplayKind, o.ReplaySeed, o.Settings);
    ShowFalseCalls(o.ReplayKind, o.ReplaySeed, calls);
    std::printf("%zu calls in %.0f s of %s\n", calls.size(), AudioChunkSeconds, KindName(o.ReplayKind));
    return;
  }
  const long long perKind = std::max<long long>(
      1, std::llround(std::ceil(o.AudioHours * 3600.0 / AudioKindCount / AudioChunkSeconds)));
  std::atomic<long long> calls[AudioKindCount] = {};
  std::atomic<int> printed{0};
  std::mutex print;
  const auto start = std::chrono::steady_clock::now();
  RunJobs<AudioWorker>(o.Threads, perKind * AudioKindCount, [&](AudioWorker& w, long long job) {
    const int kind = static_cast<int>(job % AudioKindCount);
    const std::uint64_t seed = Mix(Mix(o.Seed, 4), static_cast<std::uint64_t>(job));
    const std::vector<DecodedCall> found = RunAudioChunk(w, kind, seed, o.Settings);
    calls[kind] += static_cast<long long>(found.size());
    if (!found.empty() && printed++ < PrintedAtMost) {
      const std::lock_guard<std::mutex> lock(print);
      ShowFalseCalls(kind, seed, found);
    }
  });
  long long all = 0;
  for (const auto& c : calls) all += c;
  std::printf("\nFalse calls: %lld in %.1f h of audio that is not DSC, %.1f h of each kind (%.0f s on %d threads):\n",
              all, static_cast<double>(perKind * AudioKindCount) * AudioChunkSeconds / 3600.0,
              static_cast<double>(perKind) * AudioChunkSeconds / 3600.0, Since(start), o.Threads);
  for (int k = 0; k < AudioKindCount; ++k) std::printf("  %-20s %lld\n", KindName(k), calls[k].load());
}

// ---------------------------------------------------------------------------------------------
// Speed and the demodulators.

// Bit by bit, at the right timing: the two tones' correlations over a bit against an FM
// discriminator (the phase step of the signal mixed to the centre frequency and smoothed
// over half a bit), as bit error rates per SNR.
void RunDemodulators(const Options& o) {
  constexpr int Bits = 1000;
  constexpr int Runs = 40;
  constexpr int Smooth = 20;
  std::printf("\nDemodulators, bit error rate from %d random bits a point:\n%-7s %12s %14s\n",
              Bits * Runs, "SNR dB", "correlators", "discriminator");
  std::vector<std::uint8_t> bits(Bits);
  std::vector<std::int16_t> clean(Bits * 40);
  std::vector<double> x(clean.size());
  for (double snr = 0.0; snr <= 12.0 + 1e-9; snr += 1.0) {
    long errorsA = 0, errorsB = 0;
    for (int run = 0; run < Runs; ++run) {
      std::uint64_t seed = Mix(static_cast<std::uint64_t>(snr * 10.0), static_cast<std::uint64_t>(run));
      for (std::uint8_t& b : bits) b = static_cast<std::uint8_t>((seed = Mix(seed, 1)) & 1);
      ModulateFsk(bits.data(), Bits, VhfModem, 0.5, clean.data());
      double power = 0.0;
      for (std::int16_t v : clean) power += static_cast<double>(v) * v;
      const double sigma = NoiseSigmaForSnr(power / static_cast<double>(clean.size()), snr);
      GaussianSource g = MakeGaussianSource(seed);
      for (std::size_t n = 0; n < x.size(); ++n) x[n] = clean[n] + sigma * NextGaussian(g);
      // Discriminator: mixed to the centre, smoothed, phase steps summed over each bit.
      std::vector<double> step(x.size(), 0.0);
      double sumRe = 0.0, sumIm = 0.0, lastRe = 0.0, lastIm = 0.0;
      std::vector<double> re(x.size()), im(x.size());
      for (std::size_t n = 0; n < x.size(); ++n) {
        const double w = TwoPi * VhfModem.CentreHz / SampleRateHz * static_cast<double>(n);
        re[n] = x[n] * std::cos(w);
        im[n] = -x[n] * std::sin(w);
        sumRe += re[n];
        sumIm += im[n];
        if (n >= Smooth) {
          sumRe -= re[n - Smooth];
          sumIm -= im[n - Smooth];
        }
        step[n] = std::atan2(sumIm * lastRe - sumRe * lastIm, sumRe * lastRe + sumIm * lastIm);
        lastRe = sumRe;
        lastIm = sumIm;
      }
      for (int k = 0; k < Bits; ++k) {
        double e[2];
        const double hz[2] = {VhfModem.OneToneHz(), VhfModem.ZeroToneHz()};
        for (int t = 0; t < 2; ++t) {
          double cr = 0.0, ci = 0.0;
          for (int n = 0; n < 40; ++n) {
            const double w = TwoPi * hz[t] * n / SampleRateHz;
            cr += x[static_cast<std::size_t>(40 * k + n)] * std::cos(w);
            ci -= x[static_cast<std::size_t>(40 * k + n)] * std::sin(w);
          }
          e[t] = cr * cr + ci * ci;
        }
        errorsA += (e[0] > e[1]) != (bits[static_cast<std::size_t>(k)] != 0);
        // The smoothing delays by half its length.
        double f = 0.0;
        for (int n = Smooth / 2; n < 40 + Smooth / 2; ++n) {
          const std::size_t i = static_cast<std::size_t>(40 * k + n);
          if (i < step.size()) f += step[i];
        }
        errorsB += (f < 0.0) != (bits[static_cast<std::size_t>(k)] != 0);
      }
    }
    std::printf("%-7.1f %12.2e %14.2e\n", snr, static_cast<double>(errorsA) / (Bits * Runs),
                static_cast<double>(errorsB) / (Bits * Runs));
  }
  (void)o;
}

void RunSpeed(const Options& o) {
  // A recording's worth: noise with a call every six seconds at 10 dB.
  const auto length = static_cast<std::int32_t>(o.SpeedSeconds * SampleRateHz);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(length));
  GaussianSource g = MakeGaussianSource(99);
  auto clean = std::make_unique<SampleBuffer>();
  const RandomCall rc = MakeRandomCall(CallType::RoutineIndividual, 5);
  const PreparedCall call = PrepareCall(CallType::RoutineIndividual, rc.Details, rc.Utc);
  const std::int32_t n = RenderBitStream(call.Bits, 0.5, *clean);
  const double sigma = NoiseSigmaForSnr(0.5 * 0.5 * 32767.0 * 32767.0 / 2.0, 10.0);
  int sent = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    const std::int32_t in = i % (6 * ProgramSampleFormat.RateHz) - ProgramSampleFormat.RateHz;
    double v = sigma * NextGaussian(g);
    if (in >= 0 && in < n) v += clean->Samples[in];
    if (in == 0) ++sent;
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::clamp(std::round(v), -32768.0, 32767.0));
  }
  auto rx = std::make_unique<Receiver>();
  double best = 1e30;
  int found = 0;
  for (int run = 0; run < 5; ++run) {
    InitReceiver(*rx, o.Settings);
    found = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const auto tally = [&](const DecodedCall*, std::int32_t calls) { found += calls; };
    FeedAll(*rx, samples.data(), length, 4800, tally);
    FinishAll(*rx, tally);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("\nSpeed: %.1f s of input (%d calls sent, %d decoded) in %.3f s on one core: %.0f times real time\n",
              o.SpeedSeconds, sent, found, best, o.SpeedSeconds / best);
}


// ---------------------------------------------------------------------------------------------
// Calibration: whether a call reported with doubt d is wrong about d of the time. Random calls
// of random types with random impairments, as the wrong calls mode draws them, but near the
// noise (where doubts are neither 0 nor 1) and reported at a loose doubt, so that enough of
// them are wrong to count. Per decade of doubt, by impairment: the calls reported, the wrong
// ones, and the doubts added up (the wrong ones to be expected).

constexpr int DoubtDecades = 10;  // [1e-1, 1), ..., [1e-9, 1e-8), then below 1e-9
constexpr int ClassCount = 4;
constexpr const char* ClassNames[ClassCount] = {
    "all", "tone balance 4 dB or more", "frequency offset 30 Hz or more", "neither of those"};

struct DoubtBin {
  long long Calls = 0, Wrong = 0;
  double Expected = 0.0;
};

int DecadeOf(double doubt) {
  for (int k = 0; k < DoubtDecades - 1; ++k) {
    if (doubt >= std::pow(10.0, -(k + 1))) return k;
  }
  return DoubtDecades - 1;
}

std::string DecadeText(int k) {
  char text[32];
  if (k == DoubtDecades - 1) {
    std::snprintf(text, sizeof text, "below 1e-%d", k);
  } else {
    std::snprintf(text, sizeof text, "1e-%d to 1e-%d", k + 1, k);
  }
  return text;
}

// The positions at which `got` differs from `sent`, each as position:XOR in binary.
std::string Difference(const DecodedCall& got, const CallSymbols& sent) {
  if (got.Count != sent.Count) return "of another length";
  std::string out;
  for (int k = 0; k < got.Count; ++k) {
    const int x = got.Symbols[k] ^ sent.Symbols[k];
    if (x == 0) continue;
    char text[24];
    std::snprintf(text, sizeof text, "%s%d:", out.empty() ? "" : " ", k);
    out += text;
    for (int b = 6; b >= 0; --b) out += (x >> b) & 1 ? '1' : '0';
  }
  return out;
}

// One calibration case: a random call as the wrong calls mode draws it, at an SNR near the noise.
OnAir CalibrationCase(const Options& o, std::uint64_t seed) {
  OnAir air = WrongCase(seed);
  Draw d{Mix(seed, 5)};
  air.SnrDb = d.Range(o.CalibrationFrom, o.CalibrationTo);
  return air;
}

void RunCalibration(const Options& o) {
  ReceiverSettings settings = o.Settings;
  if (!o.DoubtGiven) settings.MaxDoubt = 0.1;
  if (o.Replay) {
    Worker w;
    OnAir air = CalibrationCase(o, o.ReplaySeed);
    if (!Render(w, air)) return;
    const Received r = Decode(w, w.Floats.data(), static_cast<std::int64_t>(w.Floats.size()), settings);
    ShowCase(ReplayHeader("calibration", o.ReplaySeed), air, r, Judge(air, r));
    for (const DecodedCall& c : r.Calls) std::printf("  doubt %.3g\n", c.Doubt);
    return;
  }
  std::vector<DoubtBin> bins(static_cast<std::size_t>(ClassCount * DoubtDecades));
  long long cases = 0, exact = 0;
  int printed = 0;
  std::mutex lock;
  const auto start = std::chrono::steady_clock::now();
  RunJobs<Worker>(o.Threads, o.CalibrationCalls, [&](Worker& w, long long i) {
    const std::uint64_t seed = Mix(Mix(o.Seed, 4), static_cast<std::uint64_t>(i));
    OnAir air = CalibrationCase(o, seed);
    if (!Render(w, air)) return;
    const Received r = Decode(w, w.Floats.data(), static_cast<std::int64_t>(w.Floats.size()), settings);
    const Judged j = Judge(air, r);
    const Impairments& im = air.Calls[0].Im;
    const bool tilt = std::fabs(im.ToneBalanceDb) >= 4.0;
    const bool offset = std::fabs(im.FrequencyOffsetHz) >= 30.0;
    const std::lock_guard<std::mutex> guard(lock);
    ++cases;
    exact += j.Exact;
    for (std::size_t c = 0; c < r.Calls.size(); ++c) {
      const double doubt = r.Calls[c].Doubt;
      const bool wrong = std::find(j.WrongIndices.begin(), j.WrongIndices.end(),
                                   static_cast<int>(c)) != j.WrongIndices.end();
      const bool in[ClassCount] = {true, tilt, offset, !tilt && !offset};
      for (int k = 0; k < ClassCount; ++k) {
        if (!in[k]) continue;
        DoubtBin& b = bins[static_cast<std::size_t>(k * DoubtDecades + DecadeOf(doubt))];
        ++b.Calls;
        b.Wrong += wrong;
        b.Expected += doubt;
      }
      if (wrong && doubt < 1e-3 && printed++ < PrintedAtMost) {
        std::printf("doubt %.2e, %s: %s: differs at %s\n", doubt,
                    ReplayHeader("calibration", seed).c_str(), Describe(air).c_str(),
                    Difference(r.Calls[c], air.Calls[0].Symbols).c_str());
      }
    }
  });
  std::printf("\nCalibration: %lld random calls at %.1f to %.1f dB, random impairments, reported at a\n"
              "doubt of at most %g (seed %" PRIu64 ", %.0f s on %d threads): %lld exact.\n",
              cases, o.CalibrationFrom, o.CalibrationTo, static_cast<double>(settings.MaxDoubt),
              o.Seed, Since(start), o.Threads, exact);
  for (int k = 0; k < ClassCount; ++k) {
    std::printf("\n%s:\n  %-18s %10s %8s %12s %10s\n", ClassNames[k], "doubt", "calls", "wrong",
                "expected", "ratio");
    long long tailWrong = 0;
    double tailExpected = 0.0;
    for (int b = 0; b < DoubtDecades; ++b) {
      const DoubtBin& bin = bins[static_cast<std::size_t>(k * DoubtDecades + b)];
      if (bin.Calls == 0) continue;
      std::printf("  %-18s %10lld %8lld %12.3g %10.2f\n", DecadeText(b).c_str(), bin.Calls,
                  bin.Wrong, bin.Expected, bin.Expected > 0.0 ? static_cast<double>(bin.Wrong) / bin.Expected : 0.0);
      if (b >= 2) {
        tailWrong += bin.Wrong;
        tailExpected += bin.Expected;
      }
    }
    std::printf("  %-18s %10s %8lld %12.3g %10.2f\n", "below 1e-2", "", tailWrong, tailExpected,
                tailExpected > 0.0 ? static_cast<double>(tailWrong) / tailExpected : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    Usage();
    return 2;
  }
  std::printf("Detector: %s, doubt at most %g\n\n",
              o.Settings.Detector == BitDetector::WordCoherent ? "word coherent" : "bit noncoherent",
              static_cast<double>(o.Settings.MaxDoubt));
  const auto run = [&](Mode m) { return o.Run[static_cast<int>(m)]; };
  if (run(Mode::Sensitivity)) RunSensitivity(o);
  if (run(Mode::Wrong)) RunCases(o, Mode::Wrong);
  if (run(Mode::Overlap)) RunCases(o, Mode::Overlap);
  if (run(Mode::Audio)) RunAudio(o);
  if (run(Mode::Speed)) RunSpeed(o);
  if (run(Mode::Demod)) RunDemodulators(o);
  if (run(Mode::Calibration)) RunCalibration(o);
  return 0;
}
