// Every signal the program sends, sample for sample as before the core took its buffers
// from the caller: the count and a 64-bit FNV-1a over the little-endian samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"

namespace {

std::uint64_t Fnv1a(const std::int16_t* samples, std::int32_t count) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::uint16_t>(samples[i]);
    for (const int shift : {0, 8}) {
      hash ^= static_cast<std::uint8_t>(sample >> shift);
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

enum class Signal { Call, Tone, Dotting };

struct Golden {
  const char* name;
  Signal signal;
  int call;        // call type, for Signal::Call
  double hz;       // for Signal::Tone
  double amplitude;
  std::int32_t count;
  std::uint64_t fnv1a;
};

// Made by kovra-dsc-cli before the restructuring, with glibc's sine (the program's own
// gives the same samples), from the built-in details at 12:34 UTC:
// `render N --utc 12:34 -o -`, `render 5 --utc 12:34 --amplitude 0.35 -o -`,
// `tone HZ -o -` and `dotting -o -`.
const Golden Goldens[] = {
    {"AlertDistressRt", Signal::Call, 1, 0, 0.7, 21600, 0xfcb111008e637633u},
    {"AckDistressRt", Signal::Call, 2, 0, 0.7, 27200, 0xa321e36a519e121eu},
    {"AckDistressEpirb", Signal::Call, 3, 0, 0.7, 27200, 0x1a5da41ae4327321u},
    {"AckSelfCancel", Signal::Call, 4, 0, 0.7, 27200, 0x5e1ab690e2e1587du},
    {"RelayIndividualRt", Signal::Call, 5, 0, 0.7, 31200, 0x348e4896677e9a35u},
    {"RelayMobIndividual", Signal::Call, 6, 0, 0.7, 31200, 0x8e3e56802ae77c7au},
    {"RelayMobGroup", Signal::Call, 7, 0, 0.7, 31200, 0x47d8186b30620391u},
    {"RelayGeographicArea", Signal::Call, 8, 0, 0.7, 31200, 0xea3ff89ee45eef30u},
    {"RelayAllShips", Signal::Call, 9, 0, 0.7, 27200, 0x01384e8b9d52fa8bu},
    {"RelayAckIndividualRt", Signal::Call, 10, 0, 0.7, 31200, 0x6c1641a2c615d60au},
    {"RelayAckMobGroup", Signal::Call, 11, 0, 0.7, 31200, 0x7453340c1771f151u},
    {"RelayAckMobIndividual", Signal::Call, 12, 0, 0.7, 31200, 0xbe7b90b4e7476a77u},
    {"RelayAckAllShips", Signal::Call, 13, 0, 0.7, 27200, 0xd73f658ebb82c0c6u},
    {"RelayIndividualRtAt035", Signal::Call, 5, 0, 0.35, 31200, 0x2d59ca89490958ccu},
    {"Tone1300", Signal::Tone, 0, 1300.0, 0.7, 192000, 0xf1c200a176e24e25u},
    {"Tone1700", Signal::Tone, 0, 1700.0, 0.7, 192000, 0x1a32587711069ea5u},
    {"Tone2100", Signal::Tone, 0, 2100.0, 0.7, 192000, 0x91e41a2d3881d9a5u},
    {"Dotting", Signal::Dotting, 0, 0, 0.7, 40960, 0x1ba897b62cc8e358u},
};

TEST(GoldenSamples, EverySignalIsUnchanged) {
  MessageDetails details{};
  ResetMessageDetails(details);
  const auto buffer = std::make_unique<SampleBuffer>();
  for (const Golden& g : Goldens) {
    SCOPED_TRACE(g.name);
    std::int32_t count = -1;
    switch (g.signal) {
      case Signal::Call: {
        const PreparedCall call =
            PrepareCall(static_cast<CallType>(g.call), details, UtcTime{12, 34, 0});
        ASSERT_EQ(call.Refusal, nullptr);
        count = RenderBitStream(call.Bits, g.amplitude, *buffer);
        break;
      }
      case Signal::Tone:
        count = RenderTone(g.hz, ToneDurationS, g.amplitude, *buffer);
        break;
      case Signal::Dotting: {
        BitStream stream{};
        count = RenderDotting(g.amplitude, stream, *buffer);
        break;
      }
    }
    ASSERT_EQ(count, g.count);
    EXPECT_EQ(Fnv1a(buffer->Samples, count), g.fnv1a);
  }
}

}  // namespace
