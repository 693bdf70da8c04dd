// The audio engine as sequences' audio tracks use it.
#include "Audio/Audio_Main.h"
#include "Audio/Audio_Records.h"
#include "Sequence/Sequence_Audio.h"

// Gives sequence tracks a table of function pointers into the audio engine, among them this
// emitter play at priority 1, which returns a voice id or -1.
int32_t Audio_PlayOnEmitter(int32_t emitter, int32_t sound, bool loop)
{
    AudioPlayRequest r;
    r.InitOnEmitter(emitter, sound, 1.0f, loop);
    return r.Play();
}

void Audio_RegisterSequenceTracks()
{
    // The whole table is replaced, so an entry left out here would lose its earlier value.
    g_SequenceAudio = {
        .playOnEmitter = &Audio_PlayOnEmitter,
        .stop = &Audio_StopSound,
        .isPlaying = &Audio_IsPlaying,
        .isPaused = &Audio_IsPaused,
        .pause = &Audio_PauseSound,
        .resume = &Audio_ResumeSound,
        .setTrackPosition = &Audio_SetTrackPos,
        .createEmitter = &Audio_EmitterCreate,
        .freeEmitter = &Audio_EmitterFree,
        .setEmitterGain = &Audio_EmitterGain,
        .setEmitterPitch = &Audio_EmitterPitch,
        .setEmitterPosition = &Audio_EmitterPosition,
    };
}
