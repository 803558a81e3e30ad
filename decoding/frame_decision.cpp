// The joint decision: the ECC is the XOR of symbols 1 to the EOS, so the frames whose ECC
// checks form a trellis of 128 parity states. The likeliest frame comes from a Viterbi pass
// over it; the likelihood of all frames together from the XOR convolution of the symbols'
// likelihoods, which the Walsh-Hadamard transform turns into a product.
#include "decoding/frame_decision.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "encoding/symbol_vocabulary.h"

namespace {

constexpr int States = CodewordCount;

// Whether `symbol` is the format specifier of some catalogue row.
bool IsCatalogueFormat(DscSymbol symbol) {
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Format == symbol) return true;
  }
  return false;
}

// In place, unnormalised: applied twice it multiplies by States.
void Hadamard(double* v) {
  for (int h = 1; h < States; h *= 2) {
    for (int i = 0; i < States; i += 2 * h) {
      for (int j = i; j < i + h; ++j) {
        const double a = v[j], b = v[j + h];
        v[j] = a + b;
        v[j + h] = a - b;
      }
    }
  }
}

// A symbol's likelihoods as log values relative to its best, capped at what two copies give.
struct Evidence {
  double Log[CodewordCount];
  double Linear[CodewordCount];  // e^Log
};

void Capped(const float* likelihood, Evidence& out) {
  float top = likelihood[0];
  for (int s = 1; s < CodewordCount; ++s) top = likelihood[s] > top ? likelihood[s] : top;
  for (int s = 0; s < CodewordCount; ++s) {
    double v = static_cast<double>(likelihood[s] - top);
    if (!(v > -2.0 * EvidenceCap)) v = -2.0 * EvidenceCap;
    out.Log[s] = v;
    out.Linear[s] = std::exp(v);
  }
}

// The share of the likeliest codeword in a symbol's own likelihoods, and which it is.
double LocalShare(const float* likelihood, int& best) {
  best = 0;
  for (int s = 1; s < CodewordCount; ++s) best = likelihood[s] > likelihood[best] ? s : best;
  double sum = 0.0;
  for (int s = 0; s < CodewordCount; ++s) sum += std::exp(static_cast<double>(likelihood[s] - likelihood[best]));
  return 1.0 / sum;
}

using SymbolSet = std::bitset<CodewordCount>;

void Range(SymbolSet& set, int from, int to) {
  for (int v = from; v <= to; ++v) set[v] = true;
}

// What each symbol of `row`'s field `part` may be, on its own: a superset of what the parser
// accepts (which also checks the symbols of a field together), the parser then judging the
// frame chosen.
void FieldSets(const CallCatalogueRow& row, const CallPart& part, int width, SymbolSet* f) {
  const auto identity = [&] {
    for (int i = 0; i < 4; ++i) Range(f[i], 0, 99);
    for (int v = 0; v <= 90; v += 10) f[4][v] = true;
  };
  const auto time = [&] {
    Range(f[0], 0, 23);
    Range(f[1], 0, 59);
    f[0][UnknownTime] = f[1][UnknownTime] = true;
  };
  const auto channel = [&](SymbolSet* c) {
    c[0][VhfChannel] = c[0][NoInformation] = true;
    for (int i = 1; i < 3; ++i) {
      Range(c[i], 0, 99);
      c[i][NoInformation] = true;
    }
  };
  switch (part.Field) {
    case CallField::End:
      break;
    case CallField::Symbol:
      f[0][part.Symbol] = true;
      break;
    case CallField::SelfId:
    case CallField::DistressId:
    case CallField::SelfAsDistressId:
    case CallField::Mmsi:
    case CallField::CalledId:
      identity();
      break;
    case CallField::GroupId:
      identity();
      for (int v = 0; v < CodewordCount; ++v) f[0][v] = v >= 1 && v <= 9;
      break;
    case CallField::CoastId:
      identity();
      for (int v = 0; v < CodewordCount; ++v) f[0][v] = v == 0;
      break;
    case CallField::Area:
    case CallField::Position:
      Range(f[0], 0, 39);
      for (int i = 1; i < 5; ++i) Range(f[i], 0, 99);
      if (part.Field == CallField::Position) f[0][UnknownPosition] = true;
      break;
    case CallField::Nature:
      for (const NatureOfDistressEntry& n : NatureOfDistress) f[0][n.Symbol] = true;
      break;
    case CallField::Time:
    case CallField::ReplyTime:
      time();
      break;
    case CallField::Mode:
      for (int v = 0; v < CodewordCount; ++v) f[0][v] = AllowsMode(row.Modes, v);
      break;
    case CallField::Category:
      f[0][CategorySafety] = f[0][CategoryUrgency] = true;
      break;
    case CallField::Reason:
      Range(f[0], FirstReason, LastReason);
      break;
    case CallField::Channels:
      channel(f);
      channel(f + 3);
      break;
    case CallField::Channel:
      channel(f);
      break;
    case CallField::NoChannel:
      for (int i = 0; i < 6; ++i) f[i][NoInformation] = true;
      break;
    case CallField::ReplyPosition:
      Range(f[0], 0, 39);
      f[0][UnknownPosition] = true;
      for (int i = 1; i < 5; ++i) Range(f[i], 0, 99);
      for (int i = 0; i < 6; ++i) f[i][NoInformation] = true;
      for (int v = 0; v < CodewordCount; ++v) f[5][v] = v == NoInformation;
      break;
    case CallField::Number:
      f[0][OddNumber] = f[0][EvenNumber] = true;
      for (int i = 1; i < width; ++i) Range(f[i], 0, 99);
      break;
    case CallField::Duration:
      Range(f[0], 0, 99);
      Range(f[1], 0, 59);
      Range(f[2], 0, 59);
      break;
  }
}

