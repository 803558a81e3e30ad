// The session's commands on the test audio device: a pick makes the current bit stream,
// CALL and the test signals render into the session's samples and hand them to the
// output, and a busy output leaves the session as it was.
#include "app/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/notice.h"
#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "encoding/details_validation.h"
#include "encoding/prepared_call.h"
#include "synthesis/test_signals.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

// These tests run a Session against a fake audio device and compare two independent results. The
// expected bits and samples come from calling the encoder or a renderer directly, with the samples
// going into a separate scratch buffer. The actual ones are read from the session and from what
// the device recorded. The output takes one buffer at a time, so a test that plays twice has to
// finish the first buffer before the next command. Notices are gathered in a list shared by the
// whole file.
constexpr UtcTime At1234{12, 34, 0};

// It stands outside the fixture because RecordNotice is a plain function with no pointer to a test
// object. SetUp empties it, so one test does not see another's notices.
std::vector<std::pair<std::string, std::string>> notices;

void RecordNotice(NoticeOwner, const char* text, const char* caption) {
  notices.emplace_back(text, caption);
}

// Returns a copy, so a test can keep the bits from before a command and compare them afterwards. A
// negative count is taken as 0 and gives an empty vector, not a reversed range.
std::vector<std::uint8_t> BitsOf(const BitStream& stream) {
  return {stream.Bits, stream.Bits + std::max(stream.Count, 0)};
}

// The count must lie between 0 and the length of the buffer; nothing here checks it. The callers
// pass what a renderer returned.
std::vector<std::int16_t> SamplesOf(const SampleBuffer& buffer, std::int32_t count) {
  return {buffer.Samples, buffer.Samples + count};
}

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeAudioDeviceReset();
    ResetAudioOutput();
    notices.clear();
    SetNoticeFunction(RecordNotice);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an output
    // that did not open.
    ASSERT_EQ(OpenAudioOutput(), 0);
    ResetMessageDetails(details);
  }

  void TearDown() override {
    // A test may end with a buffer still playing, as the busy and dot pattern tests do. It is
    // finished and released before the output closes, while the session that owns the samples
    // still exists.
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    ReleaseFinishedBuffer();
    CloseAudioOutput();
    ResetAudioOutput();
    FakeAudioDeviceReset();
    // The notice function is shared by the whole program; left set, it would go on recording
    // notices from later tests.
    SetNoticeFunction(nullptr);
  }

  // Lets the buffer handed to the device finish, so that the output takes the next one.
  void FinishPlaying() {
    ASSERT_TRUE(FakeAudioDeviceComplete());
    ReleaseFinishedBuffer();
    ASSERT_TRUE(IsAudioOutputReady());
  }

  // What the device was handed last is `expected`, played from the session's samples.
  void ExpectHandedOver(const std::vector<std::int16_t>& expected) {
    // Comparing the addresses shows that the output plays the session's own array, not a copy. The
    // next line compares the contents and, through the vector, the length.
    EXPECT_EQ(AudioOutputHeader().Data, session->Samples.Samples);
    EXPECT_EQ(FakeAudioDevice().LastWritten, expected);
  }

  void Pick(CallType type) {
    // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(PickCall(*session, type, details, At1234).Refusal, nullptr);
  }

  MessageDetails details{};
  std::unique_ptr<Session> session = std::make_unique<Session>();
  std::unique_ptr<SampleBuffer> scratch = std::make_unique<SampleBuffer>();
};

TEST_F(SessionTest, PickMakesTheCallTheCurrentBitStream) {
  CopyField(details.Channel, "06");
  for (CallType type : {CallType::AlertDistressRt, CallType::AutoVhfEndOfCallRequest,
                        CallType::RoutineIndividual}) {
    SCOPED_TRACE(static_cast<int>(type));
    const PreparedCall expected = PrepareCall(type, details, At1234);
    const PreparedCall picked = PickCall(*session, type, details, At1234);
    ASSERT_EQ(picked.Refusal, nullptr);
    const CallSymbols& shown = picked.Symbols;
    // Compared as vectors of int, so a mismatch prints as numbers and a different symbol count
    // fails too.
    EXPECT_EQ(std::vector<int>(shown.Symbols, shown.Symbols + shown.Count),
              std::vector<int>(expected.Symbols.Symbols,
                               expected.Symbols.Symbols + expected.Symbols.Count));
    EXPECT_EQ(BitsOf(session->CurrentBitStream), BitsOf(expected.Bits));
  }
  EXPECT_EQ(FakeAudioDevice().WriteCount, 0);  // a pick plays nothing
}

TEST_F(SessionTest, RefusedPickChangesNothing) {
  // An accepted pick comes first, so that there is a current bit stream which the refused one
  // could wrongly replace.
  Pick(CallType::AckDistressRt);
  const std::vector<std::uint8_t> before = BitsOf(session->CurrentBitStream);
  MessageDetails refused = details;
  CopyField(refused.Channel, "29");
  const PreparedCall picked = PickCall(*session, CallType::RoutineIndividual, refused, At1234);
  ASSERT_NE(picked.Refusal, nullptr);
  // The expected text is asked of the validation itself, so rewording a refusal does not break
  // this test.
  EXPECT_STREQ(picked.Refusal, CheckDetailsForCall(CallType::RoutineIndividual, refused));
  EXPECT_EQ(picked.Refused, DetailsField::Channel);
  EXPECT_EQ(picked.Symbols.Count, 0);
  EXPECT_EQ(BitsOf(session->CurrentBitStream), before);
}

