// Device layer: sources (generation and reuse, play state, queues, properties).
#include "Audio/ReVovoDI/ALInternal.h"

#include <algorithm>
#include <cmath>

namespace
{

// Runs body(context, source) under the lock for an existing source; a name with no source does nothing, or is
// AL_INVALID_NAME when `missingIsError`.
template <class F> void RunOnSource(ALuint name, bool missingIsError, F body)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    // The body runs with the lock held to its end, so it sees a consistent source and context.
    // Bodies that call another al function take the lock a second time on the same thread.
    MutexGuard guard(ctx->lock);
    if (ALsource* s = ctx->Source(name))
        body(*ctx, *s);
    else if (missingIsError)
        AL_SetError(ctx, AL_INVALID_NAME);
}

// Used by the play, queue and property setters, for which a name without a source is silently
// ignored. Only the getters report it.
template <class F> void WithSource(ALuint name, F body)
{
    RunOnSource(name, false, body);
}

// The getters: a missing source is AL_INVALID_NAME, a null destination AL_INVALID_VALUE; otherwise
// body(context, source) fills the destination.
template <class T, class F> void GetFromSource(ALuint name, T* out, F body)
{
    RunOnSource(name, true,
                [&](ALCcontext& ctx, ALsource& s)
                {
                    if (!out)
                        AL_SetError(&ctx, AL_INVALID_VALUE);
                    else
                        body(ctx, s);
                });
}

bool InRange(float v, float lo, float hi)
{
    return v >= lo && v <= hi; // false for NaN
}

// Seconds of the play position while playing or paused, else 0.
double OffsetSeconds(const ALsource& s)
{
    // The frequency test protects the division below. For example, 22050 frames and half of
    // AL_FRACTION_ONE at 44100 Hz give 22050.5 / 44100, a little over 0.5 seconds.
    if ((s.state != AL_PLAYING && s.state != AL_PAUSED) || !s.current || s.current->frequency <= 0) return 0.0;
    return (double(s.positionFrames) + double(s.positionFraction) / AL_FRACTION_ONE) / s.current->frequency;
}

// Sets a float property; false when the property is not one of the float ones.
bool SetFloat(ALCcontext& ctx, ALsource& s, ALenum property, float v)
{
    // Stores v only when the check passed, so a refused value leaves the field as it was.
    auto set = [&](float& field, bool ok)
    {
        if (ok)
            field = v;
        else
            AL_SetError(&ctx, AL_INVALID_VALUE);
    };
    switch (property)
    {
    case AL_PITCH:
        // Written as a negated comparison so that NaN is refused along with negative values. Zero
        // is accepted but raised to 0.001, so the stored pitch is always positive.
        if (!(v >= 0.0f))
            AL_SetError(&ctx, AL_INVALID_VALUE);
        else
            s.pitch = std::max(v, 0.001f);
        return true;
    // Setting writes targetGain, while alGetSourcef reads currentGain, so a value read straight
    // after setting it may still be the old one.
    case AL_GAIN:
        set(s.targetGain, v >= 0.0f);
        return true;
    case AL_MIN_GAIN:
        set(s.minGain, InRange(v, 0.0f, 1.0f));
        return true;
    case AL_MAX_GAIN:
        set(s.maxGain, InRange(v, 0.0f, 1.0f));
        return true;
    case AL_CONE_OUTER_GAIN:
        set(s.coneOuterGain, InRange(v, 0.0f, 1.0f));
        return true;
    case AL_CONE_INNER_ANGLE:
        set(s.coneInnerAngle, InRange(v, 0.0f, 360.0f));
        return true;
    case AL_CONE_OUTER_ANGLE:
        set(s.coneOuterAngle, InRange(v, 0.0f, 360.0f));
        return true;
    case AL_REFERENCE_DISTANCE:
        set(s.referenceDistance, v >= 0.0f);
        return true;
    case AL_ROLLOFF_FACTOR:
        set(s.rolloffFactor, v >= 0.0f);
        return true;
    case AL_MAX_DISTANCE:
        set(s.maxDistance, v >= 0.0f);
        return true;
    case AL_DOPPLER_FACTOR:
        set(s.dopplerFactor, InRange(v, 0.0f, 1.0f));
        return true;
    case AL_SEC_OFFSET:
        // Converts seconds to whole frames with the attached buffer's rate: 0.5 at 44100 Hz
        // becomes frame 22050. Without a buffer there is no rate to convert with, and the call
        // changes nothing and sets no error.
        if (!(v >= 0.0f))
            AL_SetError(&ctx, AL_INVALID_VALUE);
        else if (s.current)
        {
            s.positionFrames = uint32_t(double(v) * s.current->frequency);
            s.positionFraction = 0;
        }
        return true;
    case AL_SAMPLE_OFFSET:
        if (!(v >= 0.0f))
            AL_SetError(&ctx, AL_INVALID_VALUE);
        else
        {
            // Frames need no rate, so this works even without a buffer. The fraction of v is
            // dropped, and positionFraction is cleared so that the position falls exactly on a
            // frame.
            s.positionFrames = uint32_t(v);
            s.positionFraction = 0;
        }
        return true;
    case AL_BYTE_OFFSET:
        // A byte offset is checked but does not move the position; the float getter reports 0 for
        // it.
        if (!(v >= 0.0f)) AL_SetError(&ctx, AL_INVALID_VALUE);
        return true;
    default:
        return false;
    }
}

} // namespace

