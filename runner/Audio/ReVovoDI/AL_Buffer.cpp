// Device layer: buffers (generation, data by reference, queries, labels) and buffers made from PCM and WAV images.
#include "Audio/ReVovoDI/ALInternal.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

// Lists the formats alBufferData accepts: mono or stereo, in 8-bit, 16-bit, float or double.
// AL_FormatChannels and AL_FormatBytes also know quad and surround formats, so having a size there
// does not make a format acceptable here.
bool DataFormat(ALenum format)
{
    switch (format)
    {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE_EXT:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return true;
    default:
        return false;
    }
}

// Assembles the value byte by byte, lowest byte first, so it works on any host byte order and at
// unaligned addresses. Each byte is widened before its shift, which keeps a top byte of 0x80 or
// more out of the sign bit of an int.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// The buffer must already be out of the context's lists and out of every live source, since
// nothing here unlinks it. The data is released only when alBufferOwnData has set the flag.
void FreeBuffer(ALbuffer* b)
{
    if (b->flags & AL_BUFFER_OWNS_DATA) MemoryManager_Free(b->data);
    delete b;
}

} // namespace

void alGenBuffers(ALsizei n, ALuint* names)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    for (ALsizei i = 0; i < n; ++i)
    {
        auto* b = new ALbuffer;
        b->name = ctx->nextBufferName++;
        ctx->buffers.push_back(b);
        ctx->bufferByName[b->name] = b;
        names[i] = b->name;
    }
}

void alDeleteBuffers(ALsizei n, const ALuint* names)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    // Names that match no buffer are skipped without an error, so a list with a repeated name
    // deletes that buffer once.
    for (ALsizei i = 0; i < n; ++i)
    {
        ALbuffer* b = ctx->Buffer(names[i]);
        if (!b) continue;
        // A source still pointing at the buffer forgets it, so that no source can ever read freed data.
        for (ALsource* s : ctx->sources)
        {
            if (s->current == b)
            {
                s->current = nullptr;
                if (s->state == AL_PLAYING) s->state = AL_STOPPED;
            }
            // Walking from the back means an erase shifts only entries already visited, and a
            // buffer queued several times is removed at each place.
            for (size_t q = s->queue.size(); q-- > 0;)
                if (s->queue[q] == b)
                {
                    s->queue.erase(s->queue.begin() + ptrdiff_t(q));
                    // Indices after the removed entry move down with it. With queue A, B, C,
                    // queueIndex 2 and processed 2, deleting A leaves B, C with both values at 1,
                    // so C stays the current entry. The casts keep the comparison signed, since
                    // queueIndex can be -1.
                    if (s->queueIndex > int32_t(q)) --s->queueIndex;
                    if (s->processed > int32_t(q)) --s->processed;
                }
            if (!s->current) s->queueIndex = -1;
        }
        // The list and the name map hold the same buffers, as alGenBuffers fills both, so the
        // search finds an entry. Both removals come before FreeBuffer because b->name is still
        // needed.
        ctx->buffers.erase(std::find(ctx->buffers.begin(), ctx->buffers.end(), b));
        ctx->bufferByName.erase(b->name);
        FreeBuffer(b);
    }
}

ALboolean alIsBuffer(ALuint name)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx || name == 0) return false;
    MutexGuard guard(ctx->lock);
    return ctx->Buffer(name) != nullptr;
}

void alBufferData(ALuint name, ALenum format, const void* data, ALsizei size, ALsizei frequency)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    ALbuffer* b = name ? ctx->Buffer(name) : nullptr;
    if (!b || size <= 0)
    {
        AL_SetError(ctx, AL_INVALID_VALUE);
        return;
    }
    // This check has to precede the modulo below: an unknown format has zero channels and zero
    // bytes, and the frame size would be a zero divisor.
    if (!DataFormat(format))
    {
        AL_SetError(ctx, AL_INVALID_ENUM);
        return;
    }
    const int32_t frameSize = AL_FormatChannels(format) * AL_FormatBytes(format);
    // Only whole frames are accepted. 16-bit stereo has 2 * 2 = 4 bytes per frame, so 8 bytes give
    // 2 frames and 10 bytes are refused.
    if (size % frameSize != 0)
    {
        AL_SetError(ctx, AL_INVALID_VALUE);
        return;
    }
    // Only the pointer is stored, so the caller's memory has to stay valid and unchanged for as
    // long as the buffer refers to it.
    b->data = static_cast<const uint8_t*>(data);
    b->size = size;
    b->format = format;
    b->frequency = frequency;
    b->requestedFormat = format;
    b->requestedSize = size;
    b->frameSize = frameSize;
    b->frameCount = size / frameSize;
    b->loopStart = 0;
}

