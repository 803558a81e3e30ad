// libpulse's devices of one direction, listed as the device layer lists them: by name, with
// the description the desktop's mixer shows, the default being the server's default sink or
// source. Shared by the output and the input on libpulse; a header of the two backends only.
#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

#include <cstring>
#include <string>

#include "audio/pulse_wait.h"

namespace pulse_devices {

template <typename Info>
struct Listing {
  pa_threaded_mainloop* Loop;
  Info* Infos;
  int Capacity;
  int Count;
  const char* pa_server_info::*DefaultName;
  std::string Default;
};

// Main loop's thread; every reply signals, as the waits expect.
template <typename Info>
void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto& list = *static_cast<Listing<Info>*>(userdata);
  if (info != nullptr && info->*list.DefaultName != nullptr) list.Default = info->*list.DefaultName;
  pa_threaded_mainloop_signal(list.Loop, 0);
}

// A device whose name does not fit Info::Name is left out.
template <typename Info, typename DeviceInfo>
void OnDeviceInfo(pa_context*, const DeviceInfo* info, int eol, void* userdata) {
  auto& list = *static_cast<Listing<Info>*>(userdata);
  if (eol == 0 && info != nullptr && info->name != nullptr && std::strlen(info->name) < sizeof(Info::Name)) {
    if (list.Count < list.Capacity) {
      Info& entry = list.Infos[list.Count];
      CopyCut(entry.Name, info->name);
      CopyCut(entry.Description, info->description);
      entry.IsDefault = false;
    }
    ++list.Count;
  }
  pa_threaded_mainloop_signal(list.Loop, 0);
}

}  // namespace pulse_devices

// Lock held, on a context that is ready: fills the first `capacity` of `infos`
// (AudioOutputInfo or AudioInputInfo) and gives how many devices there are; -1 when the
// server does not answer within `timeoutUs` a request, or `broken` is set. `list` and
// `defaultName` are pa_context_get_sink_info_list and default_sink_name, or their source
// forms.
template <typename Info, typename DeviceInfo>
int ListPulseDevices(pa_threaded_mainloop* loop, pa_context* context, pa_usec_t timeoutUs, const bool& broken,
                     pa_operation* (*list)(pa_context*, void (*)(pa_context*, const DeviceInfo*, int, void*), void*),
                     const char* pa_server_info::*defaultName, Info* infos, int capacity) {
  pulse_devices::Listing<Info> listing{loop, infos, capacity, 0, defaultName, {}};
  const bool listed =
      WaitForPulseOperation(loop, context,
                            pa_context_get_server_info(context, pulse_devices::OnServerInfo<Info>, &listing),
                            timeoutUs, broken) &&
      WaitForPulseOperation(loop, context, list(context, pulse_devices::OnDeviceInfo<Info, DeviceInfo>, &listing),
                            timeoutUs, broken);
  if (!listed) return -1;
  for (int i = 0; i < listing.Count && i < capacity; ++i) infos[i].IsDefault = listing.Default == infos[i].Name;
  return listing.Count;
}
