// Reading one call: the refinement on the phasing, then one position (ten bits) after the
// other as the samples come, each symbol decided when its RX copy is in.
#include "decoding/call_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "decoding/phasing_search.h"
#include "encoding/bit_stream.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
// Tone index 0 is the one tone (bit 1), index 1 the zero tone.
constexpr double Omega[2] = {TwoPi * ReceiverModem.OneToneHz() / ReceiverRateHz,
                             TwoPi * ReceiverModem.ZeroToneHz() / ReceiverRateHz};
// An SNR is one in 3 kHz; noise of variance s^2 a sample spreads over ReceiverRateHz / 2, so
// that s^2 = NoiseBands P / SNR for a signal of power P.
constexpr double NoiseBands = ReceiverRateHz / 2.0 / 3000.0;

// Search ranges in samples, in proportion to a bit: the phasing search's timings lie a tenth
// of a bit apart and its start assumes the nominal rate over sixteen positions.
constexpr int CoarseSearch = BitSamples * 7 / 10;
constexpr int HalfSearch = BitSamples / 5;
constexpr int MaxShift = 2;  // positions either way from where the search put the call
constexpr double MaxRateError = 0.003;
constexpr double MaxOffsetHz = 150.0;
// The timing loop, per position: a second-order loop of about seven positions' time constant.
constexpr double TimingGain = 0.25;
constexpr double RateGain = 0.02;
constexpr int TimingProbe = BitSamples / 20;  // samples either side
// A position whose best codeword correlates below this share of what a call gives holds no
// call; two in a row end the reading.
constexpr float LostShare = 0.25f;
constexpr double MaxSnrDb = 40.0;
constexpr double CoherentShare = 0.65;

constexpr int ToneOfBit(int bit) { return bit != 0 ? 0 : 1; }

constexpr std::array<int, CodewordCount> MakeOnes() {
  std::array<int, CodewordCount> ones{};
  for (int s = 0; s < CodewordCount; ++s) {
    for (int b = 0; b < CodewordBits; ++b) ones[s] += CodewordTable[s][b];
  }
  return ones;
}
constexpr std::array<int, CodewordCount> Ones = MakeOnes();

// The positions of the phasing symbols, in order.
constexpr std::array<int, PhasingSymbolPositions> MakeKnownPositions() {
  std::array<int, PhasingSymbolPositions> known{};
  int n = 0;
  for (int q = 0; q < PhasingPositions; ++q) {
    if (IsPhasingPosition(q)) known[n++] = q;
  }
  return known;
}
constexpr std::array<int, PhasingSymbolPositions> KnownPosition = MakeKnownPositions();

struct Windows {
  double S[CodewordBits + 1];  // where the bit windows begin, and the next position
};

Windows Place(double start, double period) {
  Windows w{};
  for (int i = 0; i <= CodewordBits; ++i) w.S[i] = start + i * period;
  return w;
}

// The ten bit correlations of a position and, per bit and tone, e^{-j phase} by which the
// tone's phase moves on to the next bit.
struct WordInput {
  float Re[CodewordBits][2], Im[CodewordBits][2];
  float RotRe[CodewordBits][2], RotIm[CodewordBits][2];
};

void Prepare(const ToneFrontEnd& fe, const Windows& w, int shift, double offsetRad,
             WordInput& in) {
  // The windows lie a period apart: its turn is worked out once.
  const double step = w.S[1] - w.S[0];
  float rotRe[2], rotIm[2];
  for (int t = 0; t < 2; ++t) {
    const double phase = (Omega[t] + offsetRad) * step;
    rotRe[t] = static_cast<float>(std::cos(phase));
    rotIm[t] = static_cast<float>(-std::sin(phase));
  }
  for (int i = 0; i < CodewordBits; ++i) {
    const BitCorrelation c = CorrelateBit(fe, w.S[i] + shift);
    for (int t = 0; t < 2; ++t) {
      in.Re[i][t] = c.Re[t];
      in.Im[i][t] = c.Im[t];
      in.RotRe[i][t] = rotRe[t];
      in.RotIm[i][t] = rotIm[t];
    }
  }
}

struct Complex {
  float Re, Im;
};

// The correlation of the position with the waveform of `symbol` at the tones' complex gains:
// sum_i conj(g) c_i e^{-j phase_i}. `split`, when given, gets the part of each tone.
Complex Correlate(const WordInput& in, DscSymbol symbol, const ToneGains& g,
                  Complex* split = nullptr) {
  float accRe = 0.0f, accIm = 0.0f, rotRe = 1.0f, rotIm = 0.0f;
  const Codeword& bits = CodewordTable[symbol];
  for (int i = 0; i < CodewordBits; ++i) {
    const int t = ToneOfBit(bits[i]);
    const float cr = in.Re[i][t] * g.Re[t] + in.Im[i][t] * g.Im[t];
    const float ci = in.Im[i][t] * g.Re[t] - in.Re[i][t] * g.Im[t];
    const float pr = rotRe * cr - rotIm * ci, pi = rotRe * ci + rotIm * cr;
    accRe += pr;
    accIm += pi;
    if (split != nullptr) {
      split[t].Re += pr;
      split[t].Im += pi;
    }
    const float nr = rotRe * in.RotRe[i][t] - rotIm * in.RotIm[i][t];
    rotIm = rotRe * in.RotIm[i][t] + rotIm * in.RotRe[i][t];
    rotRe = nr;
  }
  return Complex{accRe, accIm};
}

constexpr ToneGains UnitGains = {{1.0f, 1.0f}, {0.0f, 0.0f}};
constexpr float UnitAmplitude[2] = {1.0f, 1.0f};

float Magnitude(Complex z) { return std::sqrt(z.Re * z.Re + z.Im * z.Im); }