// The symbol sets of a frame of `row` with its EOS at `eos`: false when no frame of the row
// has its EOS there.
bool RowSets(const CallCatalogueRow& row, int eos, SymbolSet* sets) {
  if (eos >= 64 || ((EosPlaces(row) >> eos) & 1) == 0) return false;
  bool number = false;
  const int numberWidth = eos - FixedSymbols(row, number);
  for (int k = 0; k <= eos; ++k) sets[k].reset();
  sets[0][row.Format] = sets[1][row.Format] = true;
  int at = 2;
  for (const CallPart& part : row.Parts) {
    if (part.Field == CallField::End) break;
    const int width = part.Field == CallField::Number ? numberWidth : CallFieldWidth(part.Field);
    FieldSets(row, part, width, sets + at);
    at += width;
  }
  sets[eos][row.Eos] = true;
  return true;
}

double Mean(const double* v) {
  double sum = 0.0;
  for (int s = 0; s < CodewordCount; ++s) sum += v[s];
  return sum / CodewordCount;
}

// The frames whose symbol k lies in sets[k] (the format's in [1], which counts for both of its
// copies; symbol e + 1, the ECC, free) and whose ECC checks: their likelihood added up.
double TotalOf(const Evidence* step, const SymbolSet* sets, int e) {
  double product[States], v[States];
  for (int s = 0; s < States; ++s) product[s] = sets[1][s] ? step[1].Linear[s] : 0.0;
  Hadamard(product);
  for (int k = 2; k <= e; ++k) {
    for (int s = 0; s < States; ++s) v[s] = sets[k][s] ? step[k].Linear[s] : 0.0;
    Hadamard(v);
    for (int s = 0; s < States; ++s) product[s] *= v[s];
  }
  Hadamard(product);
  double total = 0.0;
  for (int p = 0; p < States; ++p) total += product[p] / States * step[e + 1].Linear[p];
  return total;
}

// The likeliest of those frames, from a Viterbi pass over the trellis: its log likelihood in
// `Best` and its symbols.
struct Trellis {
  double Best;
  DscSymbol Symbols[MaxCallSymbols];
};

