// The decision on a frame's symbols, made jointly over its ECC: the likeliest frame among all
// whose ECC checks, and the chance that it is wrong, from every symbol's likelihoods. A frame
// is only ever a call when that chance is small: a single symbol is never "repaired" on its
// own evidence.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/dsc_symbol.h"

inline constexpr int CodewordCount = MaxDscSymbol + 1;

// The log likelihood of every codeword, per symbol of a frame.
using SymbolLikelihoods = float[CodewordCount];

struct FrameReading {
  // The likeliest frame: format specifier twice, the message, the EOS, the ECC, and the two
  // trailing EOS as the EOS.
  DscSymbol Symbols[MaxCallSymbols];
  std::int32_t Count;  // eos + 4
  // The chance that the frame is not the one sent, with its EOS where it stands: one minus its
  // share of the likelihood of every frame whose ECC checks, plus the chance that the EOS's
  // own copies hold no EOS at all.
  double Doubt;
  double NoEos;  // of that, the chance that the EOS's copies hold no EOS
  // How likely the frame is to end here at all, on the EOS's and the ECC's own copies: that
  // they hold an EOS and the ECC this frame asks for. A longer frame read later must be
  // weighed against it.
  double EndsHere;
  // Bit k: symbol k is in doubt on its own copies, or the ECC decided it against them.
  std::uint32_t DoubtfulSymbols;
  std::int32_t EccDecided;  // symbols the ECC decided against their own copies' best
};

// How far any one copy of a symbol may tell codewords apart, in log likelihood: evidence
// beyond this is not believed. Noise that is not Gaussian (another call on the channel, a
// burst) can make one copy look certain of a codeword that was never sent; with the cap, a
// frame whose ECC does not check as read has many near-equal ways to check, and two copies
// certain of two codewords leave the symbol open. The reader caps each copy; the decision
// caps a symbol at what its two copies together may give.
inline constexpr float EvidenceCap = 16.0f;

// Decides the frame whose EOS stands at symbol `eos` (3 <= eos, eos + 3 < MaxCallSymbols)
// among the frames of the catalogue's rows, each symbol within what its field may hold.
// `likelihood[k]` for k in 0 to eos + 3: symbols 0 to eos + 1 with both their copies, the
// format specifier's in [0] and [1] (its four copies); eos + 2 and eos + 3 the trailing EOS's
// DX copies, which a radio may also leave filled with anything else. Doubt 1 and Count 0 when
// no row has its EOS there.
FrameReading DecideFrame(const SymbolLikelihoods* likelihood, std::int32_t eos);

// The same among all frames of a catalogue format, an EOS there, and every other symbol free:
// what an undecodable frame is read as.
FrameReading DecideAnyFrame(const SymbolLikelihoods* likelihood, std::int32_t eos);
