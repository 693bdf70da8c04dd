// The null audio output: pulls blocks on a thread paced by the host clock and discards them.
#pragma once

#include "Host/Audio/Audio.h"

namespace Host
{

std::unique_ptr<AudioOutput> OpenNullAudioOutput(const AudioOutputSpec& wanted, AudioPullFn pull, void* user);

// While on, null outputs started afterwards run no thread: whoever opened them mixes their blocks on demand (tests
// that must see every block, on a clock they move themselves).
void SetNullAudioOnDemand(bool on);

} // namespace Host
