// Where sounds are in time: lengths, start positions and play positions;
// streams from Ogg files; the front end of sync groups.
#include "Audio/Audio_Main.h"

#include "Audio/Audio_Group.h"
#include "Audio/Audio_Ogg.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"

#include <cmath>

namespace
{

// Answers questions of time for three kinds of id: a voice, a queue, or a sound that may not be
// playing. Plain sounds are measured through their OpenAL buffer or source, while streamed and
// compressed ones go to g_OggAudio, addressed by the voice's source index. Lengths are cached in
// the sound record after the first measurement. Streams live in reusable slots whose index forms
// their id, and destroying one only marks it. With audio off, the public functions do nothing or
// return a neutral value.
bool Off()
{
    return g_Audio.noAudio || !g_Audio.enabled;
}

} // namespace

// A voice id is first exchanged for the id of its sound. The result is in seconds, or -1 when the
// sound is unknown or its buffer cannot be measured.
float Audio_SoundLength(int32_t id)
{
    if (Off()) return -1.0f;
    if (Audio_IsVoiceId(id))
    {
        CNoise* v = Audio_FindVoice(id);
        id = v ? v->soundId : -1;
    }
    cAudio_Sound* s = Audio_FindSound(id);
    if (!s) return -1.0f;
    // Zero and negative lengths mean not yet measured; a new stream starts at 0 and so reaches
    // GetSoundInfo below.
    if (s->length > 0.0f) return s->length;
    if (s->PlayedByOgg())
    {
        g_OggAudio.GetSoundInfo(s);
        return s->length;
    }
    if (s->alBuffer <= 0) return -1.0f;
    ALint size = 0, bits = 0, channels = 0, freq = 0;
    const ALuint b = ALuint(s->alBuffer);
    alGetBufferi(b, AL_SIZE, &size);
    alGetBufferi(b, AL_BITS, &bits);
    alGetBufferi(b, AL_CHANNELS, &channels);
    alGetBufferi(b, AL_FREQUENCY, &freq);
    // These tests also guard the divisions: fewer than 8 bits would make bits / 8 zero.
    if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || freq <= 0) return -1.0f;
    // Bytes become frames, then seconds: 176400 bytes in 16-bit stereo are 44100 frames, which at
    // 44100 Hz last 1 second.
    s->length = float(size / channels / (bits / 8)) / float(freq);
    return s->length;
}