void alGenSources(ALsizei n, ALuint* names)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    for (ALsizei i = 0; i < n; ++i)
    {
        ALsource* s;
        // Deleted sources are reused before new ones are made. A reused source keeps its name, so
        // its slot in byName already exists and the name can come back to a caller that once
        // deleted it.
        if (!ctx->freeList.empty())
        {
            s = ctx->freeList.back();
            ctx->freeList.pop_back();
        }
        else
        {
            s = new ALsource;
            s->name = ctx->nextSourceName++;
            // byName is indexed directly by name. A source named 5 needs at least 6 slots; the
            // added ones stay null, which marks names without a live source.
            if (ctx->byName.size() <= s->name) ctx->byName.resize(size_t(s->name) + 1, nullptr);
        }
        ctx->byName[s->name] = s;
        ctx->sources.push_back(s);
        names[i] = s->name;
    }
}

// Sources are parked on freeList rather than destroyed; the context's destructor frees them.
// Unknown names are skipped.
void alDeleteSources(ALsizei n, const ALuint* names)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    for (ALsizei i = 0; i < n; ++i)
    {
        ALsource* s = ctx->Source(names[i]);
        if (!s) continue;
        ctx->sources.erase(std::find(ctx->sources.begin(), ctx->sources.end(), s));
        // Clearing the slot makes the name invalid for later calls, and keeps a name repeated in
        // the same list from being parked twice.
        ctx->byName[s->name] = nullptr;
        ctx->freeList.push_back(s);
    }
}

void alSourcePlay(ALuint name)
{
    WithSource(name,
               [](ALCcontext& ctx, ALsource& s)
               {
                   // Play leaves the position alone, so a start from elsewhere is set through the
                   // offset properties or by attaching a buffer.
                   s.state = AL_PLAYING;
                   // Copies the context's mask as it is now. A mask given earlier with
                   // alSourceMask is overwritten, so a mask meant for one source has to be set
                   // after playing it.
                   s.playMask = ctx.playMask;
                   s.playTime = AL_TickTime();
                   s.firstMix = true;
                   s.lateStart = 0;
               });
}

void alSourcePause(ALuint name)
{
    WithSource(name, [](ALCcontext&, ALsource& s) { s.state = AL_PAUSED; });
}

void alSourceStop(ALuint name)
{
    WithSource(name,
               [](ALCcontext&, ALsource& s)
               {
                   // Stopping counts the whole queue as processed, which lets
                   // alSourceUnqueueBuffers take back every entry, including those that were never
                   // played.
                   s.processed = s.Queued();
                   s.state = AL_STOPPED;
               });
}

void alSourceQueueBuffers(ALuint name, ALsizei n, const ALuint* buffers)
{
    WithSource(name,
               [&](ALCcontext& ctx, ALsource& s)
               {
                   // Zero and unknown names are passed over without an error, so fewer than n
                   // entries may be added. The queue holds pointers to the context's buffers,
                   // which is why alDeleteBuffers removes them from each source.
                   for (ALsizei i = 0; i < n; ++i)
                       if (ALbuffer* b = buffers[i] ? ctx.Buffer(buffers[i]) : nullptr) s.queue.push_back(b);
                   // The front of the queue becomes current only when nothing is attached, so
                   // adding to a source in use does not disturb what it is on.
                   if (!s.current && !s.queue.empty())
                   {
                       s.current = s.queue.front();
                       s.queueIndex = 0;
                   }
               });
}