// The bits' correlations each on its own, added in magnitude: what a call whose tones do not
// keep their phase from bit to bit still gives.
float BitwiseMagnitude(const WordInput& in, DscSymbol symbol, const float* amplitude) {
  float sum = 0.0f;
  const Codeword& bits = CodewordTable[symbol];
  for (int i = 0; i < CodewordBits; ++i) {
    const int t = ToneOfBit(bits[i]);
    sum += amplitude[t] * std::sqrt(in.Re[i][t] * in.Re[i][t] + in.Im[i][t] * in.Im[i][t]);
  }
  return sum;
}

// How well `symbol` fits the position, as the reader's detector sees it.
float Score(const WordInput& in, DscSymbol symbol, const CallReader& r) {
  return r.Coherent ? Magnitude(Correlate(in, symbol, r.Gains))
                    : BitwiseMagnitude(in, symbol, r.Amplitude);
}

// ln I0(x), from the polynomial approximations of Abramowitz and Stegun 9.8.1 and 9.8.2.
float LogBesselI0(float x) {
  if (x < 3.75f) {
    const float t = (x / 3.75f) * (x / 3.75f);
    const float i0 =
        1.0f +
        t * (3.5156229f +
             t * (3.0899424f + t * (1.2067492f + t * (0.2659732f + t * (0.0360768f + t * 0.0045813f)))));
    return std::log(i0);
  }
  const float t = 3.75f / x;
  const float p =
      0.39894228f +
      t * (0.01328592f +
           t * (0.00225319f +
                t * (-0.00157565f +
                     t * (0.00916281f +
                          t * (-0.02057706f + t * (0.02635537f + t * (-0.01647633f + t * 0.00392377f)))))));
  return x - 0.5f * std::log(x) + std::log(p);
}

// The phase track counts once this many positions in a row have kept to it.
constexpr int TrackLockHits = 3;
bool TrackLocked(const CallReader& r) { return r.TrackCount > 0 && r.TrackHits >= TrackLockHits; }

// How sure the phase track is, as the concentration of a von Mises distribution: a codeword's
// own correlation gives its magnitude over the noise, but the timing's jitter moves the phase
// by about a tenth of a radian whatever the noise.
constexpr float MaxTrackConcentration = 100.0f;
float TrackConcentration(float magnitudeOverNoise) {
  return std::min(magnitudeOverNoise, MaxTrackConcentration);
}
// How far the likelihoods trust the phase track: as a von Mises prior on a codeword's phase,
// this share of the track's concentration. The track averages over a few positions, but
// the phase also moves with the timing's jitter.
constexpr float PhaseTrust = 0.25f;
// And how far they trust it not to be wrong altogether (it follows a codeword read wrong, or
// slips): the prior puts this weight on a phase anywhere, so that a codeword off the track
// loses at most -ln(TrackAstray), 7 in log likelihood. Without it a track a third of a turn
// off (where the codewords' phases lie) made a codeword whose first bit differs look sure
// by 9 to 12, where noise alone brought it there 25 to 170 times as often as that said.
constexpr float TrackAstray = 1e-3f;

void Likelihoods(const WordInput& in, const CallReader& r, float* out) {
  const float inv = 1.0f / r.NoiseVariance;
  const float a0 = r.Amplitude[0], a1 = r.Amplitude[1];
  if (!r.Coherent) {
    float bit[CodewordBits][2];
    for (int i = 0; i < CodewordBits; ++i) {
      for (int t = 0; t < 2; ++t) {
        const float a = r.Amplitude[t];
        const float m = std::sqrt(in.Re[i][t] * in.Re[i][t] + in.Im[i][t] * in.Im[i][t]);
        bit[i][t] = LogBesselI0(a * m * inv) - BitSamples / 4.0f * a * a * inv;
      }
    }
    for (int s = 0; s < CodewordCount; ++s) {
      float ll = 0.0f;
      for (int i = 0; i < CodewordBits; ++i) ll += bit[i][ToneOfBit(CodewordTable[s][i])];
      out[s] = ll;
    }
    return;
  }
  // Where the carrier's phase is tracked, a codeword counts for as much less as its
  // correlation lies off the phase the call's carrier should have (the nearest of the
  // track's phases): the call's own codeword lies on it within the noise.
  float trackRe[3], trackIm[3];
  const int tracks = TrackLocked(r) ? r.TrackCount : 0;
  for (int i = 0; i < tracks; ++i) {
    trackRe[i] = static_cast<float>(std::cos(r.TrackPhase[i]));
    trackIm[i] = static_cast<float>(std::sin(r.TrackPhase[i]));
  }
  for (int s = 0; s < CodewordCount; ++s) {
    const Complex c = Correlate(in, static_cast<DscSymbol>(s), r.Gains);
    const float z = Magnitude(c);
    const float energy =
        BitSamples * (static_cast<float>(Ones[s]) * a0 * a0 +
                      static_cast<float>(CodewordBits - Ones[s]) * a1 * a1);
    float penalty = 0.0f;
    if (tracks > 0 && z > 0.0f) {
      float along = -1.0f;
      for (int i = 0; i < tracks; ++i) along = std::max(along, (c.Re * trackRe[i] + c.Im * trackIm[i]) / z);
      penalty = PhaseTrust * TrackConcentration(0.5f * energy * inv) * (1.0f - along);
      penalty = -std::log((1.0f - TrackAstray) * std::exp(-penalty) + TrackAstray);
    }
    out[s] = LogBesselI0(z * inv) - energy * 0.25f * inv - penalty;
  }
}

int Best(const float* values) {
  int best = 0;
  for (int s = 1; s < CodewordCount; ++s) {
    if (values[s] > values[best]) best = s;
  }
  return best;
}

// What a correct codeword's correlation comes to: half its waveform's energy.
float ExpectedMagnitude(const CallReader& r, DscSymbol symbol) {
  const float a0 = r.Amplitude[0], a1 = r.Amplitude[1];
  return 0.5f * BitSamples *
         (static_cast<float>(Ones[symbol]) * a0 * a0 +
          static_cast<float>(CodewordBits - Ones[symbol]) * a1 * a1);
}