TEST_F(SessionTest, CallRendersTheCurrentBitStreamAndHandsItOver) {
  struct Row {
    CallType type;
    double amplitude;
  };
  // The rows differ in amplitude as well as in type, so a command that ignored its amplitude
  // argument would fail at least one of them.
  for (const Row& r : {Row{CallType::AlertDistressRt, 0.7}, Row{CallType::AutoVhfAck, 0.35}}) {
    SCOPED_TRACE(static_cast<int>(r.type));
    Pick(r.type);
    const std::int32_t count = RenderBitStream(session->CurrentBitStream, r.amplitude, *scratch);
    // Without this, two empty renderings would compare as equal and the row would prove nothing.
    ASSERT_GT(count, 0);
    EXPECT_EQ(TransmitCurrentBitStream(*session, r.amplitude), count);
    EXPECT_EQ(SamplesOf(session->Samples, count), SamplesOf(*scratch, count));
    ExpectHandedOver(SamplesOf(*scratch, count));
    // Needed before the next row: an output still playing would refuse it with -1.
    FinishPlaying();
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(SessionTest, DotPatternBecomesTheCurrentBitStream) {
  // Gives the session a different stream first, so that its replacement by the dot pattern can be
  // seen.
  Pick(CallType::AlertDistressRt);
  BitStream dots{};
  // Fills both expected results at once: the pattern's bits in dots and its samples in scratch.
  const std::int32_t count = RenderDotting(DefaultAmplitude, dots, *scratch);
  EXPECT_EQ(PlayDotting(*session, DefaultAmplitude), count);
  EXPECT_EQ(BitsOf(session->CurrentBitStream), BitsOf(dots));
  ExpectHandedOver(SamplesOf(*scratch, count));
  FinishPlaying();

  // CALL now sends the dot pattern again.
  EXPECT_EQ(TransmitCurrentBitStream(*session, DefaultAmplitude), count);
  // The scratch buffer still holds the dot pattern rendered above. This second buffer is left
  // playing, and TearDown finishes it.
  ExpectHandedOver(SamplesOf(*scratch, count));
}

TEST_F(SessionTest, ToneLeavesTheCurrentBitStream) {
  Pick(CallType::TestCall);
  const std::vector<std::uint8_t> before = BitsOf(session->CurrentBitStream);
  struct Row {
    double hz, seconds;
  };
  for (const Row& r : {Row{1300.0, ToneDurationS}, Row{2100.0, 0.5}}) {
    SCOPED_TRACE(r.hz);
    const std::int32_t count = RenderTone(r.hz, r.seconds, DefaultAmplitude, *scratch);
    EXPECT_EQ(PlayTone(*session, r.hz, r.seconds, DefaultAmplitude), count);
    ExpectHandedOver(SamplesOf(*scratch, count));
    EXPECT_EQ(BitsOf(session->CurrentBitStream), before);
    FinishPlaying();
  }
}

// While a buffer plays, each command says so and leaves the samples, which the sound card
// is reading, and the current bit stream as they were.
TEST_F(SessionTest, BusyOutputRefusesEveryCommand) {
  struct Row {
    const char* name;
    std::int32_t (*command)(Session&);
  };
  const Row rows[] = {
      {"CALL", [](Session& s) { return TransmitCurrentBitStream(s, DefaultAmplitude); }},
      {"tone", [](Session& s) { return PlayTone(s, 1700.0, ToneDurationS, DefaultAmplitude); }},
      {"dotting", [](Session& s) { return PlayDotting(s, DefaultAmplitude); }},
  };
  Pick(CallType::AlertDistressRt);
  const std::vector<std::uint8_t> bits = BitsOf(session->CurrentBitStream);
  // Static because the output is still playing it when the test body returns; TearDown completes
  // the buffer only after that, so the array must outlive the function.
  static const std::int16_t playing[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PlaySamples(playing, 8);
  ASSERT_FALSE(IsAudioOutputReady());
  // The whole buffer is filled with one marker value, so a command that rendered before checking
  // the output would leave other values behind.
  std::fill(std::begin(session->Samples.Samples), std::end(session->Samples.Samples),
            std::int16_t{-7});
  // Taken after the buffer above was handed over, so any further write must come from one of the
  // commands.
  const int writes = FakeAudioDevice().WriteCount;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Emptied for each row, so that a size of 1 below means one notice from this command alone.
    notices.clear();
    EXPECT_EQ(r.command(*session), -1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "Busy playing buffer");
    EXPECT_EQ(notices[0].second, "Audio");
    EXPECT_EQ(FakeAudioDevice().WriteCount, writes);
    EXPECT_TRUE(std::all_of(std::begin(session->Samples.Samples),
                            std::end(session->Samples.Samples),
                            [](std::int16_t s) { return s == -7; }));
    EXPECT_EQ(BitsOf(session->CurrentBitStream), bits);
  }
}

}  // namespace
