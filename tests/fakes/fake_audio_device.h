// A test device under the audio output: it can refuse an open, a prepare, a write or a
// level read, has outputs of its own to choose by name, records what was written and the
// levels set, fires the completion of the
// playing buffer from a thread of its own when the test says so, and can lose its
// connection the way a device does when the sound server goes away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_device.h"

struct FakeAudioDeviceState {
  bool Open = false;
  int OpenCount = 0;
  int PrepareCount = 0;
  int WriteCount = 0;
  int UnprepareCount = 0;
  int CloseCount = 0;
  std::vector<std::int16_t> LastWritten;  // the samples of the last accepted write
  std::uint32_t Volume = 0x80008000u;     // what AudioDeviceGetVolume reports
  std::vector<std::uint32_t> VolumesSet;  // every AudioDeviceSetVolume accepted, in order
  int SetVolumeCount = 0;                 // every AudioDeviceSetVolume, refused or not
  AudioFormat LastOpenFormat{};           // what the last AudioDeviceOpen was asked for
  std::string OpenOutput;                 // the output chosen at the last open; "" the default
};

// All of these run on the test's thread, like the device functions on the user-interface
// thread; only the completions come from a thread of the fake's own.

// Forgets everything and accepts every request again; the device is closed.
void FakeAudioDeviceReset();

// A failed open fails a listing of the outputs too: the system cannot be asked.
void FakeAudioDeviceFailOpen(bool fail);
void FakeAudioDeviceFailPrepare(bool fail);
void FakeAudioDeviceFailWrite(bool fail);
// AudioDeviceGetVolume fails, as when the server does not answer in time.
void FakeAudioDeviceFailGetVolume(bool fail);

// As a sound server that stops answering once the output is open: the first level
// request after the next open fails, and the device is lost from then on, as the libpulse
// device counts a server that let a request time out.
void FakeAudioDeviceStopAnsweringAfterOpen(bool stop);

// What AudioDeviceGetLatency reports, in microseconds; 0 after a reset.
void FakeAudioDeviceSetLatency(std::uint32_t microseconds);

// The outputs the device has and lists, the first of them the default; an open on a
// chosen name not among them gives AudioDeviceNoSuchOutput. Reset: "fake_a", "fake_b".
void FakeAudioDeviceSetOutputs(const std::vector<AudioOutputInfo>& outputs);

// True while a written buffer has not been completed yet.
bool FakeAudioDeviceHasPending();

// Completes the pending buffer: marks its header done and calls the device callback
// with Done from another thread, then joins that thread. Returns false if none pends.
bool FakeAudioDeviceComplete();

// As FakeAudioDeviceComplete, but reports the buffer as cut short (the sound server went
// away while it played).
bool FakeAudioDeviceInterrupt();

// The test's thread. As the sound server going away: a pending buffer ends as by
// FakeAudioDeviceInterrupt, and from then on the device refuses prepares, writes and
// levels, and AudioDeviceIsLost says so, until it is closed and opened again.
void FakeAudioDeviceLoseConnection();

// The recorded state, read on the test's thread while no completion runs.
const FakeAudioDeviceState& FakeAudioDevice();