// How much of the zero tone's correlation over a bit of the one tone is that tone, and
// the other way round: e^{-j (w_u - w_t) k} averaged over the bit, per signalled tone t; and
// what the residual of a bit of tone t (below) comes to for noise of unit level.
struct ToneLeak {
  double Re[2], Im[2];
  // For noise as it comes out of the front end: for white noise at its tones' level the
  // residual's kernel would give BitSamples (1 - |leak|^2), but the low-pass has taken away
  // what its side lobes reach beyond LowPassHz, an eighth to a fifth. A noise measured against the
  // white level would come out that much too small, and every likelihood too sure.
  double Scale[2];
};

const ToneLeak& Leak() {
  static const ToneLeak leak = [] {
    ToneLeak l{};
    for (int t = 0; t < 2; ++t) {
      double re = 0.0, im = 0.0;
      for (int k = 0; k < BitSamples; ++k) {
        re += std::cos((Omega[t] - Omega[1 - t]) * k);
        im += std::sin((Omega[t] - Omega[1 - t]) * k);
      }
      l.Re[t] = re / BitSamples;
      l.Im[t] = im / BitSamples;
      // The kernel h_k = e^{-j w_u k} - leak e^{-j w_t k}; E|sum_k x_k h_k|^2 over the noise's
      // correlation.
      double hRe[BitSamples], hIm[BitSamples];
      const int u = 1 - t;
      for (int k = 0; k < BitSamples; ++k) {
        const double cu = std::cos(Omega[u] * k), su = -std::sin(Omega[u] * k);
        const double ct = std::cos(Omega[t] * k), st = -std::sin(Omega[t] * k);
        hRe[k] = cu - (l.Re[t] * ct - l.Im[t] * st);
        hIm[k] = su - (l.Re[t] * st + l.Im[t] * ct);
      }
      double scale = 0.0;
      for (int k = 0; k < BitSamples; ++k) {
        for (int m = 0; m < BitSamples; ++m) {
          scale += (hRe[k] * hRe[m] + hIm[k] * hIm[m]) * NoiseCorrelation(k - m);
        }
      }
      l.Scale[t] = scale;
    }
    return l;
  }();
  return leak;
}

// The squared magnitudes of the tone each bit of `symbol` does not send, less what the tone
// it sends leaks into it, each over what noise of unit level per sample gives: the noise,
// times the bits, where `symbol` is what was sent.
double ResidualNoise(const WordInput& in, DscSymbol symbol) {
  const ToneLeak& leak = Leak();
  double sum = 0.0;
  const Codeword& bits = CodewordTable[symbol];
  for (int i = 0; i < CodewordBits; ++i) {
    const int t = ToneOfBit(bits[i]), u = 1 - t;
    const double rr = in.Re[i][u] - (leak.Re[t] * in.Re[i][t] - leak.Im[t] * in.Im[i][t]);
    const double ri = in.Im[i][u] - (leak.Re[t] * in.Im[i][t] + leak.Im[t] * in.Re[i][t]);
    sum += (rr * rr + ri * ri) / leak.Scale[t];
  }
  return sum;
}

// A position's residual beyond this many times the noise is more than noise: noise alone
// comes there about once in 200 positions.
constexpr double ResidualLimit = 2.0;
// What a copy that another call's tones may have made look sure of a codeword not sent may
// count for at most: one whose residual lies beyond InterferedResidual times the call's noise
// (noise alone about once in 10^5 copies) and within InterferedSnr (5 dB) of the call's
// power, or whose best codeword lies far off the phase track. Weaker tones than that cannot
// make another codeword fit.
constexpr float InterferedCap = 4.0f;
constexpr double InterferedResidual = 3.0;
constexpr double InterferedSnr = 3.0;

// The timing error of a position in samples (positive: the call comes later than its
// windows), from the correlation of `symbol` with the windows moved either way.
double TimingError(const ToneFrontEnd& fe, const Windows& w, DscSymbol symbol,
                   const CallReader& r, const WordInput& centre) {
  WordInput early, late;
  Prepare(fe, w, -TimingProbe, r.OffsetRad, early);
  Prepare(fe, w, TimingProbe, r.OffsetRad, late);
  const float m0 = Score(centre, symbol, r);
  const float me = Score(early, symbol, r);
  const float ml = Score(late, symbol, r);
  const float curvature = me - 2.0f * m0 + ml;
  double x = 0.0;
  if (curvature < 0.0f) {
    x = TimingProbe * 0.5 * (me - ml) / curvature;
  } else {
    x = ml > me ? TimingProbe : -TimingProbe;
  }
  if (x > TimingProbe) x = TimingProbe;
  if (x < -TimingProbe) x = -TimingProbe;
  return x;
}

void Step(CallReader& r, double error) {
  r.NextStart += CodewordBits * r.Period + TimingGain * error;
  r.Period += RateGain * error / CodewordBits;
  const double lo = BitSamples * (1.0 - MaxRateError), hi = BitSamples * (1.0 + MaxRateError);
  if (r.Period < lo) r.Period = lo;
  if (r.Period > hi) r.Period = hi;
}

// The sum over `mask`'s known positions of how well they fit, as `r`'s detector sees it,
// the windows laid from `start` at the nominal period.
float KnownSum(const ToneFrontEnd& fe, const CallReader& r, double start, const bool* mask) {
  float sum = 0.0f;
  for (int q : KnownPosition) {
    if (!mask[q]) continue;
    WordInput in;
    Prepare(fe, Place(start + q * CodewordBits * BitSamples, BitSamples), 0, r.OffsetRad, in);
    sum += Score(in, PhasingSymbol(q), r);
  }
  return sum;
}

