// Emitters (points sounds play on), the one listener, and the falloff model
// that positioned voices start with.
#include "Audio/Audio_Main.h"

#include "Platform/Console.h"

#include <algorithm>

namespace
{

// Keeps the emitter table and the single listener, and carries their settings to OpenAL. Emitter
// ids are indices into g_Audio.emitters, whose slots are reused after a free. Gain, pitch, falloff
// and mask are stored first and then applied at once to the emitter's voices, while position and
// velocity wait for Audio_TickEmitters, which also drops finished voices. The listener works
// likewise: its setters mark it changed and Push sends the vectors, but gain goes out immediately.
bool Off()
{
    return g_Audio.noAudio || !g_Audio.enabled;
}

// The voices of an emitter that are active, not stopping and have a source.
template <class F> void ForLiveVoices(CEmitter* e, F body)
{
    // A voice with a non-zero stopCountdown is already on its way out, so new settings are kept
    // away from it.
    for (CNoise* v : e->voices)
        if (v && v->active && v->stopCountdown == 0 && Audio_VoiceSource(v)) body(v);
}

} // namespace

CEmitter::CEmitter()
{
    Reset();
}

void CEmitter::Reset()
{
    // Serves both the constructor and the reuse of a slot, so a reused emitter starts with the
    // same values as a new one.
    x = y = z = vx = vy = vz = 0.0f;
    inUse = false;
    falloffRef = 100.0f;
    falloffMax = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    // The default is copied at this moment; a later Audio_SetListenerMask affects only emitters
    // reset after it.
    listenerMask = g_Audio.defaultListenerMask;
    voices.clear();
}

void CEmitter::AddVoice(CNoise* voice)
{
    // Takes over a slot that is empty or whose voice has ended, so the list grows only when all
    // its voices are active.
    for (CNoise*& slot : voices)
        if (!slot || !slot->active)
        {
            slot = voice;
            return;
        }
    voices.push_back(voice);
}

void CEmitter::RemoveVoice(CNoise* voice)
{
    // The slot is cleared and not erased, so the list keeps its length and a loop over it stays
    // valid. AddVoice fills the gap later.
    for (CNoise*& slot : voices)
        if (slot == voice) slot = nullptr;
    voice->emitter = nullptr;
}

CEmitter* Audio_GetEmitter(int32_t id)
{
    // Gives null for an id out of range or a slot not built yet. A freed emitter is still
    // returned, so callers that care must test inUse, as Audio_EmitterExists does.
    return id >= 0 && id < int32_t(g_Audio.emitters.size()) ? g_Audio.emitters[size_t(id)].get() : nullptr;
}

int32_t Audio_EmitterCreate()
{
    if (!g_Audio.enabled) return -1;
    for (size_t i = 0; i < g_Audio.emitters.size(); ++i)
    {
        auto& e = g_Audio.emitters[i];
        // Slots added by the resize below are null and get their object only when first needed.
        if (!e) e = std::make_unique<CEmitter>();
        if (e->inUse) continue;
        e->Reset();
        e->inUse = true;
        return int32_t(i);
    }
    // Grows by 8 slots but builds just the first. From an empty table the first call returns 0 and
    // leaves slots 1 to 7 null; the next call builds slot 1 and returns 1.
    const size_t first = g_Audio.emitters.size();
    g_Audio.emitters.resize(first + 8);
    g_Audio.emitters[first] = std::make_unique<CEmitter>();
    g_Audio.emitters[first]->inUse = true;
    return int32_t(first);
}

bool Audio_EmitterExists(int32_t id)
{
    if (g_Audio.noAudio) return false;
    CEmitter* e = Audio_GetEmitter(id);
    return e && e->inUse;
}

void Audio_EmitterFree(int32_t id)
{
    CEmitter* e = Audio_GetEmitter(id);
    if (!g_Audio.enabled || !e) return;
    // The ids are collected first, so the walk over e->voices is over before Audio_StopSound runs
    // and may change voices.
    std::vector<int32_t> ids;
    ForLiveVoices(e, [&](CNoise* v) { ids.push_back(v->voiceId); });
    for (int32_t v : ids)
        Audio_StopSound(v);
    // The object stays allocated; the next Audio_EmitterCreate that reaches this slot resets and
    // reuses it.
    e->inUse = false;
}

void Audio_EmitterPosition(int32_t id, float x, float y, float z)
{
    if (CEmitter* e = Audio_GetEmitter(id))
    {
        e->x = x;
        e->y = y;
        e->z = z;
    }
}

