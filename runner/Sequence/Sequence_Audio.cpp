/*
 * Gives sequences a complete table of audio functions before an audio engine fills it in. Silent
 * sets each entry to a stub that does nothing or returns -1 or false, so callers need no null
 * check, and a reset replaces the whole table at once.
 */
#include "Sequence/Sequence_Audio.h"

namespace
{

SequenceAudio Silent()
{
    return {
        .playOnEmitter = [](int32_t, int32_t, bool) { return int32_t(-1); },
        .stop = [](int32_t) {},
        .isPlaying = [](int32_t) { return false; },
        .isPaused = [](int32_t) { return false; },
        .pause = [](int32_t) {},
        .resume = [](int32_t) {},
        .setTrackPosition = [](int32_t, float) {},
        .createEmitter = [] { return int32_t(-1); },
        .freeEmitter = [](int32_t) {},
        .setEmitterGain = [](int32_t, float) {},
        .setEmitterPitch = [](int32_t, float) {},
        .setEmitterPosition = [](int32_t, float, float, float) {},
    };
}

} // namespace

SequenceAudio g_SequenceAudio = Silent();

void Sequence_ResetAudio()
{
    g_SequenceAudio = Silent();
}
