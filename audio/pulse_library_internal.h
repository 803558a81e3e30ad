// Test access to the libpulse forwarding of pulse_library.cpp: a test can make the main
// loop fail to start, which a working system never does, and count how often the device
// took a connection down. Production code never calls these.
#pragma once

struct pa_threaded_mainloop;

using PulseMainloopStartFunction = int (*)(pa_threaded_mainloop* loop);

// Makes pa_threaded_mainloop_start call `start` instead of libpulse; nullptr gives
// libpulse's back. User-interface thread, while no device is open.
void SetPulseMainloopStartForTests(PulseMainloopStartFunction start);

// How many times pa_context_disconnect was called since the program started. Any thread.
int PulseContextDisconnectCalls();