// The offset in [centre - range, centre + range] where KnownSum peaks, to a fraction of a
// sample.
double PeakOffset(const ToneFrontEnd& fe, const CallReader& r, std::int64_t base, int centre,
                  int range, const bool* mask) {
  float values[2 * CoarseSearch + 1];
  int best = 0;
  for (int d = -range; d <= range; ++d) {
    values[d + range] = KnownSum(fe, r, static_cast<double>(base + centre + d), mask);
    if (values[d + range] > values[best]) best = d + range;
  }
  double x = best - range;
  if (best > 0 && best < 2 * range) {
    const float a = values[best - 1], b = values[best], c = values[best + 1];
    const float curvature = a - 2.0f * b + c;
    if (curvature < 0.0f) x += 0.5 * (a - c) / curvature;
  }
  return centre + x;
}

// The timing loop over positions 0 to 11 from r.Start, on the characters present; leaves
// r.NextStart at position 12 and the windows laid in `placed`.
void TrackPhasing(CallReader& r, const ToneFrontEnd& fe, const bool* present, Windows* placed) {
  r.NextStart = r.Start;
  for (int q = 0; q < CallStartPosition; ++q) {
    placed[q] = Place(r.NextStart, r.Period);
    double error = 0.0;
    if (present[q]) {
      WordInput in;
      Prepare(fe, placed[q], 0, r.OffsetRad, in);
      error = TimingError(fe, placed[q], PhasingSymbol(q), r, in);
    }
    Step(r, error);
  }
}

bool PhasingPresent(const bool* present) {
  int dx = 0, rx = 0;
  for (int q : KnownPosition) {
    if (present[q]) (q % 2 == 0 ? dx : rx) += 1;
  }
  // Two DX and one RX, two RX and one DX, or three RX phasing characters.
  return (dx >= 2 && rx >= 1) || (rx >= 2 && dx >= 1) || rx >= 3;
}

// The start and the rate from the timing of the earlier and the later half of the phasing,
// as r's detector sees it.
void FitTiming(CallReader& r, const ToneFrontEnd& fe, std::int64_t base, int centre,
               const bool* present) {
  bool early[PhasingPositions] = {}, late[PhasingPositions] = {};
  double earlySum = 0.0, lateSum = 0.0;
  int earlyCount = 0, lateCount = 0;
  for (int q : KnownPosition) {
    if (!present[q]) continue;
    if (q <= 7) {
      early[q] = true;
      earlySum += q;
      ++earlyCount;
    } else {
      late[q] = true;
      lateSum += q;
      ++lateCount;
    }
  }
  r.Period = BitSamples;
  if (earlyCount == 0 || lateCount == 0) {
    r.Start = static_cast<double>(base) + PeakOffset(fe, r, base, centre, HalfSearch, present);
    return;
  }
  const double qa = earlySum / earlyCount, qb = lateSum / lateCount;
  const double da = PeakOffset(fe, r, base, centre, HalfSearch, early);
  const double db = PeakOffset(fe, r, base, centre, HalfSearch, late);
  double period = BitSamples + (db - da) / (CodewordBits * (qb - qa));
  const double lo = BitSamples * (1.0 - MaxRateError), hi = BitSamples * (1.0 + MaxRateError);
  period = period < lo ? lo : (period > hi ? hi : period);
  r.Period = period;
  r.Start = static_cast<double>(base) + da + CodewordBits * qa * (BitSamples - period);
}

// The frequency offset in radians per sample from the known characters in `placed`: first
// from bit to bit, then from word to word.
double EstimateOffset(const ToneFrontEnd& fe, const CallReader& r, const bool* present,
                      const Windows* placed) {
  double dRe = 0.0, dIm = 0.0;
  for (int q = 0; q < CallStartPosition; ++q) {
    if (!present[q]) continue;
    const Codeword& bits = CodewordTable[PhasingSymbol(q)];
    const bool nextPresent = q + 1 < CallStartPosition && present[q + 1];
    const int pairs = nextPresent ? CodewordBits : CodewordBits - 1;
    for (int i = 0; i < pairs; ++i) {
      const double s0 = placed[q].S[i];
      const double s1 = i + 1 < CodewordBits ? placed[q].S[i + 1] : placed[q + 1].S[0];
      const int t0 = ToneOfBit(bits[i]);
      const int t1 = ToneOfBit(i + 1 < CodewordBits ? bits[i + 1]
                                                    : CodewordTable[PhasingSymbol(q + 1)][0]);
      const BitCorrelation c0 = CorrelateBit(fe, s0), c1 = CorrelateBit(fe, s1);
      // c1 conj(c0) e^{-j w0 (s1 - s0)}
      const double pr = c1.Re[t1] * c0.Re[t0] + c1.Im[t1] * c0.Im[t0];
      const double pi = c1.Im[t1] * c0.Re[t0] - c1.Re[t1] * c0.Im[t0];
      const double phase = -Omega[t0] * (s1 - s0);
      dRe += pr * std::cos(phase) - pi * std::sin(phase);
      dIm += pr * std::sin(phase) + pi * std::cos(phase);
    }
  }
  double offset = std::atan2(dIm, dRe) / r.Period;
  double wRe = 0.0, wIm = 0.0;
  for (int q = 0; q + 1 < CallStartPosition; ++q) {
    if (!present[q] || !present[q + 1]) continue;
    WordInput a, b;
    Prepare(fe, placed[q], 0, offset, a);
    Prepare(fe, placed[q + 1], 0, offset, b);
    // The phase the template moves through position q, to position q + 1's first bit.
    double psi = 0.0;
    const Codeword& bits = CodewordTable[PhasingSymbol(q)];
    for (int i = 0; i < CodewordBits; ++i) {
      const double next = i + 1 < CodewordBits ? placed[q].S[i + 1] : placed[q + 1].S[0];
      psi += (Omega[ToneOfBit(bits[i])] + offset) * (next - placed[q].S[i]);
    }
    const Complex za = Correlate(a, PhasingSymbol(q), UnitGains);
    const Complex zb = Correlate(b, PhasingSymbol(q + 1), UnitGains);
    const double pr = zb.Re * za.Re + zb.Im * za.Im, pi = zb.Im * za.Re - zb.Re * za.Im;
    wRe += pr * std::cos(-psi) - pi * std::sin(-psi);
    wIm += pr * std::sin(-psi) + pi * std::cos(-psi);
  }
  if (wRe != 0.0 || wIm != 0.0) offset += std::atan2(wIm, wRe) / (CodewordBits * r.Period);
  const double maxOffset = TwoPi * MaxOffsetHz / ReceiverRateHz;
  return offset > maxOffset ? maxOffset : (offset < -maxOffset ? -maxOffset : offset);
}

