// Audio front end: the state and sound tables, start-up and sources, channel
// count, the SOND, AUDO and AGRP readers, loading of sound data, lookups, the
// error check and the per-frame tick.
#include "Audio/Audio_Main.h"

#include "Audio/Audio_Group.h"
#include "Audio/Audio_Ogg.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "DataFile/DataFile.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Base/CommandLine.h"
#include "Base/GameOptions.h"

#include <algorithm>
#include <cstring>

// Keeps the audio state in one global that the functions here and the Ogg layer share. Start-up
// opens the device and fills the source array; the chunk readers then build one record per asset
// and point it at its bytes inside a file image. LoadData later turns those bytes into a device
// buffer, or leaves them for the Ogg layer to decode during play. Each frame Audio_Tick runs
// groups, listener, Ogg layer, fades, voices, emitters, queues and recorders in that order.
// Shutdown joins the threads before it frees the records they read.
AudioState g_Audio;

namespace
{

// Gain fades of the records of one table.
void FadeRecords(std::vector<std::unique_ptr<cAudio_Sound>>& table, int64_t now)
{
    for (auto& s : table)
    {
        if (!s || s->fadeEndTime <= 0) continue;
        if (s->fadeEndTime < now)
        {
            s->gain = s->fadeTargetGain;
            s->fadeEndTime = 0;
            continue;
        }
        // Linear ramp in microseconds: start 1,000,000, end 3,000,000 and now 1,500,000 give t =
        // 0.25, so a fade from 1.0 to 0.0 stands at 0.75. Each tick works from the stored start,
        // so rounding doesn't build up.
        double t = double(std::min(now, s->fadeEndTime) - s->fadeStartTime) / double(s->fadeEndTime - s->fadeStartTime);
        s->gain = s->fadeStartGain + (s->fadeTargetGain - s->fadeStartGain) * float(t);
    }
}

} // namespace

bool Audio_IsEnabled()
{
    return g_Audio.enabled;
}

bool Audio_IsOff()
{
    return g_Audio.noAudio;
}

int32_t Audio_CheckError(const char* label)
{
    int32_t code = alGetError();
    if (code != AL_NO_ERROR)
    {
        if (label)
            g_MainConsole->Output("OpenAL error: %d (%s)\n", code, label);
        else
            g_MainConsole->Output("OpenAL error: %d\n", code);
    }
    return code;
}