// Removes the n oldest entries and writes their names to buffers, which needs room for n. It is
// all or nothing: asking for more than have been processed sets AL_INVALID_VALUE and changes
// nothing.
void alSourceUnqueueBuffers(ALuint name, ALsizei n, ALuint* buffers)
{
    WithSource(name,
               [&](ALCcontext& ctx, ALsource& s)
               {
                   if (n <= 0) return;
                   if (s.processed < n || s.Queued() < n)
                   {
                       AL_SetError(&ctx, AL_INVALID_VALUE);
                       return;
                   }
                   for (ALsizei i = 0; i < n; ++i)
                   {
                       buffers[i] = s.queue[size_t(i)]->name;
                       // If the current entry is among those removed, the source lets go of it.
                       // The index of -1 then matches no later i and is skipped by the adjustment
                       // below.
                       if (s.queueIndex == i)
                       {
                           s.current = nullptr;
                           s.queueIndex = -1;
                       }
                   }
                   s.queue.erase(s.queue.begin(), s.queue.begin() + n);
                   // Keeps the index on the same buffer after the front is cut. With A, B, C,
                   // queueIndex 2 and processed 2, removing two leaves C at index 0 and processed
                   // 0.
                   if (s.queueIndex >= n) s.queueIndex -= n;
                   s.processed -= n;
               });
}

void alSourcef(ALuint name, ALenum property, ALfloat value)
{
    WithSource(name,
               [&](ALCcontext& ctx, ALsource& s)
               {
                   if (!SetFloat(ctx, s, property, value)) AL_SetError(&ctx, AL_INVALID_ENUM);
               });
}

void alSource3f(ALuint name, ALenum property, ALfloat x, ALfloat y, ALfloat z)
{
    WithSource(name,
               [&](ALCcontext& ctx, ALsource& s)
               {
                   // Selects one of the three vectors; other properties end in AL_INVALID_ENUM
                   // with the source unchanged.
                   float* v = property == AL_POSITION    ? s.position
                              : property == AL_DIRECTION ? s.direction
                              : property == AL_VELOCITY  ? s.velocity
                                                         : nullptr;
                   if (!v)
                   {
                       AL_SetError(&ctx, AL_INVALID_ENUM);
                       return;
                   }
                   v[0] = x;
                   v[1] = y;
                   v[2] = z;
               });
}

void alSourcei(ALuint name, ALenum property, ALint value)
{
    WithSource(name,
               [&](ALCcontext& ctx, ALsource& s)
               {
                   switch (property)
                   {
                   case AL_SOURCE_RELATIVE:
                   case AL_LOOPING:
                       // These two flags accept exactly 0 or 1, unlike AL_NON_POSITIONAL below,
                       // where any non-zero value means true.
                       if (value != 0 && value != 1)
                           AL_SetError(&ctx, AL_INVALID_VALUE);
                       else
                           (property == AL_LOOPING ? s.looping : s.relative) = value == 1;
                       break;
                   case AL_BUFFER:
                       // The buffer can be exchanged only while the source is stopped or has not
                       // started. A paused source has to be stopped first.
                       if (s.state != AL_STOPPED && s.state != AL_INITIAL)
                       {
                           AL_SetError(&ctx, AL_INVALID_VALUE);
                           break;
                       }
                       if (ALbuffer* b = value ? ctx.Buffer(ALuint(value)) : nullptr)
                       {
                           s.current = b;
                           // An index of -1 means that current was attached directly and is not an
                           // entry of the queue. The position starts at the buffer's loopStart,
                           // which alBufferData sets to 0.
                           s.queueIndex = -1;
                           s.positionFrames = uint32_t(b->loopStart);
                           s.positionFraction = 0;
                       }
                       else
                       {
                           // Reached for 0 and also for a name that has no buffer: both detach and
                           // set no error.
                           s.current = nullptr;
                           s.queueIndex = -1;
                           s.processed = 0;
                           s.positionFrames = 0;
                           s.positionFraction = 0;
                       }
                       break;
                   case AL_DISTANCE_MODEL:
                       s.distanceModel = value;
                       break;
                   case AL_NON_POSITIONAL:
                       s.nonPositional = value != 0;
                       break;
                   default:
                       // Float properties can be set through the integer call too, with the same
                       // range checks; only a property unknown to both ends in AL_INVALID_ENUM.
                       if (!SetFloat(ctx, s, property, float(value))) AL_SetError(&ctx, AL_INVALID_ENUM);
                   }
               });
}

