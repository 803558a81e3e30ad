// How well and how fast the receiver decodes: calls decoded exactly per SNR over every call
// type, plain and impaired; false calls in an hour of noise; speed on one core; and two
// demodulators bit by bit. Goals: 99% at 5.0 dB (6.0 impaired), no false call, 1000x.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "decoding/receiver.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "tests/support/random_details.h"

namespace {

struct Options {
  int Calls = 100;  // per call type and SNR point
  double SnrFrom = 0.0, SnrTo = 12.0, SnrStep = 0.5;
  double NoiseHours = 1.0;
  double SpeedSeconds = 60.0;
  int Threads = 0;
  std::string Out = "decoder_sensitivity";
  ReceiverSettings Settings;
  bool Sensitivity = true, FalseCalls = true, Speed = true, Demodulators = true;
};

void Usage() {
  std::printf(
      "decoder_bench [--calls N] [--snr FROM TO STEP] [--noise-hours H] [--speed-seconds S]\n"
      "              [--threads N] [--out PREFIX] [--detector word|bit] [--doubt D]\n"
      "              [--only sensitivity|false|speed|demod]\n");
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto more = [&](int n) { return i + n < argc; };
    if (a == "--calls" && more(1)) {
      o.Calls = std::atoi(argv[++i]);
    } else if (a == "--snr" && more(3)) {
      o.SnrFrom = std::atof(argv[++i]);
      o.SnrTo = std::atof(argv[++i]);
      o.SnrStep = std::atof(argv[++i]);
    } else if (a == "--noise-hours" && more(1)) {
      o.NoiseHours = std::atof(argv[++i]);
    } else if (a == "--speed-seconds" && more(1)) {
      o.SpeedSeconds = std::atof(argv[++i]);
    } else if (a == "--threads" && more(1)) {
      o.Threads = std::atoi(argv[++i]);
    } else if (a == "--out" && more(1)) {
      o.Out = argv[++i];
    } else if (a == "--detector" && more(1)) {
      const std::string d = argv[++i];
      o.Settings.Detector = d == "bit" ? BitDetector::BitNoncoherent : BitDetector::WordCoherent;
    } else if (a == "--doubt" && more(1)) {
      o.Settings.MaxDoubt = std::atof(argv[++i]);
    } else if (a == "--only" && more(1)) {
      const std::string w = argv[++i];
      o.Sensitivity = w == "sensitivity";
      o.FalseCalls = w == "false";
      o.Speed = w == "speed";
      o.Demodulators = w == "demod";
    } else {
      return false;
    }
  }
  if (o.Threads <= 0) o.Threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return o.Calls > 0 && o.SnrStep > 0.0;
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct Condition {
  const char* Name;
  double BalanceDb;  // alternately this much either way
  double RatePpm;    // alternately either way
};

constexpr Condition Conditions[] = {
    {"plain", 0.0, 0.0},
    {"balance 6 dB, 100 ppm", 6.0, 100.0},
};
constexpr int ConditionCount = 2;

struct Tally {
  std::atomic<int> Exact{0};
  std::atomic<int> Wrong{0};  // reported with symbols other than those sent, or twice
  std::atomic<int> Sent{0};
};

// One thread's receiver and buffers, made once.
struct Worker {
  std::unique_ptr<Receiver> Rx = std::make_unique<Receiver>();
  std::unique_ptr<SampleBuffer> Clean = std::make_unique<SampleBuffer>();
  std::vector<std::int16_t> Impaired = std::vector<std::int16_t>(SampleBufferCapacity);
};

// Sends one call at `snrDb` and says whether it came back exactly (1), not at all (0) or
// wrong (-1).
int SendOne(Worker& w, const Options& o, const Condition& c, CallType type, double snrDb,
            std::uint64_t seed) {
  const RandomCall rc = MakeRandomCall(type, seed);
  const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
  if (call.Refusal != nullptr) return 0;
  const std::int32_t n = RenderBitStream(call.Bits, 0.5, *w.Clean);
  Impairments im;
  im.SnrDb = snrDb;
  im.Seed = seed;
  im.ToneBalanceDb = (seed & 1) ? c.BalanceDb : -c.BalanceDb;
  im.RateErrorPpm = (seed & 2) ? c.RatePpm : -c.RatePpm;
  im.LeadS = 0.05 + 0.15 * static_cast<double>((seed >> 8) % 1000) / 1000.0;
  im.TailS = 0.1;
  const std::int32_t total = ApplyImpairments(w.Clean->Samples, n, im, w.Impaired.data(),
                                              static_cast<std::int32_t>(w.Impaired.size()));
  InitReceiver(*w.Rx, o.Settings);
  DecodedCall out[8];
  int got = 0;
  std::int32_t at = 0;
  while (at < total && got < 8) {
    const FeedResult f = FeedReceiver(*w.Rx, w.Impaired.data() + at, total - at, out + got, 8 - got);
    got += f.Calls;
    at += f.Consumed;
  }
  got += FinishReceiver(*w.Rx, out + got, 8 - got);
  // A second report of the one call sent is a false call as much as a wrong one.
  int result = got > 1 ? -1 : 0;
  for (int i = 0; i < got && result == 0; ++i) {
    const bool same = out[i].Count == call.Symbols.Count &&
                      std::memcmp(out[i].Symbols, call.Symbols.Symbols,
                                  static_cast<std::size_t>(out[i].Count)) == 0;
    if (!same) {
      if (std::getenv("DECODER_BENCH_SHOW_WRONG") != nullptr) {
        std::string sent, received;
        for (int k = 0; k < call.Symbols.Count; ++k) sent += ' ' + std::to_string(call.Symbols.Symbols[k]);
        for (int k = 0; k < out[i].Count; ++k) received += ' ' + std::to_string(out[i].Symbols[k]);
        std::fprintf(stderr, "wrong at %.1f dB, %s, repairs %d, snr est %.1f:\n sent%s\n  got%s\n", snrDb,
                     CallCatalogue[static_cast<int>(type) - 1].Enumerator, out[i].EccRepairs,
                     out[i].SnrDb, sent.c_str(), received.c_str());
      }
      return -1;
    }
    result = 1;
  }
  return result;
}

void RunSensitivity(const Options& o) {
  std::vector<double> snrs;
  for (double s = o.SnrFrom; s <= o.SnrTo + 1e-9; s += o.SnrStep) snrs.push_back(s);
  const int points = static_cast<int>(snrs.size());
  // [condition][snr][type]
  std::vector<Tally> tallies(static_cast<std::size_t>(ConditionCount * points * CallTypeCount));
  const auto tally = [&](int c, int p, int t) -> Tally& {
    return tallies[static_cast<std::size_t>((c * points + p) * CallTypeCount + t)];
  };
  std::atomic<int> next{0};
  const int jobs = ConditionCount * points * CallTypeCount;
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < o.Threads; ++t) {
    threads.emplace_back([&] {
      Worker w;
      for (int job; (job = next++) < jobs;) {
        const int c = job / (points * CallTypeCount);
        const int p = job / CallTypeCount % points;
        const int type = job % CallTypeCount;
        Tally& out = tally(c, p, type);
        for (int i = 0; i < o.Calls; ++i) {
          const std::uint64_t seed = Mix(Mix(static_cast<std::uint64_t>(job), 77), static_cast<std::uint64_t>(i));
          const int r = SendOne(w, o, Conditions[c], static_cast<CallType>(type + 1), snrs[static_cast<std::size_t>(p)], seed);
          ++out.Sent;
          if (r > 0) ++out.Exact;
          if (r < 0) ++out.Wrong;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("Sensitivity: %d calls per call type and point, %d types, %.0f s on %d threads\n",
              o.Calls, CallTypeCount, took, o.Threads);
  std::printf("%-7s", "SNR dB");
  for (const Condition& c : Conditions) std::printf(" | %-30s", c.Name);
  std::printf("\n%-7s", "");
  for (int c = 0; c < ConditionCount; ++c) std::printf(" | %8s %10s %9s", "exact %", "worst type", "wrong");
  std::printf("\n");
  const std::string dataPath = o.Out + ".dat";
  std::FILE* data = std::fopen(dataPath.c_str(), "w");
  if (data) std::fprintf(data, "# snr_db plain_exact plain_worst impaired_exact impaired_worst\n");
  for (int p = 0; p < points; ++p) {
    std::printf("%-7.1f", snrs[static_cast<std::size_t>(p)]);
    if (data) std::fprintf(data, "%.2f", snrs[static_cast<std::size_t>(p)]);
    for (int c = 0; c < ConditionCount; ++c) {
      int exact = 0, sent = 0, wrong = 0;
      double worst = 1.0;
      for (int t = 0; t < CallTypeCount; ++t) {
        const Tally& x = tally(c, p, t);
        exact += x.Exact;
        sent += x.Sent;
        wrong += x.Wrong;
        worst = std::min(worst, static_cast<double>(x.Exact) / std::max(1, x.Sent.load()));
      }
      const double share = static_cast<double>(exact) / std::max(1, sent);
      std::printf(" | %8.2f %10.1f %9d", 100.0 * share, 100.0 * worst, wrong);
      if (data) std::fprintf(data, " %.5f %.5f", share, worst);
    }
    std::printf("\n");
    if (data) std::fprintf(data, "\n");
  }
  if (data) std::fclose(data);

  // Per call type: the lowest SNR from which every point reaches 99%.
  std::printf("\nPer call type, the SNR from which every point decodes 99%% exactly:\n");
  for (int c = 0; c < ConditionCount; ++c) {
    std::printf("  %s:\n", Conditions[c].Name);
    for (int t = 0; t < CallTypeCount; ++t) {
      int from = points;
      for (int p = points - 1; p >= 0; --p) {
        const Tally& x = tally(c, p, t);
        if (x.Exact < 0.99 * x.Sent) break;
        from = p;
      }
      std::printf("    %-26s %s\n", CallCatalogue[t].Enumerator,
                  from < points ? (std::to_string(snrs[static_cast<std::size_t>(from)]).substr(0, 4) + " dB").c_str()
                                : "not within the range");
    }
  }

  const std::string plot = o.Out + ".gp";
  if (std::FILE* gp = std::fopen(plot.c_str(), "w")) {
    std::fprintf(gp,
                 "set terminal pngcairo size 900,600\nset output '%s.png'\n"
                 "set xlabel 'SNR in 3 kHz (dB)'\nset ylabel 'calls decoded exactly (%%)'\n"
                 "set grid\nset key bottom right\nset yrange [0:100]\n"
                 "plot '%s' using 1:($2*100) with linespoints title 'plain', "
                 "'' using 1:($4*100) with linespoints title 'tone balance 6 dB, 100 ppm', "
                 "99 with lines dashtype 2 title '99%%'\n",
                 o.Out.c_str(), dataPath.c_str());
    std::fclose(gp);
    if (std::system("command -v gnuplot > /dev/null 2>&1") == 0) {
      const std::string cmd = "gnuplot '" + plot + "'";
      if (std::system(cmd.c_str()) == 0) std::printf("\nPlot: %s.png\n", o.Out.c_str());
    }
  }
  std::printf("Data: %s\n", dataPath.c_str());
}

void RunFalseCalls(const Options& o) {
  const auto total = static_cast<std::int64_t>(o.NoiseHours * 3600.0 * SampleRateHz);
  const std::int64_t share = (total + o.Threads - 1) / o.Threads;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < o.Threads; ++t) {
    threads.emplace_back([&, t] {
      auto rx = std::make_unique<Receiver>();
      InitReceiver(*rx, o.Settings);
      GaussianSource g = MakeGaussianSource(Mix(4242, static_cast<std::uint64_t>(t)));
      std::vector<std::int16_t> block(ProgramSampleFormat.RateHz);
      DecodedCall out[8];
      for (std::int64_t done = 0; done < share; done += static_cast<std::int64_t>(block.size())) {
        for (std::int16_t& s : block) {
          double v = std::round(3000.0 * NextGaussian(g));
          v = std::clamp(v, -32768.0, 32767.0);
          s = static_cast<std::int16_t>(v);
        }
        std::int32_t at = 0;
        while (at < static_cast<std::int32_t>(block.size())) {
          const FeedResult f = FeedReceiver(*rx, block.data() + at,
                                            static_cast<std::int32_t>(block.size()) - at, out, 8);
          calls += f.Calls;
          at += f.Consumed;
        }
      }
      calls += FinishReceiver(*rx, out, 8);
    });
  }
  for (std::thread& t : threads) t.join();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("\nFalse calls: %d in %.2f h of white noise (%.0f s on %d threads)\n", calls.load(),
              static_cast<double>(share * o.Threads) / SampleRateHz / 3600.0, took, o.Threads);
}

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
    DecodedCall out[16];
    found = 0;
    const auto t0 = std::chrono::steady_clock::now();
    std::int32_t at = 0;
    while (at < length) {
      const std::int32_t block = std::min<std::int32_t>(4800, length - at);
      std::int32_t done = 0;
      while (done < block) {
        const FeedResult f = FeedReceiver(*rx, samples.data() + at + done, block - done, out, 16);
        found += f.Calls;
        done += f.Consumed;
      }
      at += block;
    }
    found += FinishReceiver(*rx, out, 16);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("\nSpeed: %.1f s of input (%d calls sent, %d decoded) in %.3f s on one core: %.0f times real time\n",
              o.SpeedSeconds, sent, found, best, o.SpeedSeconds / best);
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
              o.Settings.MaxDoubt);
  if (o.Sensitivity) RunSensitivity(o);
  if (o.FalseCalls) RunFalseCalls(o);
  if (o.Speed) RunSpeed(o);
  if (o.Demodulators) RunDemodulators(o);
  return 0;
}
