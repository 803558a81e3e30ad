// The front ends' session: what the desktop program and the command line keep for the
// whole run beside their windows, and the commands both give it. A pick makes a call the
// current bit stream; CALL and the test signals render into the one sample buffer and
// hand it to the audio output. User-interface thread only.
#pragma once

#include <cstdint>

#include "encoding/bit_stream.h"
#include "encoding/call_catalogue.h"
#include "encoding/call_composer.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "encoding/utc_time.h"
#include "synthesis/fsk_modulator.h"

// The call a pick made the current bit stream: what a station needs to send it as a
// procedure of its own.
struct PickedCall {
  bool Current;  // the current bit stream is this call (not the dot pattern)
  CallType Type;
  MessageDetails Details;
};

struct Session {
  MessageDetails Details[CallGroupCount];  // each call-group dialog's record, by CallGroup
  BitStream CurrentBitStream;  // what CALL sends: the call picked last, or the dot pattern
  PickedCall Picked;
  // The sound card reads it while a buffer plays, so it is written only while the audio
  // output is ready.
  SampleBuffer Samples;
};

// The program's one session. It lives as long as the process, so a buffer that still
// plays when the windows are gone reads valid samples.
Session& TheSession();

// The record of `group`'s dialog.
inline MessageDetails& DetailsOf(Session& session, CallGroup group) {
  return session.Details[static_cast<int>(group)];
}

// A pick of `type`: checks `details`, composes at `utc`, and makes the call the current
// bit stream. Gives the call as PrepareCall makes it (the symbols to show, the sequence,
// the bit stream); when its Refusal names a refused field, nothing changes.
PreparedCall PickCall(Session& session, CallType type, const MessageDetails& details,
                      const UtcTime& utc);

// Where CALL hands a picked call instead of playing it: a running station, which sends it as
// a sending procedure after its wait. Gives the refusal, or nullptr when the call was taken.
using CallHandOffFunction = const char* (*)(CallType type, const MessageDetails& details);

// Installs `handOff`; nullptr: CALL plays at once, as it does while no station runs.
void SetCallHandOff(CallHandOffFunction handOff);

// CALL: with a station running and a picked call current, hands the call to the station
// (0, or -1 after an "Error" notice of its refusal). Otherwise renders the current bit
// stream and plays it. Each of these first makes sure the output can take a buffer and
// otherwise shows why not ("Unable To Initialize Sound Card", "Busy playing buffer"); they
// give the number of samples handed to the output, or -1 when nothing was.
std::int32_t TransmitCurrentBitStream(Session& session, double amplitude);

// A steady tone of `frequencyHz` for `durationS` (cut to the sample buffer).
std::int32_t PlayTone(Session& session, double frequencyHz, double durationS, double amplitude);

// The dot pattern, which also becomes the current bit stream.
std::int32_t PlayDotting(Session& session, double amplitude);

// For a station, which waits where CALL would tell: whether the output takes a buffer now,
// opened again first if it had gone (EnsureAudioOutputOpen). Shows nothing.
bool OutputTakesBufferNow();

// Renders `bits` (the current bit stream stays as it is) and plays them; -1, showing
// nothing, when the output does not take a buffer now; else the samples handed over.
std::int32_t PlayBitStreamNow(Session& session, const BitStream& bits, double amplitude);

// Plays the first `count` samples of the session's buffer, which the caller has just
// rendered while OutputTakesBufferNow; -1, showing nothing, when the output does not take
// them.
std::int32_t PlaySessionSamplesNow(Session& session, std::int32_t count);