// Each error path leaves *out untouched, so a caller has to check alGetError before relying on the
// value.
void alGetBufferi(ALuint name, ALenum property, ALint* out)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    if (!out)
    {
        AL_SetError(ctx, AL_INVALID_VALUE);
        return;
    }
    ALbuffer* b = ctx->Buffer(name);
    if (!b)
    {
        AL_SetError(ctx, AL_INVALID_NAME);
        return;
    }
    switch (property)
    {
    case AL_FREQUENCY:
        *out = b->frequency;
        break;
    case AL_BITS:
        *out = AL_FormatBytes(b->format) * 8;
        break;
    case AL_CHANNELS:
        *out = AL_FormatChannels(b->format);
        break;
    case AL_SIZE:
        *out = b->size;
        break;
    default:
        AL_SetError(ctx, AL_INVALID_ENUM);
    }
}

void alBufferName(ALuint name, const char* text)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx || name == 0) return;
    MutexGuard guard(ctx->lock);
    if (ALbuffer* b = ctx->Buffer(name)) b->label = text ? text : "";
}

// Hands the data over to the buffer: alDeleteBuffers or the context's destructor will pass b->data
// to MemoryManager_Free, and the caller must not free it too. A buffer from alCreateBufferFromWav
// points inside the image, not at its start.
void alBufferOwnData(ALuint name)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx || name == 0) return;
    MutexGuard guard(ctx->lock);
    if (ALbuffer* b = ctx->Buffer(name)) b->flags |= AL_BUFFER_OWNS_DATA;
}

// Returns the new buffer's name, or 0 on failure, deleting the half-made buffer when the format or
// the data is refused. Without a current context, name simply stays 0. The samples are still
// referenced, not copied.
ALuint alCreateBufferFromPCM(const void* data, ALsizei size, int channels, int bits, double frequency)
{
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    ALenum format = 0;
    if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
    if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
    if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
    if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
    // The rate comes from the sound's own header: one no buffer can play at is refused like an unknown format.
    if (format == 0 || !(frequency >= 1.0 && frequency <= double(INT32_MAX)))
    {
        alDeleteBuffers(1, &name);
        return 0;
    }
    // The range check above makes this conversion well defined; a fractional rate is cut, so
    // 44100.7 becomes 44100.
    alBufferData(name, format, data, size, ALsizei(frequency));
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

// Walks the RIFF chunks until the first "data" chunk and builds the buffer from it. The format
// chunk must come earlier; other chunks are skipped. The resulting buffer points into the image,
// which therefore has to outlive it.
ALuint alCreateBufferFromWav(const void* image, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(image);
    if (!p || size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return 0;
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    // Throughout the loop at <= size holds, which keeps this unsigned subtraction from wrapping.
    while (size - at >= 8)
    {
        const uint8_t* tag = p + at;
        const uint32_t length = ReadU32(p + at + 4);
        at += 8;
        if (length > size - at) return 0;
        const uint8_t* body = p + at;
        if (std::memcmp(tag, "fmt ", 4) == 0)
        {
            // Only format code 1, plain PCM, is taken, and its fields need the full 16 bytes that
            // are read below.
            if (length < 16 || ReadU16(body) != 1) return 0;
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            bits = ReadU16(body + 14);
            haveFormat = true;
        }
        else if (std::memcmp(tag, "data", 4) == 0)
        {
            if (!haveFormat || length > uint32_t(INT32_MAX)) return 0;
            return alCreateBufferFromPCM(body, ALsizei(length), channels, bits, double(rate));
        }
        // RIFF chunks are padded to an even length: a 5-byte body advances by 6. If the image ends
        // without that pad byte, at passes size, and the next line stops before the loop condition
        // could wrap around.
        at += length + (length & 1);
        if (at > size) return 0;
    }
    return 0;
}