void Audio_Init()
{
    g_Audio.noAudio = g_CommandLine.audioOff;
    // The sound hardware: one device and its context, opened once.
    if (!g_Audio.noAudio && !g_Audio.device)
    {
        g_Audio.device = alcOpenDevice();
        g_Audio.context = g_Audio.device ? alcCreateContext(g_Audio.device) : nullptr;
        if (g_Audio.context)
        {
            alcMakeContextCurrent(g_Audio.context);
            g_Audio.initialised = true;
        }
        else if (g_Audio.device)
        {
            // A device without a context is closed and nulled, so a later call tries to open it
            // again instead of being stopped by the check above.
            alcCloseDevice(g_Audio.device);
            g_Audio.device = nullptr;
        }
        if (int32_t e = alGetError()) g_MainConsole->Output("AL Error : %08x(%d)\n", uint32_t(e), e);
    }
    if (g_Audio.noAudio)
    {
        g_Audio.enabled = false;
        return;
    }
    // Needs both the game's option and a live context; the tick, the channel count change and the
    // sound preparation return early while it is false.
    g_Audio.enabled = g_GameOptions.Has(GameOptionBit::Audio) && g_Audio.context != nullptr;
    if (!g_Audio.enabled) return;
    if (!g_Audio.listener) g_Audio.listener = std::make_unique<AudioListener>();
    Audio_CreateSources(128);
    alDistanceModel(AL_INVERSE_DISTANCE);
    g_Audio.listener->SetPosition(0.0f, 0.0f, 0.0f);
    // Looking into the screen with the room's y axis pointing down: a sound at
    // larger x is on the right.
    g_Audio.listener->SetOrientation(0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f);
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t count)
{
    g_Audio.sourceCount = count;
    g_Audio.sources.assign(size_t(count), 0);
    alGenSources(count, g_Audio.sources.data());
    if (int32_t e = alGetError()) g_MainConsole->Output("Error creating audio sources %d\n", e);
    // The Ogg layer gets 4 stream threads and as many channels as there are sources, because each
    // channel plays on the source with its own number. Threads start on first use.
    g_OggAudio.Init(4, count);
    g_Audio.voiceLimit = count;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t n)
{
    if (!g_Audio.enabled) return;
    n = std::max(n, 2);
    n = n + (n % 4);
    if (n == g_Audio.sourceCount) return;
    g_MainConsole->Output("Audio setting channel count to %d\n", n);
    // Order matters: queues give back their buffers while their voices still exist, voices stop
    // while their sources exist, and the Ogg threads are joined before the sources they poll are
    // deleted. The Ogg reset also releases every sync group.
    Audio_ReleaseQueueVoices();
    Audio_StopAll(true);
    g_OggAudio.Reset();
    for (ALuint s : g_Audio.sources)
        alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(ALsizei(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
    // Emitters point at voices owned by the table cleared next, so the pointers are nulled first
    // or they would dangle.
    for (auto& e : g_Audio.emitters)
        if (e) std::fill(e->voices.begin(), e->voices.end(), nullptr);
    g_Audio.voices.clear();
    Audio_CreateSources(n);
}

void Audio_Shutdown()
{
    if (g_Audio.enabled) Audio_StopAll(true);
    // Joins the stream and sync threads, which read the sound records and their bytes, before any
    // of those are freed below.
    g_OggAudio.Reset();
    AudioGroup::Clear();
    // Records first (their device buffers go with them), then the device's
    // thread, context and device.
    Audio_ClearBufferSounds();
    Audio_ClearRecorders();
    g_Audio.streams.clear();
    Audio_ClearAssets();
    g_Audio.emitters.clear();
    g_Audio.voices.clear();
    if (g_Audio.device) g_Audio.device->StopThread();
    if (g_Audio.context)
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_Audio.context);
    }
    if (g_Audio.device) alcCloseDevice(g_Audio.device);
    g_Audio = AudioState{};
    ALu_SetLastMixTime(0);
}

void Audio_ClearAssets()
{
    g_Audio.assets.clear();
    g_Audio.assetNames.clear();
    g_Audio.assetNamed.clear();
}

bool Audio_Load(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    g_DebugConsole->Output("Audio_Load()\n");
    DataReader r = chunk.Reader(image);
    OffsetList list = r.PayloadList();
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    Audio_ClearAssets();
    g_Audio.assets.resize(list.Count());
    g_Audio.assetNames.resize(list.Count());
    g_Audio.assetNamed.assign(list.Count(), false);
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        const uint32_t off = list[i];
        // A zero offset is a gap in the asset list: the slot stays null and unnamed so that later
        // assets keep their ids.
        if (off == 0) continue;
        const char* name = r.Text(r.U32(off));
        const int32_t kind = r.I32(off + 4);
        const char* file = r.Text(r.U32(off + 12));
        const float volume = r.F32(off + 20);
        const int32_t group = r.I32(off + 28);
        const int32_t dataIndex = r.I32(off + 32);
        if (!r.Ok())
        {
            error = r.Error();
            return false;
        }
        auto s = std::make_unique<cAudio_Sound>();
        s->name = file ? file : "";
        s->gain = volume;
        s->audioDataIndex = dataIndex;
        s->group = group;
        s->alBuffer = 0;
        // Below 100, any kind but 0 is streamed and compressed. 100 is streamed as well, 102 stays
        // compressed in memory and 103 is decoded whole at load; 0, 101 and other values set no
        // flag, so LoadData reads them as WAV.
        if (kind < 100)
            s->streamed = s->compressed = kind != 0;
        else if (kind == 100)
            s->streamed = s->compressed = true;
        else if (kind == 102)
            s->compressed = true;
        else if (kind == 103)
            s->decompressOnLoad = true;
        g_Audio.assets[i] = std::move(s);
        g_Audio.assetNames[i] = name ? name : "";
        g_Audio.assetNamed[i] = true;
    }
    return true;
}

