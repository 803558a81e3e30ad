// One call being read from where the phasing search put it: timing, tones, noise and
// frequency offset measured on the phasing, the carrier's phase tracked word to word, each
// symbol's likelihoods from its DX and RX copies together, and the call ended where the
// frame with its EOS there is sure.
#pragma once

#include <cstdint>

#include "decoding/call_parser.h"
#include "decoding/frame_decision.h"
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
  // A frame is a call only when the chance that any of its symbols is wrong (DecideFrame's
  // doubt) is at most this. On random calls near the noise (decoder_bench --only
  // calibration) those reported with a doubt between 1e-4 and 1e-1 were wrong about as often
  // as their doubts said (0.9 to 1.5 times), but with the tones far apart in level (7.5 dB,
  // pre-emphasis on top) one came out wrong at 2.7e-6: hence a margin below the one in 10^5
  // that it is meant to keep.
  double MaxDoubt = 1e-6;
};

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
  float NoiseVariance;        // per sample, as the phasing gave it: the likelihoods' scale
  double OffsetRad;           // frequency offset, radians per sample
  // For tones that keep their phase: the carrier phase that the next position's codeword
  // should show, from the positions read so far, one for each codeword that the last
  // position may have held (they differ in the phase they move through); valid once
  // TrackCount > 0.
  double TrackPhase[3];
  std::int32_t TrackCount;
  double TrackRate;  // what is left of the frequency offset, radians per position
  std::int32_t TrackHits, TrackMisses;  // positions in a row on the track, and off it
  // Per symbol: the log likelihood of every codeword, DX copy plus RX copy.
  float Likelihood[MaxCallSymbols][CodewordCount];
  // Per symbol and copy ([0] DX, [1] RX): the copy's log likelihoods against its own best
  // codeword, and the other tone's residual at that codeword, as noise per sample.
  float Copy[2][MaxCallSymbols][CodewordCount];
  float Residual[2][MaxCallSymbols];
  DscSymbol DxChoice[MaxCallSymbols];  // the DX copy's own choice
  DscSymbol Decided[MaxCallSymbols];   // from both copies
  std::int32_t MaxSymbols;     // the reading gives up beyond this many
  std::uint64_t EosIndices;    // where the format's rows put their EOS, as a set of bits
  std::int32_t LostRun;        // positions in a row that held no call
  DecodedCall Result;          // when Finished
  double ShorterEnds;          // how likely the frame ended at an earlier EOS, added up
  DecodedCall Damaged;         // the likeliest damaged reading so far, when Damaged.Count > 0
  double DamagedDoubt;
};

// Starts `reader` on a call whose position 0 the phasing search put at `triggerStart`.
void StartCallReader(CallReader& reader, std::int64_t triggerStart);

// Reads as far as the samples in `fe` allow. Gives true when the call has ended and is sure,
// or (when the settings ask for them) the reading has ended with an undecodable or damaged
// frame, with reader.Result filled and the stage Finished; a reading that ends with nothing to
// report sets the stage Idle.
bool AdvanceCallReader(CallReader& reader, const ToneFrontEnd& fe, const ReaderSettings& settings);
