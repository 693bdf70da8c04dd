// Voices: play requests, choosing (reuse, a new voice, or stealing by
// priority), starting, soft and hard stops, pause and resume, the state
// queries, gain with timed fades, pitch and listener masks.
#include "Audio/Audio_Main.h"

#include "Audio/Audio_Group.h"
#include "Audio/Audio_Ogg.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cmath>

namespace
{

// Carries a play from request to silence. A request is filled by one of its Init methods, checked,
// given a voice, and copied into it before the source starts. Plain sounds and queues are driven
// directly through OpenAL, while streamed and compressed ones are handed to g_OggAudio, which also
// ends them. Calls taking an id act on one voice for a voice id and on the matching active voices
// for a sound id. Audio_TickVoices must run regularly, since it completes soft stops and moves the
// voices' fades.
bool Off()
{
    return g_Audio.noAudio || !g_Audio.enabled;
}

// Effective gain to the voice's source (when it has one).
void PushGain(CNoise* v)
{
    if (ALuint s = Audio_VoiceSource(v)) alSourcef(s, AL_GAIN, v->EffectiveGain());
}

// A voice without a source is skipped, so its pitch is then only stored.
void PushPitch(CNoise* v)
{
    if (ALuint s = Audio_VoiceSource(v)) alSourcef(s, AL_PITCH, v->EffectivePitch());
}

bool SourcePlayingOrPaused(const CNoise* v)
{
    ALint st = Audio_VoiceSourceState(v);
    return st == AL_PLAYING || st == AL_PAUSED;
}

// Every voice of a sound id (asset, buffer sound, queue, stream) that is active
// and matches the filter.
template <class F> void ForVoicesOfSound(int32_t soundId, F body)
{
    // The list is being walked while body runs, so body must not add or remove voices.
    for (auto& v : g_Audio.voices)
        if (v->active && v->soundId == soundId) body(v.get());
}

// A streamed sound finds its file on the program side on first use.
void ResolveStreamPath(cAudio_Sound* s)
{
    // A failed search leaves the path empty, so the next play searches again.
    if (!s->streamed || !s->resolvedPath.empty()) return;
    char path[1024];
    if (LoadSave_ResolveBundlePath(path, sizeof path, s->name.c_str()) == 0 && path[0] && LoadSave_FileExists(path))
        s->resolvedPath = path;
}

} // namespace

// The three gains multiply, and a missing sound or emitter counts as 1: voice 0.5, sound 0.8 and
// emitter 0.5 give 0.2.
float CNoise::EffectiveGain() const
{
    cAudio_Sound* s = Audio_FindSound(soundId);
    return gain * (s ? s->gain : 1.0f) * (emitter ? emitter->gain : 1.0f);
}

float CNoise::EffectivePitch() const
{
    cAudio_Sound* s = Audio_FindSound(soundId);
    return pitch * (s ? s->pitch : 1.0f) * (emitter ? emitter->pitch : 1.0f);
}

// Exactly -1 means that the play set no offset. An explicit 0 therefore starts at the beginning
// even when the sound has a start position of its own.
float CNoise::StartOffset() const
{
    if (startOffset != -1.0f) return startOffset;
    cAudio_Sound* s = Audio_FindSound(soundId);
    return s ? s->startPosition : 0.0f;
}

// Returns 0, which is no source in OpenAL, for a null voice or an index outside the table; callers
// test for it.
ALuint Audio_VoiceSource(const CNoise* v)
{
    if (!v || v->sourceIndex < 0 || size_t(v->sourceIndex) >= g_Audio.sources.size()) return 0;
    return g_Audio.sources[size_t(v->sourceIndex)];
}

ALint Audio_VoiceSourceState(const CNoise* v)
{
    ALuint s = Audio_VoiceSource(v);
    if (!s) return AL_INITIAL;
    // The preset value is what callers see if the query fails.
    ALint st = AL_INITIAL;
    alGetSourcei(s, AL_SOURCE_STATE, &st);
    return st;
}

// ---- Play requests ----