Trellis Likeliest(const Evidence* step, const SymbolSet* sets, int e) {
  Trellis t{};
  t.Best = -INFINITY;
  // back[k][q]: the symbol k that led to parity q. A state's lag behind the best one can
  // only shrink at the ECC, by at most what one symbol's evidence spans: states and
  // symbols further behind than that are never on the likeliest frame.
  constexpr double Beam = 2.0 * EvidenceCap + 1.0;
  DscSymbol back[MaxCallSymbols][States];
  double score[States], next[States];
  for (int p = 0; p < States; ++p) score[p] = sets[1][p] ? step[1].Log[p] : -INFINITY;
  for (int k = 2; k <= e; ++k) {
    DscSymbol allowed[CodewordCount];
    int n = 0;
    for (int s = 0; s < CodewordCount; ++s) {
      if (sets[k][s]) allowed[n++] = static_cast<DscSymbol>(s);
    }
    const double* l = step[k].Log;
    std::sort(allowed, allowed + n, [&](DscSymbol a, DscSymbol b) { return l[a] > l[b]; });
    double top = -INFINITY;
    for (const double x : score) top = x > top ? x : top;
    const double keep = top + (n > 0 ? l[allowed[0]] : 0.0) - Beam;
    for (double& x : next) x = -INFINITY;
    for (int p = 0; p < States; ++p) {
      if (!(score[p] + (n > 0 ? l[allowed[0]] : 0.0) >= keep)) continue;
      for (int i = 0; i < n; ++i) {
        const DscSymbol sym = allowed[i];
        const double c = score[p] + l[sym];
        if (c < keep) break;
        if (c > next[p ^ sym]) {
          next[p ^ sym] = c;
          back[k][p ^ sym] = sym;
        }
      }
    }
    for (int q = 0; q < States; ++q) score[q] = next[q];
  }
  int ecc = -1;
  for (int q = 0; q < States; ++q) {
    const double c = score[q] + step[e + 1].Log[q];
    if (c > t.Best) {
      t.Best = c;
      ecc = q;
    }
  }
  if (ecc < 0) return t;
  t.Symbols[e + 1] = static_cast<DscSymbol>(ecc);
  int parity = ecc;
  for (int k = e; k >= 2; --k) {
    t.Symbols[k] = back[k][parity];
    parity ^= t.Symbols[k];
  }
  t.Symbols[0] = t.Symbols[1] = static_cast<DscSymbol>(parity);
  return t;
}

// Calls each(c, w) with every codeword's likelihood relative to the best one.
template <typename Each>
void Weights(const float* likelihood, Each&& each) {
  float top = likelihood[0];
  for (int c = 1; c < CodewordCount; ++c) top = likelihood[c] > top ? likelihood[c] : top;
  for (int c = 0; c < CodewordCount; ++c) each(c, std::exp(static_cast<double>(likelihood[c] - top)));
}

// The chance that the EOS's copies (`likelihood`, with the trailing copies' `trail` and
// `anything`) hold no EOS: against the EOS and its trailing copies, any other symbol with the
// trailing slots holding anything.
double NoEosChance(const float* likelihood, const double* trail, double anything) {
  double eos = 0.0, other = 0.0;
  Weights(likelihood, [&](int c, double w) {
    if (IsEosSymbol(static_cast<DscSymbol>(c))) {
      eos += w * trail[c];
    } else {
      other += w * anything;
    }
  });
  return other / (eos + other);
}

// The frame `t` as a reading, with the doubt of its share `share` of every frame weighed.
FrameReading Reading(const Trellis& t, double share, const SymbolLikelihoods* likelihood,
                     const float* format, const double* trail, double anything, int e) {
  FrameReading out{};
  const DscSymbol* s = t.Symbols;
  for (int k = 0; k <= e + 1; ++k) out.Symbols[k] = s[k];
  out.Symbols[e + 2] = out.Symbols[e + 3] = s[e];
  out.Count = e + 4;
  out.NoEos = NoEosChance(likelihood[e], trail, anything);
  // The ECC's copies' own share for the ECC this frame asks for.
  double eccAll = 0.0, eccThis = 0.0;
  Weights(likelihood[e + 1], [&](int c, double w) {
    eccAll += w;
    if (c == s[e + 1]) eccThis = w;
  });
  out.EndsHere = (1.0 - out.NoEos) * eccThis / eccAll;
  out.Doubt = (1.0 - (share < 1.0 ? share : 1.0)) + out.NoEos;
  for (int k = 0; k <= e + 1; ++k) {
    int own = 0;
    const double local = LocalShare(k <= 1 ? format : likelihood[k], own);
    const bool decided = own != s[k];
    if (decided && k >= 2) ++out.EccDecided;
    if (decided || local < 0.99) out.DoubtfulSymbols |= 1u << k;
  }
  return out;
}

// Each step's evidence: [1] the format from its four copies, [k] symbol k for 2 <= k <= e + 1,
// the EOS's with its trailing copies.
struct FrameEvidence {
  Evidence Step[MaxCallSymbols];
  float Format[CodewordCount];
  double Trail[CodewordCount];
  double Anything;
};

// Where a frame cannot end at all: the chance that its EOS's copies hold an EOS is below
// this. Nothing is decided there (its doubt could not be small, nor could it be shown as
// damaged); what it adds to a longer frame's doubt is at most this.
constexpr double EosUnlikely = 1e-9;