// The tone gains (level and phase, one tone against the other) by a coherent fit on each
// known character, or for tones that do not keep their phase the levels bit by bit; and the
// noise as what is left in the other tone's correlation once the tone's own leakage is taken
// out. Gives the share of the bits' magnitudes that the characters give coherently.
double MeasureTones(CallReader& r, const ToneFrontEnd& fe, const bool* present,
                    const Windows* placed, bool coherent) {
  double levelSum[2] = {0.0, 0.0}, levelSumIm[2] = {0.0, 0.0}, bitLevel[2] = {0.0, 0.0};
  double coherentSum = 0.0, bitwiseSum = 0.0;
  int levelCount[2] = {0, 0};
  double noiseSum = 0.0;
  int noiseCount = 0;
  for (int q : KnownPosition) {
    if (!present[q]) continue;
    const Windows w = q < CallStartPosition
                          ? placed[q]
                          : Place(r.NextStart + (q - CallStartPosition) * CodewordBits * r.Period,
                                  r.Period);
    WordInput in;
    Prepare(fe, w, 0, r.OffsetRad, in);
    Complex split[2] = {};
    const Complex z = Correlate(in, PhasingSymbol(q), UnitGains, split);
    const float m = Magnitude(z);
    if (m <= 0.0f) continue;
    const Codeword& bits = CodewordTable[PhasingSymbol(q)];
    for (int t = 0; t < 2; ++t) {
      // split[t] e^{-j arg z}
      levelSum[t] += (split[t].Re * z.Re + split[t].Im * z.Im) / m;
      levelSumIm[t] += (split[t].Im * z.Re - split[t].Re * z.Im) / m;
    }
    coherentSum += m;
    bitwiseSum += BitwiseMagnitude(in, PhasingSymbol(q), UnitAmplitude);
    for (int i = 0; i < CodewordBits; ++i) {
      const int t = ToneOfBit(bits[i]);
      ++levelCount[t];
      bitLevel[t] += std::sqrt(in.Re[i][t] * in.Re[i][t] + in.Im[i][t] * in.Im[i][t]);
    }
    noiseSum += ResidualNoise(in, PhasingSymbol(q));
    noiseCount += CodewordBits;
  }
  for (int t = 0; t < 2; ++t) {
    const double scale = levelCount[t] > 0 ? 1.0 / (0.5 * BitSamples * levelCount[t]) : 0.0;
    double re = (coherent ? levelSum[t] : bitLevel[t]) * scale;
    double im = coherent ? levelSumIm[t] * scale : 0.0;
    double a = std::sqrt(re * re + im * im);
    if (a < 1e-9) {
      re = a = 1e-9;
      im = 0.0;
    }
    r.Gains.Re[t] = static_cast<float>(re);
    r.Gains.Im[t] = static_cast<float>(im);
    r.Amplitude[t] = static_cast<float>(a);
  }
  const double power = 0.25 * (r.Amplitude[0] * r.Amplitude[0] + r.Amplitude[1] * r.Amplitude[1]);
  const double noise =
      noiseCount > 0 ? noiseSum / noiseCount : 0.0;
  const double floor = NoiseBands * power / std::pow(10.0, MaxSnrDb / 10.0);
  r.NoiseVariance = static_cast<float>(noise > floor ? noise : floor);
  return bitwiseSum > 0.0 ? coherentSum / bitwiseSum : 0.0;
}

// The timing, tone levels, noise and frequency offset from the phasing. False when the
// phasing does not hold up to soft decisions.
bool Refine(CallReader& r, const ToneFrontEnd& fe, const ReaderSettings& settings) {
  // First bit by bit at unit gains: blind to the frequency offset and to the tones' phase.
  r.Gains = UnitGains;
  r.Amplitude[0] = r.Amplitude[1] = 1.0f;
  r.Coherent = false;
  r.OffsetRad = 0.0;
  bool all[PhasingPositions] = {};
  for (int q : KnownPosition) all[q] = true;
  std::int64_t base = r.TriggerStart;
  const double coarse = PeakOffset(fe, r, base, 0, CoarseSearch, all);
  const int centre = static_cast<int>(std::lround(coarse));
  // Near the noise a phasing character can come out of a neighbouring one, and the search
  // then hits a position or two beside the call: the phasing fits best where it stands.
  constexpr int PositionSamples = CodewordBits * BitSamples;
  float bestFit = KnownSum(fe, r, static_cast<double>(base + centre), all);
  int shift = 0;
  for (int k = -MaxShift; k <= MaxShift; ++k) {
    if (k == 0) continue;
    const float fit = KnownSum(fe, r, static_cast<double>(base + centre + k * PositionSamples), all);
    if (fit > bestFit) {
      bestFit = fit;
      shift = k;
    }
  }
  base += shift * PositionSamples;
  r.TriggerStart = base;

  bool present[PhasingPositions] = {};
  for (int q : KnownPosition) {
    WordInput in;
    Prepare(fe, Place(static_cast<double>(base + centre) + q * CodewordBits * BitSamples,
                      BitSamples),
            0, 0.0, in);
    // Received, whether the tones keep their phase from bit to bit or not.
    int coherent = 0, bitwise = 0;
    float coherentValue = -1.0f, bitwiseValue = -1.0f;
    for (int s = 0; s < CodewordCount; ++s) {
      const auto symbol = static_cast<DscSymbol>(s);
      const float v = Magnitude(Correlate(in, symbol, UnitGains));
      const float b = BitwiseMagnitude(in, symbol, UnitAmplitude);
      if (v > coherentValue) {
        coherentValue = v;
        coherent = s;
      }
      if (b > bitwiseValue) {
        bitwiseValue = b;
        bitwise = s;
      }
    }
    present[q] = coherent == PhasingSymbol(q) || bitwise == PhasingSymbol(q);
  }
  if (!PhasingPresent(present)) return false;

  Windows placed[CallStartPosition];
  r.Start = static_cast<double>(base) + coarse;
  r.Period = BitSamples;
  TrackPhasing(r, fe, present, placed);
  r.OffsetRad = EstimateOffset(fe, r, present, placed);
  // A transmitter whose tones keep their phase from bit to bit gives nearly the whole of the
  // bits' magnitudes coherently, even near the noise; one that does not, about a third.
  const double share = MeasureTones(r, fe, present, placed, true);
  r.Coherent = settings.Detector == BitDetector::WordCoherent && share >= CoherentShare;
  if (!r.Coherent) {
    r.OffsetRad = 0.0;
    MeasureTones(r, fe, present, placed, false);
  }
  // A phase between the tones looks much like a timing error at every change of tone; the
  // timing is found with the tones in phase, their phase measured after it.
  for (int t = 0; t < 2; ++t) {
    r.Gains.Re[t] = r.Amplitude[t];
    r.Gains.Im[t] = 0.0f;
  }

  // Then the timing as the detector sees it, which for whole codewords is free of the bias
  // that each bit's tone magnitude has near a change of tone; and the tones once more.
  FitTiming(r, fe, base, centre, present);
  TrackPhasing(r, fe, present, placed);
  MeasureTones(r, fe, present, placed, r.Coherent);
  r.Position = CallStartPosition;
  r.TrackCount = 0;
  return true;
}

