// What a DSC call is on the air, as one description that the bit stream, the modulator, the
// receiver, the sound devices and the front ends read: the program's sample format, the
// sample buffer it fills, and the modem of a band (bit rate, tones, dot pattern).
#pragma once

// The samples everywhere in the program: the sample buffer, the sound card, the sound
// input, the files written, and the receiver's input (files at other rates are resampled).
struct PcmSampleFormat {
  int RateHz;         // samples per second
  int Channels;       // 1: mono
  int BitsPerSample;  // signed PCM, little-endian
};

inline constexpr PcmSampleFormat ProgramSampleFormat{48000, 1, 16};
// The same rate as the signal arithmetic takes it, in double precision.
inline constexpr double SampleRateHz = ProgramSampleFormat.RateHz;

// The one sample buffer holds every signal (call, tone, dot pattern) whole.
inline constexpr int SampleBufferSeconds = 4;
inline constexpr int SampleBufferCapacity = SampleBufferSeconds * ProgramSampleFormat.RateHz;

// Continuous-phase FSK of one band: a bit sounds at the centre frequency plus its
// deviation. A 1 bit ("Y") is the lower tone, a 0 bit ("B") the higher.
struct Modem {
  double BitRate;          // bit/s
  double CentreHz;         // the sub-carrier, halfway between the tones
  double ZeroDeviationHz;  // added to the centre for a 0 bit
  double OneDeviationHz;   // added to the centre for a 1 bit
  int DotPatternBits;      // alternating bits ahead of the phasing, beginning with 1

  constexpr double ZeroToneHz() const { return CentreHz + ZeroDeviationHz; }
  constexpr double OneToneHz() const { return CentreHz + OneDeviationHz; }
  // At the program's sample rate; a whole number for every band the program has.
  constexpr double SamplesPerBit() const { return SampleRateHz / BitRate; }
};

// VHF: 1200 bit/s on 1700 Hz shifted by 400 Hz, a 20-bit dot pattern before every call.
inline constexpr Modem VhfModem{1200.0, 1700.0, 400.0, -400.0, 20};
