// What sequences ask of the audio engine for their audio tracks. The audio area fills it at start-up
// (Audio_RegisterSequenceTracks, called by Runner_RegisterInterfaces); until then sequences play nothing.
#pragma once

#include <cstdint>

struct SequenceAudio
{
    // Starts the sound on the emitter at full priority (looping or once); the voice, or -1 when none started.
    int32_t (*playOnEmitter)(int32_t emitter, int32_t sound, bool loop);
    void (*stop)(int32_t voice);
    bool (*isPlaying)(int32_t voice);
    bool (*isPaused)(int32_t voice);
    void (*pause)(int32_t voice);
    void (*resume)(int32_t voice);
    void (*setTrackPosition)(int32_t voice, float seconds);
    // A new emitter, or -1.
    int32_t (*createEmitter)();
    void (*freeEmitter)(int32_t emitter);
    void (*setEmitterGain)(int32_t emitter, float gain);
    void (*setEmitterPitch)(int32_t emitter, float pitch);
    void (*setEmitterPosition)(int32_t emitter, float x, float y, float z);
};

extern SequenceAudio g_SequenceAudio;

// Puts the defaults back: nothing plays, no emitter is made.
void Sequence_ResetAudio();