void AudioPlayRequest::Init(int32_t id, int32_t emitterIdx)
{
    soundId = id;
    // Failed lookups are kept as null and not reported here; Validate turns them into a refusal.
    sound = Audio_FindSound(id);
    emitterIndex = emitterIdx;
    emitter = Audio_GetEmitter(emitterIdx);
    listenerMask = emitter ? emitter->listenerMask : 1;
}

// Gain, start offset and pitch keep their defaults, so a caller may change them between this call
// and Play.
void AudioPlayRequest::InitPlain(int32_t id, float prio, bool looping)
{
    kind = 0;
    priority = prio;
    loop = looping;
    Init(id, -1);
}

void AudioPlayRequest::InitAt(int32_t id, float px, float py, float pz, float ref, float max, float factor, float prio,
                              bool looping)
{
    kind = 1;
    x = px;
    y = py;
    z = pz;
    falloffRef = ref;
    falloffMax = max;
    falloffFactor = factor;
    priority = prio;
    loop = looping;
    Init(id, -1);
}

// The listener mask comes from the emitter, where the other two kinds use 1.
void AudioPlayRequest::InitOnEmitter(int32_t emitterIdx, int32_t id, float prio, bool looping)
{
    kind = 2;
    priority = prio;
    loop = looping;
    Init(id, emitterIdx);
}

bool AudioPlayRequest::Validate() const
{
    // With audio off the refusal is silent; the other refusals print a reason.
    if (Off()) return true;
    // This must come before the group test, which reads the sound.
    if (!sound)
    {
        g_MainConsole->Output("Error: No sound found for asset index %d\n", soundId);
        return true;
    }
    if (!AudioGroup::IsLoaded(sound->group))
    {
        g_MainConsole->Output("Error: Audio group for %s (%d) is not loaded\n", Audio_GetName(soundId), sound->group);
        return true;
    }
    // Only emitter plays need an emitter, and one that exists but is not in use is refused too.
    if (kind == 2)
    {
        if (!emitter)
        {
            g_MainConsole->Output("Error: No emitter found for index %d\n", emitterIndex);
            return true;
        }
        if (!emitter->inUse)
        {
            g_MainConsole->Output("Error: Emitter %d is inactive\n", emitterIndex);
            return true;
        }
    }
    return false;
}