bool Audio_WAVs(const uint8_t* file, size_t fileSize, uint64_t payload, uint64_t length, int32_t group)
{
    g_DebugConsole->Output("Audio_WAVs()\n");
    auto u32 = [&](uint64_t at)
    {
        uint32_t v;
        std::memcpy(&v, file + at, 4);
        return v;
    };
    // Subtracts rather than adds, so a huge payload or length can't wrap around and pass the test.
    if (length < 4 || payload > fileSize || length > fileSize - payload)
    {
        g_MainConsole->Output("Audio_WAVs: the audio data table lies outside the file\n");
        return false;
    }
    const uint32_t count = u32(payload);
    // One 4-byte count, then one 4-byte offset per entry: a length of 12 has room for (12 - 4) / 4
    // = 2 entries.
    if (uint64_t(count) > (length - 4) / 4)
    {
        g_MainConsole->Output("Audio_WAVs: the audio data table lies outside the file\n");
        return false;
    }
    for (auto& s : g_Audio.assets)
    {
        if (!s) continue;
        // With no groups, every asset is forced into group 0. The AGRP chunk therefore has to be
        // read before the audio data, or grouped assets lose their group number.
        if (AudioGroup::Count() == 0) s->group = 0;
        if (s->group != group) continue;
        s->data = nullptr;
        s->dataSize = 0;
        if (s->audioDataIndex < 0 || uint32_t(s->audioDataIndex) >= count) continue;
        const uint32_t off = u32(payload + 4 + 4 * uint64_t(s->audioDataIndex));
        if (off == 0) continue;
        // An entry is a 4-byte size followed by that many bytes. One that runs past the file is
        // logged and left without data, and the function still returns true.
        if (uint64_t(off) + 4 > fileSize || u32(off) > fileSize - off - 4)
        {
            g_MainConsole->Output("Audio_WAVs: audio data %d of %s lies outside the file\n", s->audioDataIndex,
                                  s->name.c_str());
            continue;
        }
        // Points into the file image without copying, so the image has to outlive the record's use
        // of it.
        s->data = file + off + 4;
        s->dataSize = u32(off);
    }
    return true;
}

bool Audio_ReadAudo(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    if (Audio_WAVs(image.Base(), image.Size(), chunk.Payload(), chunk.length, 0)) return true;
    error = DataError{"AUDO", "the audio data table lies outside the file"};
    return false;
}

bool AudioGroup_Load(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    g_DebugConsole->Output("AudioGroup_Load()\n");
    DataReader r = chunk.Reader(image);
    OffsetList list = r.PayloadList();
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    if (list.Count() == 0) return true;
    AudioGroup::Create(int32_t(list.Count()));
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        const uint32_t off = list[i];
        const char* name = off ? r.Text(r.U32(off)) : nullptr;
        AudioGroup::SetName(AudioGroup::Get(int32_t(i)), name ? name : "");
    }
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}

void Audio_PrepareSounds()
{
    if (g_Audio.noAudio || !g_Audio.enabled) return;
    AudioGroup::CollectSounds(g_Audio.assets);
    for (auto& s : g_Audio.assets)
        if (s) s->LoadData(0);
}

void Audio_LoadGroupSounds(int32_t group)
{
    AudioGroup* g = AudioGroup::Get(group);
    for (auto& s : g_Audio.assets)
    {
        if (!s || s->group != group) continue;
        s->LoadData(group);
        if (g) AudioGroup::StepProgress(g);
    }
}

bool Audio_GroupHasNoVoices(int32_t group)
{
    for (auto& v : g_Audio.voices)
    {
        if (!v->active) continue;
        cAudio_Sound* s = Audio_FindSound(v->soundId);
        if (s && s->group == group) return false;
    }
    return true;
}

void cAudio_Sound::Release()
{
    DeleteBuffer();
}

void cAudio_Sound::DeleteBuffer()
{
    // Without a current context the device buffer is not deleted, but its name is still dropped
    // below. compressedData belongs to the file image, so it is forgotten, not freed.
    if (alBuffer > 0 && AL_CurrentContext())
    {
        ALuint b = ALuint(alBuffer);
        alDeleteBuffers(1, &b);
    }
    if (alBuffer > 0) alBuffer = 0;
    compressedData = nullptr;
    compressedSize = 0;
}

