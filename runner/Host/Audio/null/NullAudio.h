// The null audio output: pulls blocks on a thread paced by the host clock and discards them.
#pragma once

#include "Host/Audio/Audio.h"

namespace Host
{

std::unique_ptr<AudioOutput> OpenNullAudioOutput(const AudioOutputSpec& wanted, AudioPullFn pull, void* user);

} // namespace Host
