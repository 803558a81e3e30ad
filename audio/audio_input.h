// The sound input beside the output: one record stream of samples in the
// ProgramSampleFormat from the system's default input or a chosen one, read by the caller
// in the blocks the system delivers, and the list of the system's inputs. One
// implementation per backend:
// audio_input_pulse.cpp for Linux, audio_input_winmm.cpp for Windows. Every call is made on one thread, the caller's; every
// wait is bounded.
#pragma once

#include <cstdint>

inline constexpr int AudioInputOk = 0;
inline constexpr int AudioInputError = 1;         // the system cannot be asked, or refused
inline constexpr int AudioInputNoSuchSource = 3;  // the input chosen by name is not there

// Opens the record stream on the input named `source` (as AudioDeviceListInputs gives it),
// or on the system's default input for nullptr or "". Gives AudioInputOk once the stream
// records; nothing is read before that. One stream at a time.
int OpenAudioInput(const char* source);

// Waits at most `timeoutMs` for samples and copies up to `capacity` of them to `samples`.
// Gives how many (0 when none came in time), or -1 when the stream is lost (the server
// went away or dropped it, or it has delivered nothing for 3 s: a stopped server keeps
// the connection and says nothing) or none is open. On libpulse, where the server gives the
// first samples late (a monitor of a sink that had rendered ahead before the stream began),
// the time before them comes as silence as it passes, at most 50 ms of it at once: time the
// caller spent elsewhere is left out rather than read behind.
int ReadAudioInput(std::int16_t* samples, int capacity, int timeoutMs);

// Ends the stream and the connection. Nothing once none is open.
void CloseAudioInput();

// One input of the system; a monitor of an output is an input too.
struct AudioInputInfo {
  char Name[256];         // what OpenAudioInput takes
  char Description[256];  // as the desktop's mixer shows it; cut short if longer
  bool IsDefault;         // where the system records without a name
};

// Asks the system for its inputs: fills the first `capacity` entries of `inputs` and gives
// how many there are, which may be more; -1 when the system cannot be asked. An input whose
// name does not fit Name is left out.
int AudioDeviceListInputs(AudioInputInfo* inputs, int capacity);