void cAudio_Sound::LoadData(int32_t g)
{
    if (g_Audio.noAudio || !data) return;
    if (AudioGroup::Count() == 0)
        group = 0;
    else if (group != g)
        return;
    if (streamed)
    {
        resolvedPath.clear();
        return;
    }
    if (decompressOnLoad)
    {
        compressedData = data;
        compressedSize = dataSize;
        ALuint b = DecompressOgg(this);
        if (b != 0)
        {
            alBuffer = int32_t(b);
            // DecompressOgg leaves its sample block allocated; from here on the device buffer owns
            // it.
            alBufferOwnData(b);
        }
        return;
    }
    if (compressed)
    {
        compressedData = data;
        compressedSize = dataSize;
        return;
    }
    ALuint b = alCreateBufferFromWav(data, dataSize);
    if (alGetError() == AL_NO_ERROR && b != 0)
        alBuffer = int32_t(b);
    else
        g_MainConsole->Output("Audio: the sound data of %s is not a PCM WAV image\n", name.c_str());
}

cAudio_Sound* Audio_FindSound(int32_t id)
{
    auto in = [](std::vector<std::unique_ptr<cAudio_Sound>>& t, int64_t slot) -> cAudio_Sound*
    { return slot >= 0 && slot < int64_t(t.size()) ? t[size_t(slot)].get() : nullptr; };
    // Ids fall in ascending ranges: assets from 0, then buffer sounds, queues and streams, each
    // indexed from its own base. Ids from AUDIO_VOICE_BASE up give null here.
    if (id >= 0 && id < int32_t(g_Audio.assets.size())) return g_Audio.assets[size_t(id)].get();
    if (id >= AUDIO_BUFFER_SOUND_BASE && id < AUDIO_QUEUE_BASE)
        return in(g_Audio.bufferSounds, id - AUDIO_BUFFER_SOUND_BASE);
    if (id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE) return in(g_Audio.queues, id - AUDIO_QUEUE_BASE);
    if (id >= AUDIO_STREAM_BASE && id < AUDIO_VOICE_BASE)
    {
        cAudio_Sound* s = in(g_Audio.streams, id - AUDIO_STREAM_BASE);
        // A destroyed stream is hidden at once, although its record lives on until no Ogg channel
        // uses it.
        return s && !s->destroyed ? s : nullptr;
    }
    return nullptr;
}

int32_t Audio_FindSoundByName(const char* name)
{
    if (!name) return -1;
    // Linear search: with duplicate names the lowest id wins, and gaps are skipped so that an
    // empty name can't match them.
    for (size_t i = 0; i < g_Audio.assetNames.size(); ++i)
        if (g_Audio.assetNamed[i] && g_Audio.assetNames[i] == name) return int32_t(i);
    return -1;
}

const char* Audio_GetSoundName(int32_t index)
{
    return g_Audio.assetNames[size_t(index)].c_str();
}

void Audio_PollOgg()
{
    if (g_Audio.enabled && g_OggAudio.PollingMode()) g_OggAudio.Update(g_Audio.voices);
}

void Audio_Tick()
{
    if (!g_Audio.enabled) return;
    const int64_t now = Timing_GetMicroseconds();
    if (ALu_LastMixTime() == 0) ALu_SetLastMixTime(now);
    // One clock reading serves the whole tick, so the fades and the device layer work from the
    // same time.
    g_Audio.now = now;
    AL_SetTickTime(now);
    AudioGroup::Update();
    if (g_Audio.listener) g_Audio.listener->Push();
    Audio_CheckError("Audio_Tick Start");
    g_OggAudio.Update(g_Audio.voices);
    FadeRecords(g_Audio.assets, now);
    FadeRecords(g_Audio.bufferSounds, now);
    FadeRecords(g_Audio.queues, now);
    Audio_TickVoices();
    Audio_TickEmitters();
    Audio_TickQueues();
    Audio_TickRecorders();
    Audio_CheckError("Audio_Tick End");
}
