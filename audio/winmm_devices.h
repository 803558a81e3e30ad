// WinMM's devices of one direction, listed as the device layer lists them: by product name,
// which is then the description too, the default being the one WAVE_MAPPER prefers. Shared
// by the output and the input on WinMM; a header of the two backends only.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmddk.h>

#include <cstring>

// Fills the first `capacity` of `infos` (AudioOutputInfo or AudioInputInfo) and gives how
// many devices there are; -1 for a bad request. `message`, `count` and `caps` are
// waveOutMessage, waveOutGetNumDevs and waveOutGetDevCapsA, or their waveIn forms.
template <typename Info, typename Handle, typename Caps>
int ListWinmmDevices(Info* infos, int capacity, MMRESULT(WINAPI* message)(Handle, UINT, DWORD_PTR, DWORD_PTR),
                     UINT(WINAPI* count)(), MMRESULT(WINAPI* caps)(UINT_PTR, Caps*, UINT)) {
  if (capacity < 0 || (infos == nullptr && capacity > 0)) return -1;
  DWORD preferred = ~DWORD{0};
  DWORD status = 0;
  if (message(reinterpret_cast<Handle>(static_cast<UINT_PTR>(WAVE_MAPPER)), DRVM_MAPPER_PREFERRED_GET,
              reinterpret_cast<DWORD_PTR>(&preferred), reinterpret_cast<DWORD_PTR>(&status)) != MMSYSERR_NOERROR) {
    preferred = ~DWORD{0};
  }
  const UINT devices = count();
  int listed = 0;
  for (UINT i = 0; i < devices; ++i) {
    Caps device{};
    if (caps(i, &device, sizeof device) != MMSYSERR_NOERROR) continue;
    if (listed < capacity) {
      Info& info = infos[listed];
      static_assert(sizeof device.szPname <= sizeof info.Name);
      std::memcpy(info.Name, device.szPname, sizeof device.szPname);
      info.Name[sizeof device.szPname - 1] = '\0';
      std::memcpy(info.Description, info.Name, sizeof info.Name);
      info.IsDefault = i == preferred;
    }
    ++listed;
  }
  return listed;
}
