// The input resampler: half-band decimators by two while the rate stays at or above twice
// the receiver's, then one polyphase stage by the exact ratio of the two rates. The receiver
// reads only its tones' band, so the filters keep just that band flat and stop only what
// would fold into the band below CleanHz; short filters follow. Plain C++ with the
// compiler's vector types, the same on every platform.
#include "cli/input_resampler.h"

#include <cmath>
#include <cstring>
#include <numeric>

#include "encoding/modem.h"

namespace {

constexpr double PassHz = 3400.0;     // flat to here: the tones and their sidebands
constexpr double CleanHz = 12000.0;   // no alias lands below this when the rate falls
constexpr double StopBandDb = 80.0;   // far below a 16-bit input's own noise
constexpr std::int64_t MaxPhases = 1024;  // more phases are interpolated from these
constexpr double Pi = 3.141592653589793;

using V4 = float __attribute__((vector_size(16)));

V4 Load(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Kaiser's window at `t` in [-1, 1] for StopBandDb, and the span in samples it needs for a
// transition `width` (in cycles per sample) at that attenuation.
double Kaiser(double t) {
  const double beta = 0.1102 * (StopBandDb - 8.7);
  return t * t >= 1.0 ? 0.0 : BesselI0(beta * std::sqrt(1.0 - t * t)) / BesselI0(beta);
}

double KaiserSpan(double width) { return (StopBandDb - 7.95) / (2.285 * 2.0 * Pi * width); }

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(Pi * x) / (Pi * x); }

// Halves the rate: y[m] = x[2m - c]/2 + sum_q h_q (x[2m - c - 2q - 1] + x[2m - c + 2q + 1]),
// c = 2 Q - 1 input samples late.
struct HalfBand {
  std::vector<float> Taps;  // h_q, q < Q
  std::vector<float> In;    // samples not yet consumed, from an even input index
  std::vector<float> Even, Odd;
  std::vector<float> Out;
};

HalfBand MakeHalfBand(double inRateHz) {
  // Only what folds below CleanHz must be stopped: stop band from half the rate less it.
  const double width = (inRateHz / 2 - 2 * CleanHz) / inRateHz;
  const int q = static_cast<int>(std::ceil(KaiserSpan(width) / 4.0));
  HalfBand h;
  h.Taps.resize(static_cast<std::size_t>(q));
  double sum = 0.0;
  for (int i = 0; i < q; ++i) {
    const double offset = 2 * i + 1;
    const double tap = 0.5 * Sinc(offset / 2) * Kaiser(offset / (2.0 * q));
    h.Taps[static_cast<std::size_t>(i)] = static_cast<float>(tap);
    sum += tap;
  }
  // Unit gain at DC: the outer taps sum to a quarter on each side.
  for (float& t : h.Taps) t = static_cast<float>(t * 0.25 / sum);
  h.In.assign(static_cast<std::size_t>(4 * q - 2), 0.0f);  // the history before the input
  return h;
}

int DelayOf(const HalfBand& h) { return 2 * static_cast<int>(h.Taps.size()) - 1; }

void Run(HalfBand& h, const float* x, std::size_t count) {
  h.In.insert(h.In.end(), x, x + count);
  const auto q = static_cast<std::ptrdiff_t>(h.Taps.size());
  const std::size_t pairs = h.In.size() / 2;
  h.Even.resize(pairs + 4);
  h.Odd.resize(pairs + 4);
  for (std::size_t i = 0; i < pairs; ++i) {
    h.Even[i] = h.In[2 * i];
    h.Odd[i] = h.In[2 * i + 1];
  }
  // Output m takes In[2m - 4Q + 2 .. 2m]; s = m - Q runs from Q - 1.
  const auto first = q - 1;
  const auto last = static_cast<std::ptrdiff_t>(pairs) - 1 - q;  // e[s + Q] must be in
  h.Out.clear();
  if (last < first) return;
  const auto n = static_cast<std::size_t>(last - first + 1);
  h.Out.resize(n + 3);
  const float* e = h.Even.data();
  const float* o = h.Odd.data();
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const auto s = first + static_cast<std::ptrdiff_t>(j);
    V4 acc = Load(o + s) * 0.5f;
    for (std::ptrdiff_t i = 0; i < q; ++i) {
      acc += (Load(e + s + i + 1) + Load(e + s - i)) * h.Taps[static_cast<std::size_t>(i)];
    }
    Store(h.Out.data() + j, acc);
  }
  for (; j < n; ++j) {
    const auto s = first + static_cast<std::ptrdiff_t>(j);
    float acc = o[s] * 0.5f;
    for (std::ptrdiff_t i = 0; i < q; ++i) {
      acc += (e[s + i + 1] + e[s - i]) * h.Taps[static_cast<std::size_t>(i)];
    }
    h.Out[j] = acc;
  }
  h.Out.resize(n);
  // The next output, m = last + Q + 1, takes In from 2 (last + 1) - 2Q + 2... of its own.
  const std::size_t keep = 2 * static_cast<std::size_t>(last + 1 - first);
  h.In.erase(h.In.begin(), h.In.begin() + static_cast<std::ptrdiff_t>(keep));
}

