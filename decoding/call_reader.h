// One call being read from where the phasing search put it: timing, tones, noise and
// frequency offset measured on the phasing, each symbol the likeliest codeword of its DX and
// RX copies together, and the call ended where an EOS and its ECC check.
#pragma once

#include <cstdint>

#include "decoding/call_parser.h"
#include "decoding/tone_front_end.h"

// How a codeword's likelihood is formed from the bit correlations.
enum class BitDetector : std::uint8_t {
  WordCoherent,    // the whole ten-bit waveform of each codeword, phase continuous, unless
                   // the phasing shows that the tones do not keep their phase
  BitNoncoherent,  // each bit's tone energy on its own
};

struct ReaderSettings {
  // Damaged and undecodable frames are reported too, each as its own kind of record.
  bool ReportDamaged = false;
  BitDetector Detector = BitDetector::WordCoherent;
  bool EccRepair = true;
  // A single symbol is set by the ECC only when that repair costs, in log likelihood, at
  // most RepairShare of the next cheapest and RepairMargin less than it; where no EOS was
  // decided the EOS alone may be repaired, at a cost of at most RepairMaxCost.
  float RepairShare = 0.25f;
  float RepairMargin = 6.0f;
  float RepairMaxCost = 6.0f;
  // A call is reported only when its symbols' chances of being wrong add up to at most this,
  float MaxDoubt = 0.5f;
  // and its SNR in 3 kHz, as measured on the phasing, is at least this many dB: below it two
  // symbols wrong alike, which the ECC cannot see, come often enough to make false calls.
  float MinSnrDb = 0.5f;
};

inline constexpr int CodewordCount = MaxDscSymbol + 1;

struct ToneGains {
  float Re[2], Im[2];  // of the one and the zero tone: level and phase, full scale 1.0
};

enum class ReaderStage : std::uint8_t { Idle, Waiting, Reading, Finished };

struct CallReader {
  ReaderStage Stage;
  std::int64_t TriggerStart;  // the first sample of position 0 as the search put it
  double Start;               // the first sample of position 0 as the timing puts it
  double NextStart;           // the first sample of the next position to read
  double Period;              // samples per bit
  std::int32_t Position;      // the next position to read
  ToneGains Gains;            // of the one and the zero tone
  float Amplitude[2];         // their magnitudes
  bool Coherent;              // the tones keep their phase: codewords as whole waveforms
  float NoiseVariance;        // per sample
  double OffsetRad;           // frequency offset, radians per sample
  // Per symbol: the log likelihood of every codeword, DX copy plus RX copy.
  float Likelihood[MaxCallSymbols][CodewordCount];
  DscSymbol DxChoice[MaxCallSymbols];  // the DX copy's own choice
  DscSymbol Decided[MaxCallSymbols];   // from both copies
  std::int32_t MaxSymbols;     // the reading gives up beyond this many
  std::uint64_t EosIndices;    // where the format's rows put their EOS, as a set of bits
  std::int32_t LostRun;        // positions in a row that held no call
  DecodedCall Result;          // when Finished
};

struct CallEnd {
  bool Ends;
  std::int32_t RepairedAt;  // the symbol the ECC set, or -1
  DscSymbol Symbols[MaxCallSymbols];  // 0 to eos + 1, repaired
};

// Whether the symbols `decided` (0 to eos + 1) end a call with an EOS at `eos` and its ECC
// after it. When the ECC does not check, one symbol from 2 to eos + 1 may take the value that
// makes it check (the EOS only an EOS value, and where no EOS was decided only the EOS): the
// repair that costs least in `likelihood` (per symbol, per codeword) is made when the
// settings' share and margin to the next cheapest hold.
CallEnd CheckCallEnd(const float (*likelihood)[CodewordCount], const DscSymbol* decided,
                     std::int32_t eos, const ReaderSettings& settings);

// Starts `reader` on a call whose position 0 the phasing search put at `triggerStart`.
void StartCallReader(CallReader& reader, std::int64_t triggerStart);

// Reads as far as the samples in `fe` allow. Gives true when the call has ended and checks,
// with reader.Result filled and the stage Finished; a call that cannot check sets the stage
// Idle.
bool AdvanceCallReader(CallReader& reader, const ToneFrontEnd& fe, const ReaderSettings& settings);
