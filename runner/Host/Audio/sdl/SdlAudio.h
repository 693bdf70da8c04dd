// SDL2 audio output and capture (used through Host/Audio/Audio.h).
#pragma once

#include "Host/Audio/Audio.h"

namespace Host
{

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(const AudioOutputSpec& wanted, AudioPullFn pull, void* user,
                                                std::string& error);
std::vector<std::string> SdlAudioCaptureDevices();
std::unique_ptr<AudioCapture> OpenSdlAudioCapture(const std::string& name, int frequency, AudioCaptureFn deliver,
                                                  void* user, std::string& error);

} // namespace Host
