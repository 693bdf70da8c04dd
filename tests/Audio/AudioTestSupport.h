// Shared pieces of the audio tests: a context on a bare device that nothing plays (blocks are pulled by the test).
#pragma once

#include "Audio/ReVovoDI/ALInternal.h"

#include <memory>

// A current context on a device of the given format that no thread drives; the test calls aluMixData itself.
class OfflineContext
{
  public:
    explicit OfflineContext(ALenum format = AL_FORMAT_STEREO_FLOAT32, int32_t frequency = 48000)
    {
        device = std::make_unique<ALCdevice_struct>();
        device->format = format;
        device->frequency = frequency;
        InitPanning(device.get());
        context = alcCreateContext(device.get());
        alcMakeContextCurrent(context);
        alGetError();
        ALu_SetLastMixTime(0);
        AL_SetTickTime(0);
    }
    ~OfflineContext()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    OfflineContext(const OfflineContext&) = delete;
    OfflineContext& operator=(const OfflineContext&) = delete;

    std::unique_ptr<ALCdevice_struct> device;
    ALCcontext* context = nullptr;
};
