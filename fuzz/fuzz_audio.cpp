// Fuzz target: audio data as a group file brings it (the "AUDO" table and its
// entries), each entry then made into a buffer as a WAV image and decoded whole
// as Ogg Vorbis.
#include "Audio/Audio_Main.h"
#include "Audio/Audio_Ogg.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

DummyConsole g_quiet;

// A context on a device nothing plays, and four sound assets of group 0 naming
// entries 0 to 3.
bool Setup()
{
    g_MainConsole = &g_quiet;
    g_ErrorConsole = &g_quiet;
    g_DebugConsole = &g_quiet;
    static ALCdevice_struct device;
    device.format = AL_FORMAT_STEREO_FLOAT32;
    InitPanning(&device);
    alcMakeContextCurrent(alcCreateContext(&device));
    for (int32_t i = 0; i < 4; ++i)
    {
        g_Audio.assets.push_back(std::make_unique<cAudio_Sound>());
        g_Audio.assets.back()->audioDataIndex = i;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    (void)ready;
    std::vector<uint8_t> file(data, data + size);
    if (!Audio_WAVs(file.data(), file.size(), 16, file.size() >= 16 ? file.size() - 16 : 0, 0)) return 0;
    for (auto& s : g_Audio.assets)
    {
        if (!s->data) continue;
        ALuint b = alCreateBufferFromWav(s->data, s->dataSize);
        if (b) alDeleteBuffers(1, &b);
        s->compressedData = s->data;
        s->compressedSize = s->dataSize;
        b = DecompressOgg(s.get());
        if (b)
        {
            alBufferOwnData(b);
            alDeleteBuffers(1, &b);
        }
        s->compressedData = nullptr;
        s->compressedSize = 0;
        s->data = nullptr;
    }
    alGetError();
    return 0;
}