int32_t AudioPlayRequest::Play()
{
    if (Validate()) return -1;
    // Null when no voice is free, the limit is reached and none has a lower priority. This may
    // already have stopped another sound.
    CNoise* v = Audio_ChooseVoice(soundId, priority);
    if (!v) return -1;
    Audio_CheckError("Before playing sound");
    // Start: the voice takes the request's settings and a new id, then its source
    // takes the voice's state.
    v->fadeStartGain = v->fadeTargetGain = 0.0f;
    v->fadeStartTime = v->fadeEndTime = 0;
    v->stopCountdown = 0;
    // A reused voice gets a fresh id, so ids held for its earlier sound no longer match it.
    v->voiceId = g_Audio.nextVoiceId++;
    v->soundId = soundId;
    v->priority = priority;
    v->loop = loop;
    v->gain = gain;
    v->startOffset = startOffset;
    v->pitch = pitch;
    v->listenerMask = listenerMask;
    // Cleared for the other kinds, so that an earlier emitter's gain and pitch do not carry over
    // to this sound.
    v->emitter = kind == 2 ? emitter : nullptr;
    if (kind == 2) emitter->AddVoice(v);
    if (ALuint s = Audio_VoiceSource(v))
    {
        alSourcef(s, AL_GAIN, v->EffectiveGain());
        alSourcef(s, AL_PITCH, v->EffectivePitch());
        if (kind == 0)
        {
            // Position zero relative to the listener keeps a plain sound at the listener wherever
            // it moves. These values also replace what an earlier positioned play left on the
            // source.
            alSourcef(s, AL_MAX_DISTANCE, 100000.0f);
            alSourcei(s, AL_SOURCE_RELATIVE, 1);
            alSource3f(s, AL_POSITION, 0, 0, 0);
            alSource3f(s, AL_VELOCITY, 0, 0, 0);
        }
        else
        {
            const bool onEmitter = kind == 2;
            alSourcef(s, AL_MAX_DISTANCE, onEmitter ? emitter->falloffMax : falloffMax);
            // Positions are in world space from here on; an emitter supplies its own velocity, a
            // bare position stands still.
            alSourcei(s, AL_SOURCE_RELATIVE, 0);
            if (onEmitter)
            {
                alSource3f(s, AL_POSITION, emitter->x, emitter->y, emitter->z);
                alSource3f(s, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
            }
            else
            {
                alSource3f(s, AL_POSITION, x, y, z);
                alSource3f(s, AL_VELOCITY, 0, 0, 0);
            }
            alSourcef(s, AL_REFERENCE_DISTANCE, onEmitter ? emitter->falloffRef : falloffRef);
            alSourcef(s, AL_ROLLOFF_FACTOR, onEmitter ? emitter->falloffFactor : falloffFactor);
            alSourcei(s, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
        }
    }
    Audio_StartVoice(sound, v);
    Audio_CheckError("After playing sound");
    return v->voiceId;
}

// ---- Choosing, starting, stopping ----

CNoise* Audio_ChooseVoice(int32_t soundId, float priority)
{
    if (g_Audio.noAudio) return nullptr;
    cAudio_Sound* sound = Audio_FindSound(soundId);
    const bool newIsOgg = sound && sound->PlayedByOgg();
    // A queue plays on the voice it reserved with its first queued buffer; no
    // other sound may take that voice while the queue exists.
    if (CNoise* v = Audio_QueueVoice(soundId)) return v;
    // First pass: take a voice that is idle or whose plain sound has run out.
    for (auto& vp : g_Audio.voices)
    {
        CNoise* v = vp.get();
        // A voice reserved by a queue is passed over even while it is silent.
        if (Audio_IsQueueVoice(v)) continue;
        if (Audio_IsQueueId(v->soundId))
        {
            // A voice last used by a queue may still have buffers attached, and must not be reused
            // until they are gone.
            ALint queued = 0;
            if (ALuint s = Audio_VoiceSource(v)) alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!v->active) return v;
        // For Ogg voices only the active flag counts, because the state of a streamed source does
        // not prove that the stream has ended.
        if (!v->oggVoice)
        {
            ALint st = Audio_VoiceSourceState(v);
            if (st == AL_STOPPED || st == AL_INITIAL)
            {
                // The sound ended by itself, so its emitter link and buffer are still in place and
                // must be removed before reuse.
                Audio_ReleaseVoice(v);
                return v;
            }
        }
    }
    // The new voice's place in the list is also its source index, which is why it is read before
    // the push.
    if (int32_t(g_Audio.voices.size()) < g_Audio.voiceLimit)
    {
        auto v = std::make_unique<CNoise>();
        v->sourceIndex = int32_t(g_Audio.voices.size());
        v->listenerMask = g_Audio.defaultListenerMask;
        g_Audio.voices.push_back(std::move(v));
        return g_Audio.voices.back().get();
    }
    // Last resort: steal the lowest priority that is strictly below the new one, the first on a
    // tie. With 5, 2 and 2 playing, a request of 3 takes the first 2, while a request of 2 gets
    // nothing.
    CNoise* best = nullptr;
    for (auto& vp : g_Audio.voices)
    {
        CNoise* v = vp.get();
        // A plain sound cannot take an Ogg voice, since stopping that voice only passes the stop
        // on and does not release its source here.
        if ((!newIsOgg && v->oggVoice) || Audio_IsQueueVoice(v)) continue;
        if (v->priority < priority && (!best || v->priority < best->priority)) best = v;
    }
    if (best) Audio_StopVoice(best, true);
    return best;
}

// Returns true once playback was requested. The voice must already hold its settings, since the
// loop flag, offset and mask are read from it.
bool Audio_StartVoice(cAudio_Sound* sound, CNoise* voice)
{
    if (g_Audio.noAudio || !sound || !voice) return false;
    const ALuint src = Audio_VoiceSource(voice);
    bool started = false;
    if (sound->isQueue)
    {
        // The mask is set ahead of alSourcePlay, as in the plain branch and when resuming.
        alSetPlayMask(ALint(voice->listenerMask));
        // A queue that already sounds goes on where it is.
        if (Audio_VoiceSourceState(voice) != AL_PLAYING) alSourcePlay(src);
        started = true;
    }
    else if (sound->PlayedByOgg())
    {
        ResolveStreamPath(sound);
        // Group -1 marks this as a voice's own stream and not a member of a sync group.
        started = g_OggAudio.PlaySound(sound, voice, -1) != -1;
    }
    else if (sound->alBuffer > 0)
    {
        // The buffer goes on first because the start offset set below refers to it.
        alSourcei(src, AL_BUFFER, sound->alBuffer);
        alBufferName(ALuint(sound->alBuffer), sound->name.c_str());
        // Reading the error also clears it, so the check after the offset does not report this one
        // again.
        if (int32_t e = alGetError()) g_MainConsole->Output("Error setting audio sample buffer %d\n", e);
        alSourcei(src, AL_LOOPING, voice->loop ? 1 : 0);
        alSourcef(src, AL_SEC_OFFSET, voice->StartOffset());
        Audio_CheckError("Failed to set track position");
        alSetPlayMask(ALint(voice->listenerMask));
        alSourcePlay(src);
        started = true;
    }
    // On failure the voice is taken off the emitter that Play had added it to, and active is not
    // set.
    if (started)
    {
        voice->hardStopped = false;
        voice->oggVoice = sound->PlayedByOgg();
        voice->active = true;
    }
    else if (voice->emitter)
        voice->emitter->RemoveVoice(voice);
    return started;
}

// Makes the voice free for reuse but keeps it in the list with its old ids. Audio_FindVoice no
// longer returns it because it is inactive.
void Audio_ReleaseVoice(CNoise* v)
{
    v->active = false;
    v->stopCountdown = 0;
    v->hardStopped = false;
    if (v->emitter) v->emitter->RemoveVoice(v);
    Audio_UnqueueProcessed(v, v->soundId, true);
    // OpenAL refuses to change the buffer of a playing or paused source, so the source must have
    // stopped before this call.
    if (ALuint s = Audio_VoiceSource(v)) alSourcei(s, AL_BUFFER, 0);
}

void Audio_StopVoice(CNoise* v, bool hard)
{
    if (g_Audio.noAudio || !v) return;
    // An inactive queue voice is let through because it can hold buffers without playing.
    if (!v->active && !Audio_IsQueueId(v->soundId)) return;
    if (!hard)
    {
        // A repeated soft stop must not restart the countdown.
        if (v->stopCountdown != 0) return;
        // The sound goes silent at once, and Audio_TickVoices makes the hard stop on its second
        // tick, when the count goes from 2 to 3. Meanwhile the very low priority makes this voice
        // the first choice for stealing.
        v->stopCountdown = 1;
        v->gain = 0.0f;
        v->priority = -1e9f;
        PushGain(v);
        return;
    }
    // Set before the Ogg branch returns, because such a voice may stay active for a while and
    // other calls need to know that it has been stopped.
    v->hardStopped = true;
    cAudio_Sound* s = Audio_FindSound(v->soundId);
    if (s && s->PlayedByOgg())
    {
        // The voice is not released here: its stream may still be using the source, and the Ogg
        // layer's tick releases finished voices.
        g_OggAudio.StopSound(v->sourceIndex);
        return;
    }
    if (ALuint src = Audio_VoiceSource(v)) alSourceStop(src);
    if (int32_t e = alGetError()) g_MainConsole->Output("Error stopping sound %d error code %d\n", v->soundId, e);
    Audio_ReleaseVoice(v);
}

// A voice in a soft stop is not found, so its id stops working as soon as the stop is asked for.
// Null when nothing matches.
CNoise* Audio_FindVoice(int32_t voiceId)
{
    for (auto& v : g_Audio.voices)
        if (v->voiceId == voiceId && v->active && v->stopCountdown == 0) return v.get();
    return nullptr;
}

// Unlike Audio_FindVoice this does not ask for an active voice, so it also finds the voice of a
// silent queue.
CNoise* Audio_FindVoiceForSound(int32_t soundId)
{
    for (auto& v : g_Audio.voices)
        if (v->soundId == soundId && v->stopCountdown == 0) return v.get();
    return nullptr;
}

// Paused voices count as playing. For Ogg sounds the active flag is enough and the source is not
// asked.
bool Audio_IsVoicePlaying(const CNoise* v)
{
    if (!v || !v->active) return false;
    cAudio_Sound* s = Audio_FindSound(v->soundId);
    return s && (s->PlayedByOgg() || SourcePlayingOrPaused(v));
}

void Audio_StopSound(int32_t id)
{
    if (Off()) return;
    if (Audio_IsVoiceId(id))
    {
        Audio_StopVoice(Audio_FindVoice(id), false);
        return;
    }
    ForVoicesOfSound(id,
                     [](CNoise* v)
                     {
                         // An Ogg voice can still be active after its hard stop with the countdown
                         // back at 0; without this test it would begin another soft stop.
                         if (!v->hardStopped) Audio_StopVoice(v, false);
                     });
}

// Queue voices that are not active are stopped as well, because Audio_StopVoice accepts them.
void Audio_StopAll(bool hard)
{
    if (Off()) return;
    for (auto& v : g_Audio.voices)
        Audio_StopVoice(v.get(), hard);
}

// An Ogg pause is passed on by source index; a plain source is paused only while it is playing.
void Audio_PauseVoice(CNoise* v)
{
    if (!v || !v->active) return;
    cAudio_Sound* s = Audio_FindSound(v->soundId);
    if (!s) return;
    if (s->PlayedByOgg())
    {
        g_OggAudio.PauseSound(v->sourceIndex);
        return;
    }
    if (Audio_VoiceSourceState(v) != AL_PLAYING) return;
    alSourcePause(Audio_VoiceSource(v));
    if (int32_t e = alGetError()) g_MainConsole->Output("Error pausing sound %d error code %d\n", v->soundId, e);
}

void Audio_ResumeVoice(CNoise* v)
{
    if (!v) return;
    cAudio_Sound* s = Audio_FindSound(v->soundId);
    if (s && s->PlayedByOgg())
    {
        g_OggAudio.ResumeSound(v->sourceIndex, v);
        return;
    }
    // Playing a source that already plays would restart it from the beginning, so only a paused
    // one is started.
    if (Audio_VoiceSourceState(v) != AL_PAUSED) return;
    alSetPlayMask(ALint(v->listenerMask));
    alSourcePlay(Audio_VoiceSource(v));
    if (int32_t e = alGetError()) g_MainConsole->Output("Error resuming sound %d error code %d\n", v->soundId, e);
}

void Audio_PauseSound(int32_t id)
{
    if (Off()) return;
    if (Audio_IsVoiceId(id))
        Audio_PauseVoice(Audio_FindVoice(id));
    else
        ForVoicesOfSound(id, [](CNoise* v) { Audio_PauseVoice(v); });
}

void Audio_ResumeSound(int32_t id)
{
    if (Off()) return;
    if (Audio_IsVoiceId(id))
        Audio_ResumeVoice(Audio_FindVoice(id));
    else
        ForVoicesOfSound(id, [](CNoise* v) { Audio_ResumeVoice(v); });
}

void Audio_PauseAll()
{
    if (Off()) return;
    for (auto& v : g_Audio.voices)
        if (v->active) Audio_PauseVoice(v.get());
}

// Paused voices are not told apart, so those paused one by one before Audio_PauseAll resume too.
void Audio_ResumeAll()
{
    if (Off()) return;
    for (auto& v : g_Audio.voices)
        if (v->active) Audio_ResumeVoice(v.get());
}

// Each matching voice gets a soft stop, so it falls silent now and ends in later ticks.
void Audio_GroupStopAll(int32_t group)
{
    if (Off()) return;
    for (auto& v : g_Audio.voices)
    {
        if (!v->active) continue;
        cAudio_Sound* s = Audio_FindSound(v->soundId);
        if (s && s->group == group) Audio_StopVoice(v.get(), false);
    }
}

// ---- Queries ----

bool Audio_IsPlaying(int32_t id)
{
    // A paused sound still answers true, while one in a soft stop answers false at once.
    if (Off()) return false;
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        return v && v->stopCountdown == 0 && Audio_IsVoicePlaying(v);
    }
    for (auto& v : g_Audio.voices)
    {
        if (!v->active || v->soundId != id || v->stopCountdown != 0) continue;
        cAudio_Sound* s = Audio_FindSound(id);
        if ((s && s->PlayedByOgg()) || SourcePlayingOrPaused(v.get())) return true;
    }
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (Off()) return false;
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        // The source state decides for Ogg voices too, so the answer turns true only once the
        // source itself is paused.
        return v && Audio_VoiceSourceState(v) == AL_PAUSED;
    }
    for (auto& v : g_Audio.voices)
        if (v->active && v->soundId == id && Audio_VoiceSourceState(v.get()) == AL_PAUSED) return true;
    return false;
}

