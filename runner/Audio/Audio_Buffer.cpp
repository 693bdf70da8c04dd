// Buffer sounds and play queues: what a voice hands back when its source has
// finished queued buffers.
#include "Audio/Audio_Main.h"

void Audio_UnqueueProcessed(CNoise* voice, int32_t, bool)
{
    if (!voice) return;
    const ALuint src = Audio_VoiceSource(voice);
    if (!src) return;
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint b = 0;
        alSourceUnqueueBuffers(src, 1, &b);
        for (size_t slot = 0; slot < g_Audio.bufferSounds.size(); ++slot)
        {
            cAudio_Sound* s = g_Audio.bufferSounds[slot].get();
            if (s && s->alBuffer == int32_t(b))
            {
                g_Audio.bufferSounds[slot].reset();
                break;
            }
        }
    }
}
