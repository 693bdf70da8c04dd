// The records of the device layer that the mixer and the devices share: buffers, sources, the context, devices.
#pragma once

#include "Audio/ReVovoDI/AL.h"
#include "Platform/Mutex.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr int AL_MAX_CHANNELS = 9;
// Internal channels: the index space of panning gains and channel orders.
enum ALChannel : int32_t
{
    FRONT_LEFT = 0,
    FRONT_RIGHT = 1,
    FRONT_CENTER = 2,
    LFE = 3,
    BACK_LEFT = 4,
    BACK_RIGHT = 5,
    BACK_CENTER = 6,
    SIDE_LEFT = 7,
    SIDE_RIGHT = 8,
};
inline constexpr uint32_t AL_FRACTION_BITS = 14;
inline constexpr uint32_t AL_FRACTION_ONE = 1u << AL_FRACTION_BITS;
inline constexpr uint32_t AL_FRACTION_MASK = AL_FRACTION_ONE - 1;
inline constexpr uint32_t AL_BUFFER_OWNS_DATA = 1;

struct ALbuffer
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t format = 0;
    int32_t frequency = 0;
    int32_t requestedFormat = 0;
    int32_t requestedSize = 0;
    int32_t frameSize = 0;
    int32_t loopStart = 0;
    int32_t frameCount = 0;
    uint32_t flags = 0;
    uint32_t name = 0;
    std::string label;
};

struct ALsource
{
    // The queue in order; `queueIndex` is where the current buffer stands in it (-1: the current buffer came from
    // AL_BUFFER, or there is none). Processed buffers are the ones before it.
    std::vector<ALbuffer*> queue;
    int32_t queueIndex = -1;
    int32_t processed = 0;
    int32_t playMask = 1;
    uint32_t name = 0;
    int32_t state = AL_INITIAL;
    bool firstMix = false;
    bool nonPositional = false;
    float channelGains[AL_MAX_CHANNELS] = {};
    float lastDoppler = 0.0f;
    int64_t playTime = 0;
    int32_t lateStart = 0;
    float pitch = 1.0f;
    float currentGain = 1.0f;
    float targetGain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;
    bool looping = false;
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t positionFrames = 0;
    uint32_t positionFraction = 0;
    float dopplerFactor = 1.0f;
    ALbuffer* current = nullptr;
    int32_t sourceType = AL_UNDETERMINED;
    float blockDoppler = 1.0f;

    int32_t Queued() const { return int32_t(queue.size()); }
    // The buffer after the current one in the queue, or null.
    ALbuffer* NextQueued() const
    {
        return queueIndex >= 0 && size_t(queueIndex) + 1 < queue.size() ? queue[size_t(queueIndex) + 1] : nullptr;
    }
};

struct ALCcontext
{
    explicit ALCcontext(ALCdevice* d) : lock("ALC"), device(d) {}

    uint32_t lastError = AL_NO_ERROR;
    int32_t distanceModel = AL_NONE;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerAt[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    int32_t playMask = 1;
    Mutex lock;
    std::vector<ALsource*> sources;  // creation order (deleted ones unlinked, handed-out ones at the tail)
    std::vector<ALsource*> freeList; // deleted sources, the last deleted on top
    std::vector<ALsource*> byName;   // index = name; null for free names
    uint32_t nextSourceName = 1;
    std::vector<ALbuffer*> buffers;
    std::unordered_map<uint32_t, ALbuffer*> bufferByName;
    uint32_t nextBufferName = 1;
    ALCdevice* device;

    ~ALCcontext();
    ALsource* Source(uint32_t name) const { return name < byName.size() ? byName[name] : nullptr; }
    ALbuffer* Buffer(uint32_t name) const
    {
        auto it = bufferByName.find(name);
        return it == bufferByName.end() ? nullptr : it->second;
    }
};

// A device: output devices call aluMixData and aluAdvanceSources from their own thread; capture devices fill a ring
// buffer. The base class does nothing in every operation but the channel order.
struct ALCdevice_struct
{
    virtual ~ALCdevice_struct() = default;
    virtual void SetChannelOrder();
    virtual bool OpenPlayback(const char* name);
    virtual void StopClient() {}
    virtual void StartClient() {}
    virtual void StartThread() {}
    virtual void StopThread() {}
    virtual bool OpenCapture(int32_t frequency, int32_t bufferSize);
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void* out, int32_t count);
    virtual int32_t AvailableSamples() { return 0; }
    // The host output's name ("sdl", "null"); empty for devices that play nothing.
    virtual const char* OutputName() const { return ""; }

    int32_t format = AL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;
    int32_t updates = 1;
    int32_t mixMask = 1;
    int32_t outputChannels = 2;
    int32_t channelTable[AL_MAX_CHANNELS] = {};
    float panning[512][AL_MAX_CHANNELS] = {};
};

// The current context (null when none); every operation of the layer acts on it.
ALCcontext* AL_CurrentContext();
// Records an error in the context and in the process-wide word that alGetError reads.
void AL_SetError(ALCcontext* context, ALenum error);

// ---- Mixer (ALu) ----
void InitPanning(ALCdevice* device);
// Applies the configuration override of `key` to the speakers' angles (radians) and sorts them by angle.
void SetSpeakerArrangement(const char* key, float* angles, int32_t* channels, int32_t count);
// Mixes one block of `frames` frames into `destination` in the device's format, under the context lock.
void aluMixData(ALCdevice* device, void* destination, int32_t frames);
// Moves every playing source forward by the block just mixed, under the context lock.
void aluAdvanceSources(ALCdevice* device, int32_t frames);
// The per-block result of CalcSourceParams: one gain per output slot, and the doppler ratio.
struct ALSourceParams
{
    float gains[AL_MAX_CHANNELS] = {};
    float doppler = 1.0f;
};
void CalcSourceParams(const ALsource& source, const ALCcontext& context, const ALCdevice& device, float gain,
                      ALSourceParams& out);
// Microseconds of the last mixed block (0 until the first); the front end sets it once at its first tick.
int64_t ALu_LastMixTime();
void ALu_SetLastMixTime(int64_t microseconds);