// Sets where the format's rows put their EOS and how long its calls may be. False for a
// format specifier that no row has: a reading one position or more beside a call.
bool LearnFormat(CallReader& r, DscSymbol format) {
  r.EosIndices = 0;
  r.MaxSymbols = 0;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Format != format) continue;
    r.EosIndices |= EosPlaces(row);
    if (MaxCallLength(row) > r.MaxSymbols) r.MaxSymbols = MaxCallLength(row);
  }
  return r.MaxSymbols > 0;
}

// The record of the frame `f` read by `r`, of kind `kind`.
DecodedCall RecordOf(const CallReader& r, const FrameReading& f, RecordKind kind) {
  const int e = f.Count - 4;
  DecodedCall call = ParseCall(f.Symbols, f.Count);
  call.Kind = kind;
  if (kind == RecordKind::Damaged) call.DoubtfulSymbols = f.DoubtfulSymbols;
  call.EccRepairs = f.EccDecided;
  call.Doubt = f.Doubt;
  for (int j = e + 2; j <= e + 3; ++j) call.TrailingEos += r.DxChoice[j] == f.Symbols[e];
  for (int i = 0; i <= e + 1; ++i) call.RxCopiesUsed += r.Decided[i] != r.DxChoice[i];
  // In samples of the receiver's input.
  const double first = r.Start - ReceiverModem.DotPatternBits * r.Period - FrontEndDelay();
  call.FirstSample = std::llround(ReceiverDecimation * first);
  call.EndSample = std::llround(ReceiverDecimation * (r.NextStart + CodewordBits * r.Period));
  const double power =
      0.25 * (r.Amplitude[0] * r.Amplitude[0] + r.Amplitude[1] * r.Amplitude[1]);
  call.LevelDbfs = 10.0 * std::log10(2.0 * power);
  call.SnrDb = 10.0 * std::log10(NoiseBands * power / r.NoiseVariance);
  return call;
}

// Whether the frame ends at `e` and is sure (DecideFrame): fills r.Result with the call,
// or when asked with an undecodable frame. A frame that is not sure is kept, when asked, as
// the damaged reading if it is the likeliest so far.
bool TryEnd(CallReader& r, int e, const ReaderSettings& settings) {
  // The likelihoods were weighed with the phasing's noise. Where the call's noise is larger
  // (another call came in, a burst), a copy counts for as much less: the call's noise from
  // its quieter copies (a quarter of noise alone lies below 0.78 of its mean), a copy's own
  // from its residual, which noise alone rarely takes beyond ResidualLimit times its mean.
  float residuals[2 * MaxCallSymbols];
  int n = 0;
  for (int k = 0; k <= e + 3; ++k) {
    residuals[n++] = r.Residual[0][k];
    if (k <= e + 1) residuals[n++] = r.Residual[1][k];
  }
  std::nth_element(residuals, residuals + n / 4, residuals + n);
  const double floor = residuals[n / 4] / 0.78;
  const auto weight = [&](int copy, int k) {
    const double noise = std::max(floor, r.Residual[copy][k] / ResidualLimit);
    return static_cast<float>(noise > r.NoiseVariance ? r.NoiseVariance / noise : 1.0);
  };
  const double signal = 2.0 * (r.Amplitude[0] * r.Amplitude[0] + r.Amplitude[1] * r.Amplitude[1]);
  const auto cap = [&](int copy, int k) {
    const double residual = r.Residual[copy][k];
    return residual > InterferedResidual * floor && signal < InterferedSnr * residual ? InterferedCap
                                                                                      : EvidenceCap;
  };
  SymbolLikelihoods scaled[MaxCallSymbols];
  for (int k = 0; k <= e + 3; ++k) {
    const float wd = weight(0, k), wr = k <= e + 1 ? weight(1, k) : 0.0f;
    const float cd = cap(0, k), cr = k <= e + 1 ? cap(1, k) : 0.0f;
    for (int c = 0; c < CodewordCount; ++c) {
      scaled[k][c] = std::max(wd * r.Copy[0][k][c], -cd) +
                     (k <= e + 1 ? std::max(wr * r.Copy[1][k][c], -cr) : 0.0f);
    }
  }
  FrameReading f = DecideFrame(scaled, e);
  // A frame that may as well have ended earlier (its EOS and ECC read as digits) is not sure.
  const double shorter = r.ShorterEnds;
  r.ShorterEnds += f.EndsHere;
  f.Doubt += shorter;
  if (f.Count > 0 && f.Doubt <= settings.MaxDoubt) {
    const DecodedCall call = RecordOf(r, f, RecordKind::Call);
    // The symbol sets allow a little more than the parser: what it refuses is no call.
    if (call.Type != CallType::None) {
      r.Result = call;
      return true;
    }
  }
  if (!settings.ReportDamaged) return false;
  FrameReading any = DecideAnyFrame(scaled, e);
  any.Doubt += shorter;
  if (any.Count > 0 && any.Doubt <= settings.MaxDoubt) {
    const DecodedCall frame = RecordOf(r, any, RecordKind::Undecodable);
    if (frame.Type == CallType::None) {
      r.Result = frame;
      return true;
    }
  }
  // Shown as damaged only what plainly is a frame: its format sure, its EOS likely, and most
  // of its symbols sure.
  const FrameReading& d = f.Count > 0 ? f : any;
  const bool frame = d.Count > 0 && (d.DoubtfulSymbols & 3u) == 0 && d.NoEos < 0.5 &&
                     2 * std::popcount(d.DoubtfulSymbols) <= e;
  if (frame && (r.Damaged.Count == 0 || d.Doubt < r.DamagedDoubt)) {
    r.Damaged = RecordOf(r, d, RecordKind::Damaged);
    r.DamagedDoubt = d.Doubt;
  }
  return false;
}

