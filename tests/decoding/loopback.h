// What the receiver tests share: a call rendered as CALL renders it, impaired, fed to a fresh
// receiver in blocks, and the check that a decoded call carries the details it came from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decoding/receiver.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"

// A bit's samples at SampleRateHz, as calls are rendered and the receiver is fed.
inline constexpr int InputBitSamples = BitSamples * ReceiverDecimation;

// The samples of `call`'s bit stream at `amplitude` of full scale.
std::vector<std::int16_t> RenderCall(const BitStream& bits, double amplitude = DefaultAmplitude);

// `count` samples of a tone at 20000 whose frequency at sample n is hz(n), its phase
// continuous: a steady tone, a sweep, tones switched at any rate.
std::vector<std::int16_t> ToneSweep(double (*hz)(int), int count);

// `samples` impaired.
std::vector<std::int16_t> Impair(const std::vector<std::int16_t>& samples, const Impairments& im);

// Every call a fresh receiver reports from `samples`, fed `block` samples at a time, then
// finished.
std::vector<DecodedCall> DecodeAll(const std::vector<std::int16_t>& samples,
                                   std::int32_t block = 4800,
                                   const ReceiverSettings& settings = {});

// Whether `decoded` carries the details `type` was composed from; empty when it does, else
// the first field that differs.
std::string FieldMismatch(CallType type, const MessageDetails& details, const UtcTime& utc,
                          const DecodedCall& decoded);

std::string SymbolText(const DscSymbol* symbols, std::int32_t count);
