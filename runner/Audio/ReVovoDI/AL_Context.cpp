// Device layer: the error word, the context and its listener, distance model, play mask, and the alc device calls.
#include "Audio/ReVovoDI/ALInternal.h"

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Shared by the whole process, while each context also keeps its own copy in lastError. alGetError
// reads and clears only this one.
std::atomic<int32_t> g_lastError{AL_NO_ERROR};
// The context that the al calls work on. It is not owned here: replacing it destroys nothing, and
// alcDestroyContext has to be called for each context.
std::atomic<ALCcontext*> g_current{nullptr};
std::atomic<int64_t> g_tickTime{0};

} // namespace

// A source is either live in sources or parked in freeList, never both, because alGenSources and
// alDeleteSources move it between them. Deleting both lists therefore frees each source once.
// Buffer data follows the same ownership flag as in alDeleteBuffers.
ALCcontext::~ALCcontext()
{
    for (ALsource* s : sources)
        delete s;
    for (ALsource* s : freeList)
        delete s;
    for (ALbuffer* b : buffers)
    {
        if (b->flags & AL_BUFFER_OWNS_DATA) MemoryManager_Free(b->data);
        delete b;
    }
}

// An unknown format gives 0, so callers that divide by a frame size must rule that out first.
int32_t AL_FormatChannels(ALenum format)
{
    switch (format)
    {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE_EXT:
        return 1;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 2;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD16_LOKI:
        return 4;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
        return 6;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
        return 7;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
        return 8;
    default:
        return 0;
    }
}

// Size of one sample of one channel, not of a frame: AL_FORMAT_STEREO16 gives 2 here and 4 once
// multiplied by its 2 channels. Unknown formats give 0.
int32_t AL_FormatBytes(ALenum format)
{
    switch (format)
    {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_QUAD8_LOKI:
        return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_QUAD16_LOKI:
        return 2;
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_51CHN32:
    case AL_FORMAT_61CHN32:
    case AL_FORMAT_71CHN32:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
        return 4;
    case AL_FORMAT_MONO_DOUBLE_EXT:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 8;
    default:
        return 0;
    }
}

ALCcontext* AL_CurrentContext()
{
    // Acquire pairs with the release store in alcMakeContextCurrent, so a thread that sees the
    // pointer also sees the context fully constructed.
    return g_current.load(std::memory_order_acquire);
}

// A newer error replaces an unread older one. A null context is allowed and records only the
// process-wide error.
void AL_SetError(ALCcontext* context, ALenum error)
{
    if (context) context->lastError = uint32_t(error);
    g_lastError.store(error);
}

ALenum alGetError()
{
    // Reading and resetting happen in one atomic step, so an error set by another thread in
    // between cannot be lost. A second call in a row returns AL_NO_ERROR unless something failed
    // meanwhile.
    return g_lastError.exchange(AL_NO_ERROR);
}

// Affects sources played from now on: alSourcePlay copies the mask into the source, and those
// already started keep theirs.
void alSetPlayMask(ALint mask)
{
    if (ALCcontext* ctx = AL_CurrentContext()) ctx->playMask = mask;
}

// Sets the clock value that alSourcePlay stamps on a source. It stands still between calls, so
// sources started between two updates share the same play time.
void AL_SetTickTime(int64_t microseconds)
{
    g_tickTime.store(microseconds);
}

int64_t AL_TickTime()
{
    return g_tickTime.load();
}

// The setting's name is ignored and the caller's own fallback pointer comes back, so the fallback
// must live as long as the result is used.
const char* AL_ConfigText(const char*, const char* fallback)
{
    return fallback;
}

bool AL_ConfigFlag(const char*, bool fallback)
{
    return fallback;
}

void alListenerf(ALenum property, ALfloat value)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    if (property != AL_GAIN)
        AL_SetError(ctx, AL_INVALID_ENUM);
    else if (!(value >= 0.0f))
        AL_SetError(ctx, AL_INVALID_VALUE);
    else
        ctx->listenerGain = value;
}

void alListener3f(ALenum property, ALfloat x, ALfloat y, ALfloat z)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    // Picks the array to fill; any other property leaves it null and becomes AL_INVALID_ENUM
    // before anything is written.
    float* target = property == AL_POSITION   ? ctx->listenerPosition
                    : property == AL_VELOCITY ? ctx->listenerVelocity
                                              : nullptr;
    if (!target)
    {
        AL_SetError(ctx, AL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// How much of v is read depends on the property: 3 floats for position and velocity, 1 for gain, 6
// for orientation.
void alListenerfv(ALenum property, const ALfloat* v)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    switch (property)
    {
    case AL_POSITION:
    case AL_VELOCITY:
        // This call takes ctx->lock again while it is already held here, so the lock must allow
        // re-entry by the same thread.
        alListener3f(property, v[0], v[1], v[2]);
        break;
    case AL_GAIN:
        alListenerf(AL_GAIN, v[0]);
        break;
    case AL_ORIENTATION:
        // The first three values are the "at" vector and the next three the "up" vector, stored as
        // given without normalising.
        for (int i = 0; i < 3; ++i)
        {
            ctx->listenerAt[i] = v[i];
            ctx->listenerUp[i] = v[3 + i];
        }
        break;
    default:
        AL_SetError(ctx, AL_INVALID_ENUM);
    }
}

void alDistanceModel(ALenum model)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_SCALED))
        ctx->distanceModel = model;
    else
        AL_SetError(ctx, AL_INVALID_VALUE);
}

ALCcontext* alcCreateContext(ALCdevice* device)
{
    return new ALCcontext(device);
}

void alcDestroyContext(ALCcontext* context)
{
    // The current pointer is cleared before the delete, so that later calls find no context
    // instead of a freed one. Destroying a context that is not current leaves the current one in
    // place.
    if (g_current.load() == context) g_current.store(nullptr);
    delete context;
}

// Passing null detaches the current context, after which the al calls that look it up return
// without doing anything.
bool alcMakeContextCurrent(ALCcontext* context)
{
    g_current.store(context, std::memory_order_release);
    return true;
}

ALCcontext* alcGetCurrentContext()
{
    return AL_CurrentContext();
}

bool alcCloseDevice(ALCdevice* device)
{
    if (!device) return false;
    // The thread and the client are stopped before the delete, because both may still be using the
    // device object.
    device->StopThread();
    device->StopClient();
    delete device;
    return true;
}

void alcGetIntegerv(ALCdevice* device, ALenum property, ALsizei size, ALint* out)
{
    // An unsupported property is reported on the console and sets no AL error; *out keeps its old
    // value.
    if (property != ALC_CAPTURE_SAMPLES)
    {
        g_MainConsole->Output("ReVovoDi alcGetIntegerv currently does not support parameter %d\n", property);
        return;
    }
    if (device && out && size > 0) *out = device->AvailableSamples();
}

bool ALCdevice_struct::OpenPlayback(const char*)
{
    return true;
}

// Capture is refused whatever the arguments, and CaptureSamples below accordingly leaves the
// destination unwritten.
bool ALCdevice_struct::OpenCapture(int32_t, int32_t)
{
    return false;
}

void ALCdevice_struct::CaptureSamples(void*, int32_t) {}
