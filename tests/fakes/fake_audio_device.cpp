// The test device: the device layer of audio_device.h over a recorded state. It answers
// at once on the caller's thread, except the completion, which it fires from a thread of
// its own when the test asks, the way a sound service would.
#include "tests/fakes/fake_audio_device.h"

#include <thread>

#include "audio/audio_device.h"

// A handle is the address of the one object below; its content carries nothing, as all behaviour
// comes from the variables in this namespace.
struct AudioDevice {
  int Unused;
};

namespace {

AudioDevice fakeDevice{0};
// No lock guards these variables. The completion thread is joined before Finish returns, so the
// test's thread never runs alongside it.
FakeAudioDeviceState state;
bool failOpen = false;
bool failPrepare = false;
bool failWrite = false;
bool failGetVolume = false;
bool lost = false;  // the connection went; cleared by the next open
bool stopAnsweringAfterOpen = false;
bool answering = true;  // false from the open on, when it stops answering then
std::uint32_t latencyUs = 0;
AudioDeviceCallback deviceCallback = nullptr;
std::uintptr_t deviceInstance = 0;
AudioBufferHeader* pending = nullptr;  // written and not completed yet
std::string chosen;                    // by AudioDeviceChooseOutput

// Serves both the initial value and the reset, so a test that replaced the list cannot affect the
// next one.
std::vector<AudioOutputInfo> StartOutputs() {
  return {AudioOutputInfo{"fake_a", "Fake output A", true},
          AudioOutputInfo{"fake_b", "Fake output B", false}};
}

std::vector<AudioOutputInfo> outputs = StartOutputs();

// The address stays the same across opens, so the Open flag is what makes a handle kept after a
// close get refused.
bool IsOurs(AudioDeviceHandle device) { return device == &fakeDevice && state.Open; }

bool Finish(std::uintptr_t how) {
  if (pending == nullptr) return false;
  AudioBufferHeader* header = pending;
  // Cleared before the callback runs: while it is set, a write, an unprepare of this header and a
  // close are all refused.
  pending = nullptr;
  const AudioDeviceCallback callback = deviceCallback;
  const std::uintptr_t instance = deviceInstance;
  std::thread service([header, callback, instance, how] {
    // The flag is set ahead of the message, so a callback that looks at the header already finds
    // it done.
    SetBufferFlags(*header, AudioBufferDone);
    if (callback != nullptr) {
      callback(&fakeDevice, AudioDeviceMessage::Done, instance,
               reinterpret_cast<std::uintptr_t>(header), how);
    }
  });
  // Once this returns, the callback has finished and its effects can be checked without waiting. A
  // callback that itself waits for the calling thread would hang here.
  service.join();
  return true;
}

// A level request to a device that stopped answering: it gives up and counts the device
// lost, as the libpulse device does when a request times out.
bool Unanswered() {
  if (answering) return false;
  // Being lost outlasts this request: prepares and writes fail from now on too, until an open
  // clears it.
  lost = true;
  return true;
}

}  // namespace

// A pending buffer is dropped without a completion, and no Close message is sent; the old callback
// is simply forgotten.
void FakeAudioDeviceReset() {
  state = FakeAudioDeviceState{};
  failOpen = failPrepare = failWrite = failGetVolume = lost = false;
  stopAnsweringAfterOpen = false;
  answering = true;
  latencyUs = 0;
  deviceCallback = nullptr;
  deviceInstance = 0;
  pending = nullptr;
  chosen.clear();
  outputs = StartOutputs();
}

void FakeAudioDeviceSetOutputs(const std::vector<AudioOutputInfo>& list) { outputs = list; }

void FakeAudioDeviceFailOpen(bool fail) { failOpen = fail; }
void FakeAudioDeviceFailPrepare(bool fail) { failPrepare = fail; }
void FakeAudioDeviceFailWrite(bool fail) { failWrite = fail; }
void FakeAudioDeviceFailGetVolume(bool fail) { failGetVolume = fail; }

void FakeAudioDeviceStopAnsweringAfterOpen(bool stop) { stopAnsweringAfterOpen = stop; }
void FakeAudioDeviceSetLatency(std::uint32_t microseconds) { latencyUs = microseconds; }

bool FakeAudioDeviceHasPending() { return pending != nullptr; }

bool FakeAudioDeviceComplete() { return Finish(AudioBufferPlayed); }

bool FakeAudioDeviceInterrupt() { return Finish(AudioBufferInterrupted); }

void FakeAudioDeviceLoseConnection() {
  // Set before the buffer is finished, so the completion callback already sees the device as lost.
  // The device stays open, which lets the caller still unprepare and close.
  lost = true;
  Finish(AudioBufferInterrupted);
}

const FakeAudioDeviceState& FakeAudioDevice() { return state; }

