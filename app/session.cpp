// The session's one instance and the pick and play commands over the audio output.
#include "app/session.h"

#include "app/notice.h"
#include "audio/audio_output.h"
#include "synthesis/test_signals.h"

namespace {

Session theSession{};
CallHandOffFunction callHandOff = nullptr;

// Whether a buffer may be handed over now; if not, the notice has said why. An output that
// never opened, or whose sound server went away, is opened again first, so the operator
// never has to restart the program after the server comes back.
bool OutputTakesBuffer() {
  if (EnsureAudioOutputOpen() != 0) {
    ShowNotice("Unable To Initialize Sound Card", "Audio");
    return false;
  }
  if (!IsAudioOutputReady()) {
    ShowNotice("Busy playing buffer", "Audio");
    return false;
  }
  return true;
}

std::int32_t Play(Session& session, std::int32_t count) {
  PlaySamples(session.Samples.Samples, count);
  return count;
}

}  // namespace

Session& TheSession() { return theSession; }

PreparedCall PickCall(Session& session, CallType type, const MessageDetails& details,
                      const UtcTime& utc) {
  PreparedCall call = PrepareCall(type, details, utc);
  if (call.Refusal == nullptr) {
    session.CurrentBitStream = call.Bits;
    session.Picked = PickedCall{true, type, details};
  }
  return call;
}

void SetCallHandOff(CallHandOffFunction handOff) { callHandOff = handOff; }

std::int32_t TransmitCurrentBitStream(Session& session, double amplitude) {
  if (callHandOff != nullptr && session.Picked.Current) {
    if (const char* refusal = callHandOff(session.Picked.Type, session.Picked.Details)) {
      ShowNotice(refusal, "Error");
      return -1;
    }
    return 0;
  }
  if (!OutputTakesBuffer()) return -1;
  return Play(session, RenderBitStream(session.CurrentBitStream, amplitude, session.Samples));
}

std::int32_t PlayTone(Session& session, double frequencyHz, double durationS, double amplitude) {
  if (!OutputTakesBuffer()) return -1;
  return Play(session, RenderTone(frequencyHz, durationS, amplitude, session.Samples));
}

std::int32_t PlayDotting(Session& session, double amplitude) {
  if (!OutputTakesBuffer()) return -1;
  session.Picked.Current = false;
  return Play(session, RenderDotting(amplitude, session.CurrentBitStream, session.Samples));
}

bool OutputTakesBufferNow() { return EnsureAudioOutputOpen() == 0 && IsAudioOutputReady(); }

std::int32_t PlayBitStreamNow(Session& session, const BitStream& bits, double amplitude) {
  if (!OutputTakesBufferNow()) return -1;
  return Play(session, RenderBitStream(bits, amplitude, session.Samples));
}

std::int32_t PlaySessionSamplesNow(Session& session, std::int32_t count) {
  if (!OutputTakesBufferNow()) return -1;
  return Play(session, count);
}