bool Audio_Exists(int32_t id)
{
    if (g_Audio.noAudio) return false;
    // A voice exists while it plays or is paused; any other id exists while its record can be
    // found.
    if (Audio_IsVoiceId(id)) return Audio_IsVoicePlaying(Audio_FindVoice(id));
    return Audio_FindSound(id) != nullptr;
}

// Gives 1 for a streamed sound, 0 for another one, and -1 for voice ids and unknown sounds.
int32_t Audio_GetType(int32_t id)
{
    if (g_Audio.noAudio) return -1;
    cAudio_Sound* s = Audio_IsVoiceId(id) ? nullptr : Audio_FindSound(id);
    if (!s) return -1;
    return s->streamed ? 1 : 0;
}

// The pointer leads into the asset name table, so it must not be kept past a change to that table.
// Ids outside the table give "<undefined>".
const char* Audio_GetName(int32_t id)
{
    if (!g_Audio.enabled) return "<undefined>";
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        id = v ? v->soundId : -1;
    }
    if (id >= 0 && id < int32_t(g_Audio.assetNames.size())) return g_Audio.assetNames[size_t(id)].c_str();
    return "<undefined>";
}

// ---- Gain, pitch, masks ----

void Audio_SoundGain(int32_t id, float gain, int32_t ms)
{
    if (Off()) return;
    // The negated test turns NaN into 0 as well as negative gains.
    if (!(gain >= 0.0f)) gain = 0.0f;
    const int64_t now = g_Audio.now;
    // Milliseconds become microseconds, the unit of g_Audio.now: 500 ms adds 500000. The product
    // is kept in 32 bits, which holds up to 2147483 ms.
    const int64_t end = now + int64_t(int32_t(uint32_t(ms) * 1000u));
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        if (!v) return;
        if (ms != 0)
        {
            // A fade starts from the present gain, so a new one may take over from one that is
            // still running. The gain itself first changes in the tick.
            v->fadeTargetGain = gain;
            v->fadeStartGain = v->gain;
            v->fadeStartTime = now;
            v->fadeEndTime = end;
        }
        else if (gain != v->gain || v->fadeEndTime != 0)
        {
            // Clearing the end time cancels a running fade, which would otherwise overwrite this
            // gain in the next tick.
            v->gain = gain;
            v->fadeEndTime = 0;
            if (v->active && v->stopCountdown == 0) PushGain(v);
        }
        return;
    }
    cAudio_Sound* s = Audio_FindSound(id);
    if (!s) return;
    if (ms != 0)
    {
        // The fade is stored on the sound record; Audio_TickVoices steps only the voices' own
        // fades.
        s->fadeTargetGain = gain;
        s->fadeStartGain = s->gain;
        s->fadeStartTime = now;
        s->fadeEndTime = end;
    }
    else if (gain != s->gain || s->fadeEndTime != 0)
    {
        s->gain = gain;
        s->fadeEndTime = 0;
        // The sound's gain is a factor in each of its voices, so their sources need the new
        // product. Voices in a soft stop are left alone.
        ForVoicesOfSound(id,
                         [](CNoise* v)
                         {
                             if (v->stopCountdown == 0) PushGain(v);
                         });
    }
}

