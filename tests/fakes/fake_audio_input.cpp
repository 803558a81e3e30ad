// The test sound input.
#include "tests/fakes/fake_audio_input.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

namespace {

bool open = false;
bool lost = false;
int openCount = 0;
int failStatus = AudioInputOk;
std::string openedSource;
std::deque<std::int16_t> queued;
std::vector<AudioInputInfo> inputs;

}  // namespace

void FakeAudioInputReset() {
  open = false;
  lost = false;
  openCount = 0;
  failStatus = AudioInputOk;
  openedSource.clear();
  queued.clear();
  AudioInputInfo info{};
  std::snprintf(info.Name, sizeof info.Name, "fake_in");
  std::snprintf(info.Description, sizeof info.Description, "Fake input");
  info.IsDefault = true;
  inputs = {info};
}

void FakeAudioInputFailOpen(int status) { failStatus = status; }

void FakeAudioInputQueue(const std::vector<std::int16_t>& samples) {
  // Appends, and neither an open nor a close empties the queue, so samples may be queued before
  // the input is opened.
  queued.insert(queued.end(), samples.begin(), samples.end());
}

void FakeAudioInputLose() { lost = true; }

void FakeAudioInputSetInputs(const std::vector<AudioInputInfo>& list) { inputs = list; }

FakeAudioInputState FakeAudioInputNow() {
  // OpenedSource points into the string kept here, so use it before the next open or reset changes
  // that string.
  return FakeAudioInputState{open, openCount, openedSource.c_str()};
}

int OpenAudioInput(const char* source) {
  // A refused open changes nothing: the count and the source still describe the last one that
  // succeeded.
  if (failStatus != AudioInputOk) return failStatus;
  open = true;
  lost = false;
  ++openCount;
  openedSource = source != nullptr ? source : "";
  return AudioInputOk;
}

int ReadAudioInput(std::int16_t* samples, int capacity, int) {
  // Samples still queued when the stream is lost are kept, and can be read after the next open.
  if (!open || lost) return -1;
  // Returns at once with what there is: 5 queued samples read with capacity 3 give 3, then 2, then
  // 0. An empty queue is not an error.
  const int n = std::min(capacity, static_cast<int>(queued.size()));
  std::copy_n(queued.begin(), n, samples);
  queued.erase(queued.begin(), queued.begin() + n);
  return n;
}

void CloseAudioInput() { open = false; }

int AudioDeviceListInputs(AudioInputInfo* list, int capacity) {
  const int count = static_cast<int>(inputs.size());
  // Stops at capacity, while the return value is the number of inputs there are, so it can exceed
  // the entries written.
  for (int i = 0; i < count && i < capacity; ++i) list[i] = inputs[static_cast<std::size_t>(i)];
  return count;
}