double WrapPhase(double x) {
  x = std::fmod(x, TwoPi);
  if (x > TwoPi / 2) x -= TwoPi;
  if (x < -TwoPi / 2) x += TwoPi;
  return x;
}

// The phase the waveform of `symbol` moves through from w.S[0] to sample `next`.
double PhaseThrough(const Windows& w, DscSymbol symbol, double next, double offsetRad) {
  double psi = 0.0;
  const Codeword& bits = CodewordTable[symbol];
  for (int i = 0; i < CodewordBits; ++i) {
    const double end = i + 1 < CodewordBits ? w.S[i + 1] : next;
    psi += (Omega[ToneOfBit(bits[i])] + offsetRad) * (end - w.S[i]);
  }
  return psi;
}

// The carrier phase track: a second-order loop over the positions, in phase and in phase
// per position (what is left of the frequency offset).
constexpr double PhaseGain = 0.3;
constexpr double PhaseRateGain = 0.02;
// The codewords that the track takes a position to have held: those within this much log
// likelihood of its best.
constexpr float TrackPlausible = 7.0f;
// Beyond this loss of likelihood in taking the track's phase in place of its own, a copy's
// best codeword is another carrier's (a call's own codeword, read right or wrong, comes
// there in about one copy of 200, mostly near the noise, where a copy says little anyway).
constexpr double OffTrackLoss = 16.0;

// How far the phase of `z` lies from the nearest of the track's phases, and which that is.
double TrackDeviation(const CallReader& r, Complex z, int* nearest = nullptr) {
  const double measured = std::atan2(z.Im, z.Re);
  double best = TwoPi;
  for (int i = 0; i < r.TrackCount; ++i) {
    const double d = WrapPhase(measured - r.TrackPhase[i]);
    if (std::fabs(d) < std::fabs(best)) {
      best = d;
      if (nearest != nullptr) *nearest = i;
    }
  }
  return best;
}

// Whether `symbol`'s correlation at the position `in` lies off the track by more than a call's
// own codeword does.
bool OffTrack(const CallReader& r, const WordInput& in, DscSymbol symbol) {
  const Complex z = Correlate(in, symbol, r.Gains);
  const float m = TrackConcentration(ExpectedMagnitude(r, symbol) / r.NoiseVariance);
  return m * (1.0 - std::cos(TrackDeviation(r, z))) > OffTrackLoss;
}

// Moves the track on over the position just read with windows `w` and the next one's start
// `next`: to the phase of the chosen codeword `chosen`, then on by what each codeword
// plausible under the log likelihoods `ll` moves through.
void MoveTrack(CallReader& r, const WordInput& in, const Windows& w, double next,
               DscSymbol chosen, const float* ll) {
  const Complex z = Correlate(in, chosen, r.Gains);
  double phase = std::atan2(z.Im, z.Re);
  if (r.TrackCount == 0) {
    r.TrackRate = 0.0;
    r.TrackHits = r.TrackMisses = 0;
  } else {
    int i = 0;
    const double d = TrackDeviation(r, z, &i);
    if (!OffTrack(r, in, chosen)) {
      phase = r.TrackPhase[i] + PhaseGain * d;
      r.TrackRate += PhaseRateGain * d;
      r.TrackMisses = 0;
      ++r.TrackHits;
    } else if (++r.TrackMisses < 2) {
      // One position off the track is no measure of the call's phase; two in a row are a
      // track lost: it starts again from there, at the rate they show.
      phase = r.TrackPhase[i];
    } else {
      r.TrackRate += d;
      r.TrackHits = r.TrackMisses = 0;
    }
  }
  // The codewords' phases fall on a few values, a third of a turn or so apart.
  constexpr double Same = 0.5;
  const auto add = [&](DscSymbol s) {
    const double at = WrapPhase(phase + r.TrackRate + PhaseThrough(w, s, next, r.OffsetRad));
    for (int i = 0; i < r.TrackCount; ++i) {
      if (std::fabs(WrapPhase(at - r.TrackPhase[i])) < Same) return;
    }
    if (r.TrackCount < 3) r.TrackPhase[r.TrackCount++] = at;
  };
  r.TrackCount = 0;
  add(chosen);
  if (ll == nullptr) return;
  const float top = ll[Best(ll)];
  for (int s = 0; s < CodewordCount && r.TrackCount < 3; ++s) {
    if (ll[s] > top - TrackPlausible) add(static_cast<DscSymbol>(s));
  }
}