// Returns the voice's or sound's own gain, not the product sent to the source.
float Audio_GetGain(int32_t id)
{
    if (Off()) return 0.0f;
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        return v ? v->gain : 0.0f;
    }
    cAudio_Sound* s = Audio_FindSound(id);
    return s ? s->gain : 0.0f;
}

void Audio_GroupSetGain(int32_t group, float gain, int32_t ms)
{
    if (Off()) return;
    // Asset ids are positions in this table. Buffer sounds, queues and streams are not reached,
    // whatever their group.
    for (size_t i = 0; i < g_Audio.assets.size(); ++i)
        if (g_Audio.assets[i] && g_Audio.assets[i]->group == group) Audio_SoundGain(int32_t(i), gain, ms);
}

void Audio_SoundPitch(int32_t id, float pitch)
{
    if (Off()) return;
    // The lower bound keeps the pitch above zero: 0 becomes 0.0039, and 1000 becomes 256.
    pitch = std::min(std::max(pitch, 0.0039f), 256.0f);
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        if (!v) return;
        v->pitch = pitch;
        PushPitch(v);
        return;
    }
    cAudio_Sound* s = Audio_FindSound(id);
    if (!s) return;
    s->pitch = pitch;
    ForVoicesOfSound(id,
                     [](CNoise* v)
                     {
                         if (v->stopCountdown == 0) PushPitch(v);
                     });
}