// Unlike the setter, an offset is reported only while playing or paused; in other states it reads
// as 0 even if positionFrames holds something else.
void alGetSourcef(ALuint name, ALenum property, ALfloat* out)
{
    GetFromSource(name, out,
                  [&](ALCcontext& ctx, ALsource& s)
                  {
                      switch (property)
                      {
                      case AL_PITCH:
                          *out = s.pitch;
                          break;
                      case AL_GAIN:
                          *out = s.currentGain;
                          break;
                      case AL_MIN_GAIN:
                          *out = s.minGain;
                          break;
                      case AL_MAX_GAIN:
                          *out = s.maxGain;
                          break;
                      case AL_CONE_OUTER_GAIN:
                          *out = s.coneOuterGain;
                          break;
                      case AL_CONE_INNER_ANGLE:
                          *out = s.coneInnerAngle;
                          break;
                      case AL_CONE_OUTER_ANGLE:
                          *out = s.coneOuterAngle;
                          break;
                      case AL_REFERENCE_DISTANCE:
                          *out = s.referenceDistance;
                          break;
                      case AL_ROLLOFF_FACTOR:
                          *out = s.rolloffFactor;
                          break;
                      case AL_MAX_DISTANCE:
                          *out = s.maxDistance;
                          break;
                      case AL_DOPPLER_FACTOR:
                          *out = s.dopplerFactor;
                          break;
                      case AL_SEC_OFFSET:
                          *out = float(OffsetSeconds(s));
                          break;
                      case AL_SAMPLE_OFFSET:
                          *out = s.state == AL_PLAYING || s.state == AL_PAUSED ? float(s.positionFrames) : 0.0f;
                          break;
                      case AL_BYTE_OFFSET:
                          *out = 0.0f;
                          break;
                      default:
                          AL_SetError(&ctx, AL_INVALID_ENUM);
                      }
                  });
}

void alGetSourcei(ALuint name, ALenum property, ALint* out)
{
    GetFromSource(name, out,
                  [&](ALCcontext& ctx, ALsource& s)
                  {
                      switch (property)
                      {
                      case AL_SOURCE_RELATIVE:
                          *out = s.relative ? 1 : 0;
                          return;
                      case AL_LOOPING:
                          *out = s.looping ? 1 : 0;
                          return;
                      // Answers whether a buffer is attached, as 1 or 0, and not the buffer's
                      // name.
                      case AL_BUFFER:
                          *out = s.current ? 1 : 0;
                          return;
                      case AL_SOURCE_STATE:
                          *out = s.state;
                          return;
                      case AL_BUFFERS_QUEUED:
                          *out = s.Queued();
                          return;
                      case AL_BUFFERS_PROCESSED:
                          *out = s.processed;
                          return;
                      case AL_SOURCE_TYPE:
                          *out = AL_UNDETERMINED;
                          return;
                      case AL_DISTANCE_MODEL:
                          *out = s.distanceModel;
                          return;
                      // Whole seconds only: a position of 2.9 seconds reads as 2. The float getter
                      // keeps the fraction.
                      case AL_SEC_OFFSET:
                          *out = ALint(OffsetSeconds(s));
                          return;
                      case AL_SAMPLE_OFFSET:
                          *out = s.state == AL_PLAYING || s.state == AL_PAUSED ? ALint(s.positionFrames) : 0;
                          return;
                      // These are refused here although alSourcei accepts them, because gains
                      // between 0 and 1 would mostly be cut to 0.
                      case AL_PITCH:
                      case AL_GAIN:
                      case AL_MIN_GAIN:
                      case AL_MAX_GAIN:
                      case AL_CONE_OUTER_GAIN:
                          AL_SetError(&ctx, AL_INVALID_ENUM); // float getter only
                          return;
                      default:
                      {
                          float f = 0.0f;
                          // The remaining properties go through the float getter, which looks the
                          // source up again under the already held lock. A cone angle of 359.9
                          // becomes 359. For an unknown property the getter sets AL_INVALID_ENUM,
                          // f stays 0 and *out is written as 0.
                          alGetSourcef(s.name, property, &f);
                          *out = ALint(std::trunc(f));
                      }
                      }
                  });
}

// Changes the mask of this source alone, at once and in any state; it lasts until the next
// alSourcePlay copies the context's mask over it.
void alSourceMask(ALuint name, ALint mask)
{
    WithSource(name, [mask](ALCcontext&, ALsource& s) { s.playMask = mask; });
}