// Reads position r.Position. False when the reading turns out to be no call.
bool ReadPosition(CallReader& r, const ToneFrontEnd& fe, const ReaderSettings& settings,
                  bool& ended) {
  const int p = r.Position;
  const Windows w = Place(r.NextStart, r.Period);
  WordInput in;
  Prepare(fe, w, 0, r.OffsetRad, in);
  DscSymbol timingSymbol = 0;
  const float* trackLl = nullptr;  // what the position may have held, when not known
  if (IsPhasingPosition(p)) {
    // The last RX phasing characters: for the timing only.
    timingSymbol = PhasingSymbol(p);
  } else {
    float ll[CodewordCount];
    Likelihoods(in, r, ll);
    // No one copy counts for more than EvidenceCap against its best codeword: two copies
    // that each look certain of another codeword leave the symbol open.
    const int own = Best(ll);
    const float top = ll[own];
    // A copy whose best codeword fits only at a carrier phase far from the call's is another
    // call's, or the two calls' together: it counts for as little as an interfered copy.
    float cap = EvidenceCap;
    if (r.Coherent && TrackLocked(r) && OffTrack(r, in, static_cast<DscSymbol>(own))) {
      cap = InterferedCap;
    }
    for (float& v : ll) v = v - top > -cap ? v - top : -cap;
    const bool dx = p % 2 == 0;
    const int k = dx ? (p - DxPosition(0)) / 2 : (p - RxPosition(0)) / 2;
    float* acc = r.Likelihood[k];
    for (int s = 0; s < CodewordCount; ++s) r.Copy[dx ? 0 : 1][k][s] = ll[s];
    r.Residual[dx ? 0 : 1][k] = static_cast<float>(
        ResidualNoise(in, static_cast<DscSymbol>(own)) / CodewordBits);
    if (dx) {
      for (int s = 0; s < CodewordCount; ++s) acc[s] = ll[s];
      r.DxChoice[k] = static_cast<DscSymbol>(Best(acc));
      timingSymbol = r.DxChoice[k];
      trackLl = acc;
    } else {
      for (int s = 0; s < CodewordCount; ++s) acc[s] += ll[s];
      timingSymbol = static_cast<DscSymbol>(Best(acc));
      trackLl = acc;
      if (k == 1) {
        // The format specifier, sent twice in both copies.
        float both[CodewordCount];
        for (int s = 0; s < CodewordCount; ++s) both[s] = r.Likelihood[0][s] + acc[s];
        r.Decided[0] = r.Decided[1] = static_cast<DscSymbol>(Best(both));
        if (!LearnFormat(r, r.Decided[0])) return false;
      } else if (k > 1) {
        r.Decided[k] = timingSymbol;
      }
    }
    const float share = Score(in, timingSymbol, r) / ExpectedMagnitude(r, timingSymbol);
    r.LostRun = share < LostShare ? r.LostRun + 1 : 0;
    if (!dx && k >= 3) {
      const int e = k - 1;
      if ((IsEosSymbol(r.Decided[e]) || ((r.EosIndices >> e) & 1) != 0) && TryEnd(r, e, settings)) {
        ended = true;
      }
    }
  }
  Step(r, TimingError(fe, w, timingSymbol, r, in));
  if (r.Coherent) MoveTrack(r, in, w, r.NextStart, timingSymbol, trackLl);
  ++r.Position;
  if (ended) r.Result.EndSample = std::llround(ReceiverDecimation * r.NextStart);
  return true;
}

}  // namespace

namespace {

// Ends a reading that found no sure call: with the damaged reading, when there is one.
bool GiveUp(CallReader& r) {
  if (r.Damaged.Count == 0) {
    r.Stage = ReaderStage::Idle;
    return false;
  }
  r.Result = r.Damaged;
  r.Stage = ReaderStage::Finished;
  return true;
}

}  // namespace

void StartCallReader(CallReader& r, std::int64_t triggerStart) {
  r.Stage = ReaderStage::Waiting;
  r.TriggerStart = triggerStart;
  r.Position = 0;
  r.MaxSymbols = MaxCallSymbols;
  r.EosIndices = 0;
  r.LostRun = 0;
  r.Damaged.Count = 0;
  r.ShorterEnds = 0.0;
}

bool AdvanceCallReader(CallReader& r, const ToneFrontEnd& fe, const ReaderSettings& settings) {
  // The newest window that may be read, and the oldest still in the history.
  const std::int64_t newest = fe.Count - BitSamples;
  const std::int64_t oldest = fe.Count - CorrelatorHistory + 1;
  if (r.Stage == ReaderStage::Waiting) {
    const std::int64_t needs = r.TriggerStart + CoarseSearch + HalfSearch + TimingProbe + 1 +
                               MaxShift * CodewordBits * BitSamples +
                               static_cast<std::int64_t>(PhasingPositions * CodewordBits * BitSamples * (1.0 + MaxRateError));
    if (newest < needs) return false;
    const std::int64_t earliest = r.TriggerStart - CoarseSearch - HalfSearch - TimingProbe - 1 -
                                  MaxShift * CodewordBits * BitSamples;
    if (earliest < oldest || !Refine(r, fe, settings)) {
      r.Stage = ReaderStage::Idle;
      return false;
    }
    r.Stage = ReaderStage::Reading;
  }
  if (r.Stage != ReaderStage::Reading) return false;
  while (true) {
    const double last = r.NextStart + (CodewordBits - 1) * r.Period + TimingProbe + 1;
    if (static_cast<double>(newest) < last) return false;
    if (r.NextStart - TimingProbe - 1 < static_cast<double>(oldest)) return GiveUp(r);
    bool ended = false;
    if (!ReadPosition(r, fe, settings, ended)) return GiveUp(r);
    if (ended) {
      r.Stage = ReaderStage::Finished;
      return true;
    }
    // The ECC of the longest call is decided at the RX position of symbol MaxSymbols - 3.
    const int lastPosition = RxPosition(r.MaxSymbols - 3);
    if (r.LostRun >= 2 || r.Position > lastPosition) return GiveUp(r);
  }
}