// Gathers the evidence for a frame with its EOS at `e`. False, with `none` as the reading,
// where no frame can end there.
bool Gather(const SymbolLikelihoods* likelihood, int e, FrameEvidence& ev, FrameReading& none) {
  none = FrameReading{};
  none.Doubt = 1.0;
  if (e < 3 || e + 3 >= MaxCallSymbols) return false;
  Evidence trailing[2];
  Capped(likelihood[e + 2], trailing[0]);
  Capped(likelihood[e + 3], trailing[1]);
  // A trailing slot holds the EOS, or (as some radios send) anything at all.
  const double m0 = Mean(trailing[0].Linear), m1 = Mean(trailing[1].Linear);
  ev.Anything = m0 * m1;
  for (int s = 0; s < CodewordCount; ++s) {
    ev.Trail[s] = (0.5 * trailing[0].Linear[s] + 0.5 * m0) * (0.5 * trailing[1].Linear[s] + 0.5 * m1);
  }
  const double noEos = NoEosChance(likelihood[e], ev.Trail, ev.Anything);
  if (1.0 - noEos < EosUnlikely) {
    none.NoEos = noEos;
    none.EndsHere = 1.0 - noEos;
    return false;
  }
  for (int s = 0; s < CodewordCount; ++s) ev.Format[s] = likelihood[0][s] + likelihood[1][s];
  Capped(ev.Format, ev.Step[1]);
  for (int k = 2; k <= e + 1; ++k) Capped(likelihood[k], ev.Step[k]);
  for (int s = 0; s < CodewordCount; ++s) {
    if (IsEosSymbol(static_cast<DscSymbol>(s))) {
      ev.Step[e].Linear[s] *= ev.Trail[s];
      ev.Step[e].Log[s] += std::log(ev.Trail[s]);
    }
  }
  return true;
}

}  // namespace

FrameReading DecideFrame(const SymbolLikelihoods* likelihood, std::int32_t e) {
  FrameEvidence ev;
  FrameReading none;
  if (!Gather(likelihood, e, ev, none)) return none;
  // The rows with their EOS there; a row whose frames another one's include (a self-cancel
  // within a distress acknowledgement) is weighed once, with it.
  SymbolSet sets[CallTypeCount][MaxCallSymbols];
  bool fits[CallTypeCount];
  for (int i = 0; i < CallTypeCount; ++i) fits[i] = RowSets(CallCatalogue[i], e, sets[i]);
  const auto within = [&](int a, int b) {
    for (int k = 1; k <= e; ++k) {
      if ((sets[a][k] & ~sets[b][k]).any()) return false;
    }
    return true;
  };
  // The likeliest frame is sought in the likeliest row only: a frame more than half of the
  // total lies in it, and a frame with less is in doubt anyway.
  double total = 0.0, topTotal = 0.0;
  int top = -1;
  for (int i = 0; i < CallTypeCount; ++i) {
    if (!fits[i]) continue;
    bool included = false;
    for (int j = 0; j < CallTypeCount && !included; ++j) {
      included = j != i && fits[j] && within(i, j) && (j < i || !within(j, i));
    }
    if (included) continue;
    const double t = TotalOf(ev.Step, sets[i], e);
    total += t;
    if (top < 0 || t > topTotal) {
      top = i;
      topTotal = t;
    }
  }
  if (top < 0 || !(total > 0.0)) return none;
  const Trellis best = Likeliest(ev.Step, sets[top], e);
  if (!(best.Best > -INFINITY)) return none;
  return Reading(best, std::exp(best.Best) / total, likelihood, ev.Format, ev.Trail,
                 ev.Anything, e);
}

FrameReading DecideAnyFrame(const SymbolLikelihoods* likelihood, std::int32_t e) {
  FrameEvidence ev;
  FrameReading none;
  if (!Gather(likelihood, e, ev, none)) return none;
  SymbolSet sets[MaxCallSymbols];
  for (int k = 1; k <= e; ++k) {
    for (int s = 0; s < CodewordCount; ++s) {
      const auto symbol = static_cast<DscSymbol>(s);
      sets[k][s] = k == 1 ? IsCatalogueFormat(symbol) : k < e || IsEosSymbol(symbol);
    }
  }
  const double total = TotalOf(ev.Step, sets, e);
  const Trellis t = Likeliest(ev.Step, sets, e);
  if (!(t.Best > -INFINITY) || !(total > 0.0)) return none;
  return Reading(t, std::exp(t.Best) / total, likelihood, ev.Format, ev.Trail, ev.Anything, e);
}
