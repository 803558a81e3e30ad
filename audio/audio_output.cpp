// Placeholder until the audio output lands.
#include "audio/audio_output.h"
void PlaySamples(const std::int16_t*, std::int32_t) {}
