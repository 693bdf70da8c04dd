// The audio front end's records: sound records, voices, emitters, the listener,
// play requests, and the one front-end state that owns their tables.
#pragma once

#include "Audio/ReVovoDI/AL.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CEmitter;

// Sound ids: one integer names every audio thing by its range.
inline constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
inline constexpr int32_t AUDIO_QUEUE_BASE = 200000;
inline constexpr int32_t AUDIO_STREAM_BASE = 300000;
inline constexpr int32_t AUDIO_VOICE_BASE = 400000;

inline bool Audio_IsVoiceId(int32_t id)
{
    return id >= AUDIO_VOICE_BASE;
}
inline bool Audio_IsQueueId(int32_t id)
{
    return id >= AUDIO_QUEUE_BASE && id <= AUDIO_QUEUE_BASE + 99999;
}
inline bool Audio_IsStreamId(int32_t id)
{
    return id >= AUDIO_STREAM_BASE && id < AUDIO_VOICE_BASE;
}

// One sound asset, buffer sound, play queue or stream.
struct cAudio_Sound
{
    ~cAudio_Sound() { Release(); }
    // Deletes the device buffer and any data the record owns.
    void Release();
    // Loads the record's data for group g (assets of other groups are left
    // alone).
    void LoadData(int32_t group);
    // Deletes the record's device buffer (its group unloads).
    void DeleteBuffer();
    // True when the Ogg layer plays the sound (streamed or compressed).
    bool PlayedByOgg() const { return streamed || compressed; }

    std::string name;
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* data = nullptr; // the AUDO entry's bytes (its length in dataSize)
    uint32_t dataSize = 0;
    int32_t bufferIndex = -1;
    int32_t audioDataIndex = -1;
    int32_t alBuffer = -1;
    float fadeStartGain = 0.0f;
    float fadeTargetGain = 0.0f;
    int64_t fadeStartTime = 0;
    int64_t fadeEndTime = 0;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool destroyed = false;
    const uint8_t* compressedData = nullptr;
    uint32_t compressedSize = 0;
    std::string resolvedPath;
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t frameCount = 0;
    float startPosition = 0.0f;
    int32_t group = 0;
    int32_t queueBufferType = 0;
    int32_t queueChannelKind = 0;
    struct CNoise* queueVoice = nullptr;
    bool isQueue = false;
};

// One playing instance of a sound on one source (voice i uses source i).
struct CNoise
{
    CNoise() = default;
    CNoise(const CNoise&) = delete;
    CNoise& operator=(const CNoise&) = delete;
    float EffectiveGain() const;
    float EffectivePitch() const;
    float StartOffset() const;

    std::atomic<bool> active{false}; // a streaming thread clears it when its stream ends
    int32_t stopCountdown = 0;
    bool oggVoice = false;
    bool hardStopped = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = -1;
    float priority = 1.0f;
    bool loop = false;
    float gain = 1.0f;
    float startOffset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    float fadeStartGain = 0.0f;
    float fadeTargetGain = 0.0f;
    int64_t fadeStartTime = 0;
    int64_t fadeEndTime = 0;
    CEmitter* emitter = nullptr;
};

// A point that sounds play on.
struct CEmitter
{
    CEmitter();
    void Reset();
    void AddVoice(CNoise* voice);
    void RemoveVoice(CNoise* voice);

    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    bool inUse = false;
    float falloffRef = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<CNoise*> voices; // null entries are empty slots
};

// The one listener (index 0).
struct AudioListener
{
    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetOrientation(float ax, float ay, float az, float ux, float uy, float uz);
    float GetGain() const { return gain; }
    void SetGain(float value);
    // Position, velocity and orientation to the device listener (every audio
    // tick).
    void Push();

    float position[3] = {};
    float velocity[3] = {};
    float orientation[6] = {0, 0, -1, 0, 0, 1};
    float gain = 1.0f;
    bool changed = true;
};

// The request one play builds: plain (0), at a position (1) or on an emitter
// (2).
struct AudioPlayRequest
{
    void InitPlain(int32_t soundId, float priority, bool loop);
    void InitAt(int32_t soundId, float x, float y, float z, float ref, float max, float factor, float priority,
                bool loop);
    void InitOnEmitter(int32_t emitterIndex, int32_t soundId, float priority, bool loop);
    // True when the play must be refused (the reason on the console).
    bool Validate() const;
    // Voice id, or -1.
    int32_t Play();

    int32_t kind = 0;
    float x = 0, y = 0, z = 0, falloffRef = 0, falloffMax = 0, falloffFactor = 0;
    cAudio_Sound* sound = nullptr;
    int32_t soundId = -1;
    CEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    bool loop = false;
    float gain = 1.0f;
    float startOffset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;

  private:
    void Init(int32_t soundId, int32_t emitterIndex);
};

// The front end's state, one for the whole run.
struct AudioState
{
    bool enabled = false; // audio on and the device started
    bool noAudio = false; // "-noaudio"
    bool initialised = false;
    int32_t sourceCount = 128;
    std::vector<ALuint> sources;
    int32_t voiceLimit = 0;
    int32_t nextVoiceId = AUDIO_VOICE_BASE + 1;
    uint32_t defaultListenerMask = 1;
    int32_t falloffModel = 0;
    std::unique_ptr<AudioListener> listener;
    int64_t now = 0;
    std::vector<std::unique_ptr<CNoise>> voices;
    std::vector<std::unique_ptr<CEmitter>> emitters;
    std::vector<std::unique_ptr<cAudio_Sound>> assets;
    std::vector<std::unique_ptr<cAudio_Sound>> bufferSounds;
    std::vector<std::unique_ptr<cAudio_Sound>> queues;
    std::vector<std::unique_ptr<cAudio_Sound>> streams;
    std::vector<std::string> assetNames;
    std::vector<bool> assetNamed; // false for empty slots
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};
extern AudioState g_Audio;