// The fallback of 1 is the neutral factor, unlike the 0 that Audio_GetGain returns.
float Audio_GetPitch(int32_t id)
{
    if (Off()) return 1.0f;
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        return v ? v->pitch : 1.0f;
    }
    cAudio_Sound* s = Audio_FindSound(id);
    return s ? s->pitch : 1.0f;
}

uint32_t Audio_SoundGetListenerMask(int32_t voiceId)
{
    if (Off() || !Audio_IsVoiceId(voiceId)) return 1;
    CNoise* v = Audio_FindVoice(voiceId);
    return v ? v->listenerMask : 1;
}

void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask)
{
    if (Off() || !Audio_IsVoiceId(voiceId)) return;
    CNoise* v = Audio_FindVoice(voiceId);
    if (!v) return;
    v->listenerMask = mask;
    // The mask set at the start of a play is not read again, so a source already in use is updated
    // directly.
    if (ALuint s = Audio_VoiceSource(v)) alSourceMask(s, ALint(mask));
}

// Soft stops come before fades, so a voice being stopped skips the fade step and its gain stays 0.
void Audio_TickVoices()
{
    const int64_t now = g_Audio.now;
    for (auto& vp : g_Audio.voices)
    {
        CNoise* v = vp.get();
        if (!v->active) continue;
        if (v->stopCountdown != 0)
        {
            ++v->stopCountdown;
            // A plain voice is released at 3 and its count is cleared. An Ogg voice still active a
            // tick later reaches 4 and goes back to 0, so it is not hard-stopped again.
            if (v->stopCountdown > 3)
                v->stopCountdown = 0;
            else if (v->stopCountdown == 3)
                Audio_StopVoice(v, true);
            continue;
        }
        if (v->fadeEndTime > 0)
        {
            // Once the end has passed, the exact target is taken, which avoids rounding in the
            // last step.
            if (v->fadeEndTime < now)
            {
                v->gain = v->fadeTargetGain;
                v->fadeEndTime = 0;
            }
            else
            {
                // A straight line between the two gains: from 0 to 1 between 200000 and 700000, a
                // time of 325000 gives t = 0.25 and a gain of 0.25.
                double t = double(std::min(now, v->fadeEndTime) - v->fadeStartTime) /
                           double(v->fadeEndTime - v->fadeStartTime);
                v->gain = v->fadeStartGain + (v->fadeTargetGain - v->fadeStartGain) * float(t);
            }
        }
        // Sent even without a fade, so that changes to the sound's or emitter's gain reach the
        // source by the next tick.
        PushGain(v);
    }
}