// By Up/Down: output j is the input at time j Down / Up (in input samples) less K/2, from
// the K inputs around it weighted by a windowed sinc at that fraction of a sample. The
// fraction is exact; with more than MaxPhases phases, the taps are interpolated between the
// two nearest of MaxPhases.
struct Polyphase {
  std::int64_t Up, Down;
  std::size_t Step;          // Down / Up
  std::int64_t StepFraction;  // Down % Up
  std::int64_t Phases;    // rows of Taps, less one
  int Width;              // taps per row, a multiple of 8, the first Width - K zero
  int K;
  std::vector<float> Taps;  // (Phases + 1) rows, each in the order of the input
  std::vector<float> In;    // from Width - 1 samples before the next output's newest
  std::size_t Newest;       // index in In of the next output's newest input
  std::int64_t Fraction;    // of the next output's time past In[Newest], in 1/Up
  std::vector<float> Out;
};

Polyphase MakePolyphase(double inRateHz, double outRateHz, std::int64_t up, std::int64_t down) {
  // Rising, the images of the band are stopped; falling, whatever folds below CleanHz (or
  // into the band, when the output's rate is low).
  const double stopHz =
      inRateHz < outRateHz ? inRateHz - PassHz : outRateHz - std::min(CleanHz, outRateHz / 2);
  const double cutoff = (PassHz + stopHz) / 2 / inRateHz;  // cycles per input sample
  Polyphase p;
  p.Up = up;
  p.Down = down;
  p.Step = static_cast<std::size_t>(down / up);
  p.StepFraction = down % up;
  p.Phases = std::min(up, MaxPhases);
  p.K = static_cast<int>(std::ceil(KaiserSpan((stopHz - PassHz) / inRateHz)));
  p.Width = (p.K + 7) / 8 * 8;
  p.Taps.assign(static_cast<std::size_t>((p.Phases + 1) * p.Width), 0.0f);
  for (std::int64_t row = 0; row <= p.Phases; ++row) {
    const double f = static_cast<double>(row) / static_cast<double>(p.Phases);
    float* taps = p.Taps.data() + row * p.Width;
    double sum = 0.0;
    for (int k = 0; k < p.K; ++k) {  // the weight of In[Newest - k]
      const double t = f + k - p.K / 2.0;
      const double tap = 2 * cutoff * Sinc(2 * cutoff * t) * Kaiser(t / (p.K / 2.0));
      taps[p.Width - 1 - k] = static_cast<float>(tap);
      sum += tap;
    }
    for (int k = 0; k < p.Width; ++k) taps[k] = static_cast<float>(taps[k] / sum);
  }
  p.In.assign(static_cast<std::size_t>(p.Width - 1), 0.0f);
  p.Newest = static_cast<std::size_t>(p.Width - 1);
  p.Fraction = 0;
  return p;
}

