// Placeholder until the libpulse device lands.
#include "audio/audio_device.h"
struct AudioDevice { int Unused; };
int AudioDeviceOpen(AudioDeviceHandle*, const AudioFormat&, AudioDeviceCallback, std::uintptr_t) { return AudioDeviceError; }
int AudioDevicePrepare(AudioDeviceHandle, AudioBufferHeader*) { return AudioDeviceError; }
int AudioDeviceWrite(AudioDeviceHandle, AudioBufferHeader*) { return AudioDeviceError; }
int AudioDeviceUnprepare(AudioDeviceHandle, AudioBufferHeader*) { return AudioDeviceError; }
int AudioDeviceClose(AudioDeviceHandle) { return AudioDeviceError; }
int AudioDeviceGetVolume(AudioDeviceHandle, std::uint32_t*) { return AudioDeviceError; }
int AudioDeviceSetVolume(AudioDeviceHandle, std::uint32_t) { return AudioDeviceError; }