void Audio_EmitterVelocity(int32_t id, float x, float y, float z)
{
    if (CEmitter* e = Audio_GetEmitter(id))
    {
        e->vx = x;
        e->vy = y;
        e->vz = z;
    }
}

void Audio_EmitterFalloff(int32_t id, float ref, float max, float factor)
{
    CEmitter* e = Audio_GetEmitter(id);
    if (!e) return;
    // Stored before the Off test, so the values are kept even when there is no source to update.
    e->falloffRef = ref;
    e->falloffMax = max;
    e->falloffFactor = factor;
    if (Off()) return;
    for (CNoise* v : e->voices)
    {
        if (!v || !v->active || !Audio_IsVoicePlaying(v)) continue;
        ALuint s = Audio_VoiceSource(v);
        alSourcef(s, AL_MAX_DISTANCE, max);
        alSourcef(s, AL_REFERENCE_DISTANCE, ref);
        alSourcef(s, AL_ROLLOFF_FACTOR, factor);
        if (int32_t err = alGetError()) g_MainConsole->Output("Error updating audio emitter %d\n", err);
    }
}

void Audio_EmitterGain(int32_t id, float gain)
{
    CEmitter* e = Audio_GetEmitter(id);
    if (!e) return;
    // A negative gain becomes 0, whereas Audio_EmitterPitch ignores a negative pitch and keeps the
    // old one.
    e->gain = std::max(gain, 0.0f);
    if (Off()) return;
    ForLiveVoices(e, [](CNoise* v) { alSourcef(Audio_VoiceSource(v), AL_GAIN, v->EffectiveGain()); });
}

void Audio_EmitterPitch(int32_t id, float pitch)
{
    CEmitter* e = Audio_GetEmitter(id);
    if (!e || pitch < 0.0f) return;
    e->pitch = pitch;
    if (Off()) return;
    ForLiveVoices(e, [](CNoise* v) { alSourcef(Audio_VoiceSource(v), AL_PITCH, v->EffectivePitch()); });
}

void Audio_EmitterSetListenerMask(int32_t id, uint32_t mask)
{
    CEmitter* e = Audio_GetEmitter(id);
    if (!e) return;
    e->listenerMask = mask;
    if (Off()) return;
    ForLiveVoices(e,
                  [mask](CNoise* v)
                  {
                      // The voice keeps its own copy of the mask, so it is updated together with
                      // the source.
                      v->listenerMask = mask;
                      alSourceMask(Audio_VoiceSource(v), ALint(mask));
                  });
}

float Audio_EmitterGetGain(int32_t id)
{
    CEmitter* e = Audio_GetEmitter(id);
    return e ? e->gain : 0.0f;
}

float Audio_EmitterGetPitch(int32_t id)
{
    CEmitter* e = Audio_GetEmitter(id);
    return e ? e->pitch : 1.0f;
}

void Audio_EmitterGetPosition(int32_t id, float out[3])
{
    CEmitter* e = Audio_GetEmitter(id);
    out[0] = e ? e->x : 0.0f;
    out[1] = e ? e->y : 0.0f;
    out[2] = e ? e->z : 0.0f;
}

void Audio_EmitterGetVelocity(int32_t id, float out[3])
{
    CEmitter* e = Audio_GetEmitter(id);
    out[0] = e ? e->vx : 0.0f;
    out[1] = e ? e->vy : 0.0f;
    out[2] = e ? e->vz : 0.0f;
}

uint32_t Audio_EmitterGetListenerMask(int32_t id)
{
    if (g_Audio.noAudio) return 1;
    CEmitter* e = Audio_GetEmitter(id);
    return e ? e->listenerMask : 1;
}

// Counts slots that hold an object, in use or freed. After two creates on an empty table used is
// 2, highest is 1 and length is 8; with no objects highest is -1.
void Audio_GetEmitterCounts(int32_t& used, int32_t& highest, int32_t& length)
{
    used = 0;
    highest = -1;
    length = int32_t(g_Audio.emitters.size());
    for (int32_t i = 0; i < length; ++i)
        if (g_Audio.emitters[size_t(i)])
        {
            ++used;
            highest = i;
        }
}