// Two sums in turn, so that each add waits less for the one before.
float Dot(const float* taps, const float* x, int width) {
  V4 a = Load(taps) * Load(x);
  V4 b = Load(taps + 4) * Load(x + 4);
  for (int k = 8; k < width; k += 8) {
    a += Load(taps + k) * Load(x + k);
    b += Load(taps + k + 4) * Load(x + k + 4);
  }
  a += b;
  return (a[0] + a[1]) + (a[2] + a[3]);
}

void Run(Polyphase& p, const float* x, std::size_t count) {
  p.In.insert(p.In.end(), x, x + count);
  p.Out.clear();
  const bool interpolated = p.Phases != p.Up;
  while (p.Newest < p.In.size()) {
    const float* window = p.In.data() + p.Newest + 1 - static_cast<std::size_t>(p.Width);
    float y;
    if (!interpolated) {
      y = Dot(p.Taps.data() + p.Fraction * p.Width, window, p.Width);
    } else {
      const std::int64_t at = p.Fraction * p.Phases;
      const std::int64_t row = at / p.Up;
      const auto a = static_cast<float>(static_cast<double>(at % p.Up) / static_cast<double>(p.Up));
      const float y0 = Dot(p.Taps.data() + row * p.Width, window, p.Width);
      const float y1 = Dot(p.Taps.data() + (row + 1) * p.Width, window, p.Width);
      y = y0 + a * (y1 - y0);
    }
    p.Out.push_back(y);
    p.Newest += p.Step;
    p.Fraction += p.StepFraction;
    if (p.Fraction >= p.Up) {
      p.Fraction -= p.Up;
      ++p.Newest;
    }
  }
  const std::size_t drop = p.Newest + 1 - static_cast<std::size_t>(p.Width);
  const std::size_t kept = std::min(drop, p.In.size());
  p.In.erase(p.In.begin(), p.In.begin() + static_cast<std::ptrdiff_t>(kept));
  p.Newest -= kept;
}

struct Stages {
  std::vector<HalfBand> Halves;
  bool HasPolyphase;
  Polyphase Last;
};

}  // namespace

bool InitInputResampler(InputResampler& r, int inputRateHz, std::string& problem) {
  r = InputResampler{nullptr, 1.0, 0.0, {}};
  const int outRate = ProgramSampleFormat.RateHz;
  if (inputRateHz == outRate) return true;
  if (inputRateHz <= 2 * static_cast<int>(PassHz)) {
    problem = "cannot resample " + std::to_string(inputRateHz) + " samples per second";
    return false;
  }
  r.Ratio = static_cast<double>(outRate) / inputRateHz;
  auto* s = new Stages{};
  int rate = inputRateHz;
  while (rate % 2 == 0 && rate / 2 >= outRate) {
    s->Halves.push_back(MakeHalfBand(rate));
    r.DelayS += DelayOf(s->Halves.back()) / static_cast<double>(rate);
    rate /= 2;
  }
  s->HasPolyphase = rate != outRate;
  if (s->HasPolyphase) {
    const int g = std::gcd(rate, outRate);
    s->Last = MakePolyphase(rate, outRate, outRate / g, rate / g);
    r.DelayS += s->Last.K / 2.0 / rate;
  }
  r.Stages = s;
  return true;
}

const std::vector<float>& ResampleInput(InputResampler& r, const float* samples,
                                        std::int32_t count) {
  if (r.Stages == nullptr) {
    r.Out.assign(samples, samples + count);
    return r.Out;
  }
  auto* s = static_cast<Stages*>(r.Stages);
  const float* x = samples;
  auto n = static_cast<std::size_t>(count);
  for (HalfBand& h : s->Halves) {
    Run(h, x, n);
    x = h.Out.data();
    n = h.Out.size();
  }
  if (s->HasPolyphase) {
    Run(s->Last, x, n);
    x = s->Last.Out.data();
    n = s->Last.Out.size();
  }
  r.Out.assign(x, x + n);
  return r.Out;
}

void FreeInputResampler(InputResampler& r) {
  delete static_cast<Stages*>(r.Stages);
  r.Stages = nullptr;
}