// On a voice this moves the playback itself; on a sound it sets where later plays begin.
void Audio_SetTrackPos(int32_t id, float seconds)
{
    if (Off()) return;
    // Written as a negated test so that NaN becomes 0 along with negative values.
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (Audio_IsQueueId(id))
    {
        g_MainConsole->Output("Error: audio_sound_set_track_position not supported "
                              "on sound queues.\n");
        return;
    }
    if (id < 0) return;
    if (!Audio_IsVoiceId(id))
    {
        cAudio_Sound* s = Audio_FindSound(id);
        // An unknown length comes back as -1, which no position is below, so the old start
        // position then stays.
        if (s && seconds < Audio_SoundLength(id)) s->startPosition = seconds;
        return;
    }
    CNoise* v = Audio_FindVoice(id);
    if (!v) return;
    cAudio_Sound* s = Audio_FindSound(v->soundId);
    if (s && s->PlayedByOgg())
        g_OggAudio.SetSoundPosition(v->sourceIndex, seconds);
    else if (Audio_IsVoicePlaying(v))
    {
        alSourcef(Audio_VoiceSource(v), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
    }
}

float Audio_GetTrackPos(int32_t id)
{
    if (Off() || id < 0) return 0.0f;
    CNoise* v = nullptr;
    if (Audio_IsVoiceId(id))
        v = Audio_FindVoice(id);
    else if (Audio_IsQueueId(id))
        v = Audio_FindVoiceForSound(id);
    else
    {
        cAudio_Sound* s = Audio_FindSound(id);
        // A sound id gives the stored start position, even while voices are playing that sound.
        return s ? s->startPosition : 0.0f;
    }
    if (!v) return 0.0f;
    cAudio_Sound* s = Audio_FindSound(v->soundId);
    if (!s) return 0.0f;
    if (!s->PlayedByOgg())
    {
        float pos = 0.0f;
        alGetSourcef(Audio_VoiceSource(v), AL_SEC_OFFSET, &pos);
        return pos;
    }
    // A hard-stopped Ogg voice can stay active until the Ogg layer releases it, so it reads as 0
    // here.
    if (v->hardStopped) return 0.0f;
    if (s->sampleRate <= 0) g_OggAudio.GetSoundInfo(s);
    float sampleOffset = 0.0f;
    // The source counts only within the buffers still queued on it; the finished ones are added
    // from the channel below.
    alGetSourcef(Audio_VoiceSource(v), AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    int32_t done = 0;
    float start = 0.0f;
    if (s->sampleRate <= 0 || !g_OggAudio.ChannelPosition(v->sourceIndex, done, start)) return 0.0f;
    // A frame is two bytes per channel, so a half holds 8192 mono or 4096 stereo frames.
    const int32_t framesPerHalf = OGG_HALF_BYTES / (std::max(1, s->channels) * 2);
    // In stereo at 44100 Hz, 10 finished halves and an offset of 2048 give 43008 frames, about
    // 0.975 s, plus the start offset.
    float pos = (float(done) * float(framesPerHalf) + sampleOffset) / float(s->sampleRate) + start;
    const float length = Audio_SoundLength(v->soundId);
    // The count runs on across loops: at a length of 10 s, 23 s becomes 3 s for a looping voice
    // and 10 s for another.
    if (length > 0.0f && pos > length) pos = v->loop ? std::fmod(pos, length) : length;
    return pos;
}

int32_t Audio_CreateStream(const char* fileName)
{
    if (Off() || !fileName) return -1;
    char path[2048];
    std::string found;
    // The save path is tried first, so a file found there wins over one of the same name in the
    // bundle.
    if (LoadSave_ResolveSavePath(path, sizeof path, fileName) == 0 && path[0] && LoadSave_FileExists(path))
        found = path;
    else if (LoadSave_ResolveBundlePath(path, sizeof path, fileName) == 0 && path[0] && LoadSave_FileExists(path))
        found = path;
    else
    {
        g_MainConsole->Output("audio_create_stream : could not file file '%s'\n", fileName);
        return -1;
    }
    auto s = std::make_unique<cAudio_Sound>();
    // Either flag sends the sound to the Ogg layer. Nothing is decoded here; only the file's
    // existence has been checked.
    s->streamed = s->compressed = true;
    s->alBuffer = 0;
    s->channels = 1;
    s->length = 0.0f;
    s->name = found;
    s->resolvedPath = found;
    size_t slot = g_Audio.streams.size();
    // The lowest empty slot is used again before the list grows, so slot 2 gives id 300002 and the
    // id of a deleted stream can return.
    for (size_t i = 0; i < g_Audio.streams.size(); ++i)
        if (!g_Audio.streams[i])
        {
            slot = i;
            break;
        }
    if (slot == g_Audio.streams.size()) g_Audio.streams.emplace_back();
    g_Audio.streams[slot] = std::move(s);
    return AUDIO_STREAM_BASE + int32_t(slot);
}

int32_t Audio_DestroyStream(int32_t id)
{
    if (Off()) return -1;
    if (!Audio_IsStreamId(id))
    {
        g_MainConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const size_t slot = size_t(id - AUDIO_STREAM_BASE);
    if (slot >= g_Audio.streams.size() || !g_Audio.streams[slot]) return -1;
    // Voices are stopped before the record is marked, while their sound can still be looked up.
    for (auto& v : g_Audio.voices)
        if (v->active && v->soundId == id) Audio_StopVoice(v.get(), true);
    // The record stays in its slot because a streaming thread may still be reading it; the Ogg
    // layer's tick deletes it later.
    g_Audio.streams[slot]->destroyed = true;
    return 1;
}

int32_t Audio_CreateSyncGroup(bool loop)
{
    if (Off()) return -1;
    int32_t id = g_OggAudio.CreateSyncGroup(loop);
    Audio_CheckError("Audio_CreateSyncGroup");
    return id;
}

void Audio_DestroySyncGroup(int32_t group)
{
    if (!Off()) g_OggAudio.DestroySyncGroup(group);
}

void Audio_StartSyncGroup(int32_t group)
{
    if (!Off()) g_OggAudio.StartSyncGroup(group);
}

void Audio_PauseSyncGroup(int32_t group)
{
    if (!Off()) g_OggAudio.PauseSyncGroup(group);
}

void Audio_ResumeSyncGroup(int32_t group)
{
    if (!Off()) g_OggAudio.ResumeSyncGroup(group);
}

void Audio_StopSyncGroup(int32_t group)
{
    if (!Off()) g_OggAudio.StopSyncGroup(group);
}

float Audio_SyncGroupGetTrackPos(int32_t group)
{
    return Off() ? 0.0f : float(g_OggAudio.SyncGroupGetPosition(group));
}

bool Audio_SyncGroupIsPlaying(int32_t group)
{
    return !Off() && g_OggAudio.SyncGroupIsPlaying(group);
}

// The sound joins the group without a voice of its own, hence the null voice. Refusals return -1.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId)
{
    if (Off()) return -1;
    cAudio_Sound* s = Audio_FindSound(soundId);
    if (!s)
    {
        g_MainConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!s->PlayedByOgg())
    {
        g_MainConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup::IsLoaded(s->group))
    {
        g_MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), s->group);
        return -1;
    }
    // A streamed asset gets its path on first use. If no file is found the path stays empty and
    // the play is still passed on.
    if (s->streamed && s->resolvedPath.empty())
    {
        char path[1024];
        if (LoadSave_ResolveBundlePath(path, sizeof path, s->name.c_str()) == 0 && path[0] && LoadSave_FileExists(path))
            s->resolvedPath = path;
    }
    return g_OggAudio.PlaySound(s, nullptr, group);
}