void Audio_TickEmitters()
{
    for (auto& ep : g_Audio.emitters)
    {
        CEmitter* e = ep.get();
        if (!e || !e->inUse) continue;
        // Taken by reference so that a finished voice can be cleared from its slot inside the
        // loop.
        for (CNoise*& v : e->voices)
        {
            if (!v) continue;
            cAudio_Sound* s = Audio_FindSound(v->soundId);
            ALint st = Audio_VoiceSourceState(v);
            // The source state says nothing decisive about a sound the Ogg layer plays, so such a
            // voice is dropped only when it is inactive or its sound is gone.
            if (!v->active || !s || (!s->PlayedByOgg() && st != AL_PLAYING && st != AL_PAUSED))
            {
                v->active = false;
                v->stopCountdown = 0;
                v->hardStopped = false;
                v->emitter = nullptr;
                v = nullptr;
                continue;
            }
            ALuint src = Audio_VoiceSource(v);
            alSource3f(src, AL_POSITION, e->x, e->y, e->z);
            alSource3f(src, AL_VELOCITY, e->vx, e->vy, e->vz);
            if (int32_t err = alGetError()) g_MainConsole->Output("Error updating audio emitter %d\n", err);
        }
    }
}

// ---- Listener ----

void AudioListener::SetPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    changed = true;
}

void AudioListener::SetVelocity(float x, float y, float z)
{
    velocity[0] = x;
    velocity[1] = y;
    velocity[2] = z;
    changed = true;
}

void AudioListener::SetOrientation(float ax, float ay, float az, float ux, float uy, float uz)
{
    const float o[6] = {ax, ay, az, ux, uy, uz};
    std::copy(o, o + 6, orientation);
    changed = true;
}

void AudioListener::SetGain(float value)
{
    gain = value;
    // Sent directly, so a gain change neither sets changed nor waits for Push.
    alListenerf(AL_GAIN, value);
}

void AudioListener::Push()
{
    // Returns with changed still set, so the pending values are not lost when there is no context
    // yet.
    if (!alcGetCurrentContext()) return;
    alListener3f(AL_POSITION, position[0], position[1], position[2]);
    if (int32_t e = alGetError()) g_MainConsole->Output("Error setting listener position %d\n", e);
    alListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    if (int32_t e = alGetError()) g_MainConsole->Output("Error setting listener velocity %d\n", e);
    alListenerfv(AL_ORIENTATION, orientation);
    if (int32_t e = alGetError()) g_MainConsole->Output("Error setting listener orientation %d\n", e);
    changed = false;
}

void Audio_ListenerSetPosition(int32_t listener, float x, float y, float z)
{
    if (listener == 0 && g_Audio.listener) g_Audio.listener->SetPosition(x, y, z);
}

void Audio_ListenerSetVelocity(int32_t listener, float x, float y, float z)
{
    if (listener == 0 && g_Audio.listener) g_Audio.listener->SetVelocity(x, y, z);
}

void Audio_ListenerSetOrientation(int32_t listener, float ax, float ay, float az, float ux, float uy, float uz)
{
    if (listener == 0 && g_Audio.listener) g_Audio.listener->SetOrientation(ax, ay, az, ux, uy, uz);
}

void Audio_SetMasterGain(int32_t listener, float gain)
{
    if (listener != 0 || !g_Audio.listener) return;
    g_Audio.listener->SetGain(std::max(gain, 0.0f));
}

float Audio_GetMasterGain(int32_t listener)
{
    return listener == 0 && g_Audio.listener ? g_Audio.listener->GetGain() : 0.0f;
}

int32_t Audio_GetListenerCount()
{
    return 1;
}

uint32_t Audio_GetListenerMask()
{
    return g_Audio.defaultListenerMask;
}

void Audio_SetListenerMask(uint32_t mask)
{
    g_Audio.defaultListenerMask = mask;
}

void Audio_SetFalloffModel(int32_t model)
{
    if (g_Audio.noAudio) return;
    g_Audio.falloffModel = model;
    // OpenAL numbers its distance models upwards from AL_DISTANCE_MODEL, so model 1 becomes
    // AL_INVERSE_DISTANCE. Model 0 needs its own branch because AL_NONE is 0.
    if (model == 0)
        alDistanceModel(AL_NONE);
    else if (model >= 1 && model <= 8)
        alDistanceModel(AL_DISTANCE_MODEL + model);
    else
        g_MainConsole->Output("Attempting to set audio falloff to unknown model\n");
}

int32_t Audio_GetFalloffModel()
{
    // Applies the same mapping as Audio_SetFalloffModel to the stored number, without asking
    // OpenAL.
    const int32_t m = g_Audio.falloffModel;
    if (m == 0) return AL_NONE;
    if (m >= 1 && m <= 8) return AL_DISTANCE_MODEL + m;
    g_MainConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}