// The count and the format are recorded before any refusal, so failed attempts show in the state
// as well. A refused open leaves the handle and the open state as they were.
int AudioDeviceOpen(AudioDeviceHandle* device, const AudioFormat& format,
                    AudioDeviceCallback callback, std::uintptr_t instance) {
  ++state.OpenCount;
  state.LastOpenFormat = format;
  if (failOpen) return AudioDeviceError;
  // An empty name means the default output, which is accepted even when the list of outputs is
  // empty.
  bool known = chosen.empty();
  for (const AudioOutputInfo& output : outputs) known = known || chosen == output.Name;
  if (!known) return AudioDeviceNoSuchOutput;
  state.OpenOutput = chosen;
  state.Open = true;
  lost = false;
  // The setting is read only here, so changing it does not affect an output that is already open.
  answering = !stopAnsweringAfterOpen;
  deviceCallback = callback;
  deviceInstance = instance;
  *device = &fakeDevice;
  // Sent on the caller's thread before the open returns, with the handle already stored.
  if (callback != nullptr) callback(&fakeDevice, AudioDeviceMessage::Open, instance, 0, 0);
  return AudioDeviceOk;
}

int AudioDevicePrepare(AudioDeviceHandle device, AudioBufferHeader* header) {
  ++state.PrepareCount;
  if (failPrepare || lost || !IsOurs(device) || header == nullptr) return AudioDeviceError;
  SetBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

int AudioDeviceWrite(AudioDeviceHandle device, AudioBufferHeader* header) {
  ++state.WriteCount;
  // One buffer at a time: a second write is refused until the first completes, and a header must
  // have been prepared first.
  if (failWrite || lost || !IsOurs(device) || header == nullptr || pending != nullptr ||
      (LoadBufferFlags(*header) & AudioBufferPrepared) == 0) {
    return AudioDeviceError;
  }
  // BufferLength is in bytes and a sample takes two, so 8 bytes are recorded as 4 samples.
  const std::uint32_t count = header->BufferLength / 2;
  if (header->Data != nullptr) {
    state.LastWritten.assign(header->Data, header->Data + count);
  } else {
    state.LastWritten.clear();
  }
  // A header that is played again still carries the mark from its last completion; left in place,
  // it would look finished at once.
  ClearBufferFlags(*header, AudioBufferDone);
  pending = header;
  return AudioDeviceOk;
}

int AudioDeviceUnprepare(AudioDeviceHandle device, AudioBufferHeader* header) {
  ++state.UnprepareCount;
  // Unlike a prepare, this does not test for a lost connection, so buffers can still be released
  // after a loss.
  if (!IsOurs(device) || header == nullptr) return AudioDeviceError;
  if (header == pending) return AudioDeviceStillPlaying;
  ClearBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

int AudioDeviceClose(AudioDeviceHandle device) {
  ++state.CloseCount;
  if (!IsOurs(device)) return AudioDeviceError;
  // As a sound card does: a buffer still playing keeps the device open.
  if (pending != nullptr) return AudioDeviceStillPlaying;
  // Closed before the callback runs, so requests made from the Close message are already refused.
  state.Open = false;
  if (deviceCallback != nullptr) {
    deviceCallback(&fakeDevice, AudioDeviceMessage::Close, deviceInstance, 0, 0);
  }
  return AudioDeviceOk;
}

int AudioDeviceGetVolume(AudioDeviceHandle device, std::uint32_t* level) {
  // Unanswered comes first because it also marks the device lost, whichever other reason would
  // refuse the request. On failure the level is not written.
  if (Unanswered() || failGetVolume || lost || !IsOurs(device) || level == nullptr) {
    return AudioDeviceError;
  }
  *level = state.Volume;
  return AudioDeviceOk;
}

int AudioDeviceSetVolume(AudioDeviceHandle device, std::uint32_t level) {
  ++state.SetVolumeCount;
  if (Unanswered() || lost || !IsOurs(device)) return AudioDeviceError;
  // Reached only by accepted requests, so SetVolumeCount minus the size of this list is the number
  // refused.
  state.VolumesSet.push_back(level);
  state.Volume = level;
  return AudioDeviceOk;
}

// A closed device counts as lost too, even if its connection never went.
bool AudioDeviceIsLost(AudioDeviceHandle device) { return lost || !IsOurs(device); }

int AudioDeviceGetLatency(AudioDeviceHandle device, std::uint32_t* microseconds) {
  // Answers on a lost device as long as it is open, and does not count as a level request.
  if (!IsOurs(device) || microseconds == nullptr) return AudioDeviceError;
  *microseconds = latencyUs;
  return AudioDeviceOk;
}

// Takes effect at the next open; an output already open keeps its own. Null and "" both choose the
// default.
void AudioDeviceChooseOutput(const char* name) { chosen = name != nullptr ? name : ""; }

int AudioDeviceListOutputs(AudioOutputInfo* list, int capacity) {
  if (failOpen) return -1;
  const int count = static_cast<int>(outputs.size());
  // Fills no more than capacity entries but returns the full count: two outputs with capacity 1
  // write one entry and return 2, which tells the caller that the list was cut.
  for (int i = 0; i < count && i < capacity; ++i) list[i] = outputs[static_cast<std::size_t>(i)];
  return count;
}

void AudioDeviceDescribeServer(char* text, std::size_t capacity) {
  if (capacity > 0) text[0] = '\0';
}
