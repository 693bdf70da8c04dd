// Buffer sounds and play queues: sounds read in place from the bytes of a byte
// buffer (the buffer is pinned while a sound refers to it), and queues whose one
// voice plays such sounds one after the other, handing each finished buffer
// back to the game as an "Audio Playback" event.
#include "Audio/Audio_Main.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Support/Async.h"
#include "Platform/Console.h"
#include "Support/DS_Map.h"
#include "Value/Value_Error.h"

#include <algorithm>

namespace
{

// Audio counts as off when the engine has none or when it is switched off. Audio_QueueSound asks
// first, so with audio off it makes no buffer sound and takes no hold on the byte buffer.
bool Off()
{
    return g_Audio.noAudio || !g_Audio.enabled;
}

// Sample type 4 gives 16-bit samples, any other type 8-bit ones. Only channel kind 1 is stereo:
// kinds 0 and 2 both give mono, as OpenAL positions mono sources in space but not stereo ones.
ALenum FormatOf(int32_t sampleType, int32_t channelKind)
{
    const bool wide = sampleType == 4;
    if (channelKind == 1) return wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    return wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

// Drops the hold a buffer sound had on its byte buffer.
void Unpin(int32_t handle)
{
    // The handle may no longer name a buffer by the time its sound goes, and then there is no
    // count left to lower.
    IBuffer* b = Buffer_Get(handle);
    if (!b) return;
    if (b->m_pinCount > 0) --b->m_pinCount;
    if (--b->m_refCount < 0)
    {
        g_MainConsole->Output("Decrementing buffer ref count to less than zero\n");
        b->m_refCount = 0;
    }
}

// Tells the game that the queue has finished with a byte buffer. The buffer id is whatever
// HandBackOne returned, so it can be -1, and queue_shutdown is 1 when the queue was being emptied
// instead of playing on.
void PostPlayback(int32_t queueId, int32_t bufferId, bool shutdown)
{
    const DsMapTriple entries[] = {{"queue_id", double(queueId), nullptr},
                                   {"buffer_id", double(bufferId), nullptr},
                                   {"queue_shutdown", shutdown ? 1.0 : 0.0, nullptr}};
    Async_PostEvent(DsMap_Create(3, entries), ASYNC_EVENT_AUDIO_PLAYBACK);
}

// Takes the oldest processed buffer off a source and frees its buffer sound;
// the byte buffer's handle, or -1 when no buffer sound had that device buffer.
int32_t HandBackOne(ALuint src)
{
    // The name starts at 0 so that an unqueue that yields nothing matches no record below and ends
    // in -1.
    ALuint b = 0;
    alSourceUnqueueBuffers(src, 1, &b);
    for (size_t slot = 0; slot < g_Audio.bufferSounds.size(); ++slot)
    {
        cAudio_Sound* s = g_Audio.bufferSounds[slot].get();
        if (s && b != 0 && s->alBuffer == int32_t(b))
        {
            // The handle is copied out first because freeing the sound destroys the record that
            // holds it.
            const int32_t handle = s->bufferIndex;
            Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(slot));
            return handle;
        }
    }
    return -1;
}

// Every buffer still on a queue voice's source handed back with shutdown set.
void HandBackAll(cAudio_Sound* queue, int32_t queueId)
{
    CNoise* v = queue->queueVoice;
    const ALuint src = Audio_VoiceSource(v);
    if (!src) return;
    // A stop marks every queued buffer processed.
    alSourceStop(src);
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        const int32_t handle = HandBackOne(src);
        // Audio_QueueSound reserves the voice under its first buffer sound's id. While the voice
        // still carries that id, the buffers are taken off and freed but no event is posted.
        if (Audio_IsQueueId(v->soundId)) PostPlayback(queueId, handle, true);
    }
}

} // namespace

bool Audio_IsQueueVoice(const CNoise* voice)
{
    for (auto& q : g_Audio.queues)
        if (q && q->queueVoice == voice) return true;
    return false;
}

CNoise* Audio_QueueVoice(int32_t queueId)
{
    // Null covers three cases: the id is outside the queue range, the queue does not exist, or it
    // has no voice because nothing has been queued on it.
    cAudio_Sound* q = Audio_IsQueueId(queueId) ? Audio_FindSound(queueId) : nullptr;
    return q ? q->queueVoice : nullptr;
}

int32_t Audio_CreateBufferSound(int32_t handle, int32_t sampleType, int32_t rate, int32_t offset, int32_t length,
                                int32_t channelKind)
{
    if (sampleType != 1 && sampleType != 4)
    {
        Error_Report("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    IBuffer* buffer = Buffer_Get(handle);
    if (!buffer)
    {
        g_MainConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", handle);
        return -1;
    }
    // The device reads the block in place, so a block that can be reallocated as it grows cannot
    // back a sound.
    if (buffer->m_kind == BufferKind::Grow)
    {
        g_MainConsole->Output("audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n");
        return -1;
    }
    const int32_t used = buffer->UsedSize();
    if (used == 0)
    {
        g_MainConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", handle);
        return -1;
    }
    // A rate out of range is moved to the nearest limit, not refused: 4000 becomes 8000 and 96000
    // becomes 48000.
    rate = std::clamp(rate, 8000, 48000);
    if (channelKind < 0 || channelKind > 2)
    {
        Error_Report("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    offset = std::max(offset, 0);
    // The sum is made in 64 bits so that a large offset and length cannot wrap round and pass.
    // With 1000 bytes used, offset 600 and length 500 need 1100 and are refused.
    if (int64_t(used) < int64_t(offset) + length)
    {
        g_MainConsole->Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d "
                              "length %d",
                              offset, length);
        return -1;
    }
    // Length 0 asks for the rest of the buffer: with 1000 bytes used and offset 600 it becomes
    // 400.
    if (length == 0) length = used - offset;

    // The lowest empty slot is taken, so the id of a freed sound can be given out again. When no
    // slot is empty the table grows by 16 at once.
    size_t slot = 0;
    while (slot < g_Audio.bufferSounds.size() && g_Audio.bufferSounds[slot])
        ++slot;
    if (slot == g_Audio.bufferSounds.size()) g_Audio.bufferSounds.resize(slot + 16);
    // The kind of a sound is told from the range its id lies in, so buffer sound ids must stay
    // below the first queue id.
    if (AUDIO_BUFFER_SOUND_BASE + int64_t(slot) >= AUDIO_QUEUE_BASE)
    {
        g_MainConsole->Output("audio_create_buffer_sound: too many buffer sounds\n");
        return -1;
    }
    // The slot is filled before the device buffer exists, so each failure below has to reset it,
    // or it would stay taken by a sound that cannot play.
    auto& record = g_Audio.bufferSounds[slot];
    record = std::make_unique<cAudio_Sound>();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != 0)
    {
        record.reset();
        return -1;
    }
    record->alBuffer = int32_t(name);
    // The device buffer reads the byte buffer's block in place.
    alBufferData(name, FormatOf(sampleType, channelKind), buffer->Data() + offset, length, rate);
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != 0)
    {
        record.reset();
        g_MainConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return -1;
    }
    const int32_t channels = channelKind == 1 ? 2 : 1;
    const int32_t bytesPerSample = sampleType == 4 ? 2 : 1;
    record->channels = channels;
    record->sampleRate = rate;
    // For example, 88200 bytes of 16-bit stereo at 44100 last 88200 / (44100 * 2 * 2) = 0.5
    // seconds and hold 88200 / 4 = 22050 frames.
    record->length = float(length) / float(rate * bytesPerSample * channels);
    record->frameCount = length / (bytesPerSample * channels);
    record->bufferIndex = handle;
    // The hold is taken only after both device checks have passed, so the failure paths above have
    // nothing to give back. Unpin lowers the same two counts when the sound is freed.
    ++buffer->m_refCount;
    ++buffer->m_pinCount;
    return AUDIO_BUFFER_SOUND_BASE + int32_t(slot);
}

int32_t Audio_FreeBufferSound(int32_t id)
{
    // Returns 1 when the sound is gone and 0 when the id names none. The loop below stops voices
    // that carry this sound's own id; a voice carrying a queue's id does not match and plays on.
    const int64_t slot = int64_t(id) - AUDIO_BUFFER_SOUND_BASE;
    if (slot < 0 || id >= AUDIO_QUEUE_BASE || slot >= int64_t(g_Audio.bufferSounds.size()) ||
        !g_Audio.bufferSounds[size_t(slot)])
        return 0;
    for (auto& v : g_Audio.voices)
        if (v->active && v->soundId == id) Audio_StopVoice(v.get(), true);
    auto& record = g_Audio.bufferSounds[size_t(slot)];
    // The slot is read again after the stops: a record already gone by now counts as freed, and
    // its hold is not dropped a second time.
    if (!record) return 1;
    // Deleting the device buffer takes it off every source queue it is on (a
    // play queue's source among them) before its data goes.
    const int32_t handle = record->bufferIndex;
    record.reset();
    Unpin(handle);
    return 1;
}

int32_t Audio_CreatePlayQueue(int32_t sampleType, int32_t rate, int32_t channelKind)
{
    if (channelKind < 0 || channelKind > 2)
    {
        Error_Report("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    // The lower limit is below the 8000 of Audio_CreateBufferSound, which clamps the stored rate
    // again for each sound: a queue made at 2000 gets sounds at 8000.
    rate = std::clamp(rate, 1000, 48000);
    if (sampleType != 1 && sampleType != 4)
    {
        Error_Report("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    size_t slot = 0;
    while (slot < g_Audio.queues.size() && g_Audio.queues[slot])
        ++slot;
    if (AUDIO_QUEUE_BASE + int64_t(slot) >= AUDIO_STREAM_BASE)
    {
        g_MainConsole->Output("audio_create_play_queue: too many queues\n");
        return -1;
    }
    if (slot == g_Audio.queues.size()) g_Audio.queues.emplace_back();
    auto q = std::make_unique<cAudio_Sound>();
    // A queue has no device buffer of its own, only those of the sounds put on it. Its voice is
    // also left unset until the first of them arrives.
    q->alBuffer = -1;
    q->channels = 1;
    q->length = 0.0f;
    q->isQueue = true;
    q->sampleRate = rate;
    q->queueBufferType = sampleType;
    q->queueChannelKind = channelKind;
    g_Audio.queues[slot] = std::move(q);
    const int32_t id = AUDIO_QUEUE_BASE + int32_t(slot);
    g_MainConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t handle, int32_t offset, int32_t length)
{
    if (Off()) return -1;
    cAudio_Sound* q = Audio_IsQueueId(queueId) ? Audio_FindSound(queueId) : nullptr;
    if (!q)
    {
        g_MainConsole->Output("audio_queue_buffer_sound: Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Each sound is made with the queue's own format and rate, since OpenAL wants the buffers
    // queued on one source to share a format.
    const int32_t soundId =
        Audio_CreateBufferSound(handle, q->queueBufferType, q->sampleRate, offset, length, q->queueChannelKind);
    cAudio_Sound* s = soundId >= 0 ? Audio_FindSound(soundId) : nullptr;
    if (!s)
    {
        g_MainConsole->Output("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    if (!q->queueVoice)
    {
        // The queue's voice is taken now and stays reserved for the queue: it is
        // not started until the queue is played.
        CNoise* v = Audio_ChooseVoice(queueId, 10.0f);
        if (!v)
        {
            g_MainConsole->Output("audio_queue_buffer_sound: Failed to find free voice\n");
            // The sound was made before a voice was sought, so it is freed here, or its byte
            // buffer would stay pinned.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        AudioPlayRequest r;
        r.InitPlain(soundId, 10.0f, false);
        v->fadeStartGain = v->fadeTargetGain = 0.0f;
        v->fadeStartTime = v->fadeEndTime = 0;
        v->stopCountdown = 0;
        v->voiceId = g_Audio.nextVoiceId++;
        v->soundId = soundId;
        v->priority = r.priority;
        v->loop = false;
        v->gain = r.gain;
        v->startOffset = r.startOffset;
        v->pitch = r.pitch;
        v->listenerMask = r.listenerMask;
        v->emitter = nullptr;
        q->queueVoice = v;
    }
    const ALuint src = Audio_VoiceSource(q->queueVoice);
    const ALuint b = ALuint(s->alBuffer);
    alSourceQueueBuffers(src, 1, &b);
    Audio_CheckError("audio_queue_buffer_sound (queueing buffer)");
    // On a looping source OpenAL marks no buffer processed, and none would ever be handed back.
    alSourcei(src, AL_LOOPING, 0);
    return q->queueVoice->voiceId;
}

void Audio_UnqueueProcessed(CNoise* voice, int32_t id, bool shutdown)
{
    if (!voice) return;
    const ALuint src = Audio_VoiceSource(voice);
    if (!src) return;
    ALint processed = 0;
    // The count is read once, and processed buffers are at the front of the source's queue, so
    // each pass takes the oldest. One that finishes during the loop waits for the next call.
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        const int32_t handle = HandBackOne(src);
        if (Audio_IsQueueId(voice->soundId)) PostPlayback(id, handle, shutdown);
    }
}

void Audio_TickQueues()
{
    for (size_t slot = 0; slot < g_Audio.queues.size(); ++slot)
    {
        cAudio_Sound* q = g_Audio.queues[slot].get();
        const int32_t id = AUDIO_QUEUE_BASE + int32_t(slot);
        if (!q || !q->queueVoice) continue;
        CNoise* v = q->queueVoice;
        // Passes over a voice that is only reserved, still carrying a buffer sound's id, and one
        // whose stop countdown is running.
        if (v->soundId == id && v->stopCountdown == 0) Audio_UnqueueProcessed(v, id, false);
    }
}

int32_t Audio_FreePlayQueue(int32_t id)
{
    const int64_t slot = int64_t(id) - AUDIO_QUEUE_BASE;
    if (slot < 0 || id >= AUDIO_STREAM_BASE || slot >= int64_t(g_Audio.queues.size()) || !g_Audio.queues[size_t(slot)])
        return 0;
    cAudio_Sound* q = g_Audio.queues[size_t(slot)].get();
    if (CNoise* v = q->queueVoice)
    {
        // The buffers go back while the queue still has its voice, which HandBackAll needs. The
        // link is then cleared before the stop, so Audio_IsQueueVoice no longer claims the voice
        // for this queue.
        HandBackAll(q, id);
        q->queueVoice = nullptr;
        Audio_StopVoice(v, true);
    }
    g_Audio.queues[size_t(slot)].reset();
    return 1;
}

void Audio_ReleaseQueueVoices()
{
    for (size_t slot = 0; slot < g_Audio.queues.size(); ++slot)
    {
        cAudio_Sound* q = g_Audio.queues[slot].get();
        if (!q || !q->queueVoice) continue;
        HandBackAll(q, AUDIO_QUEUE_BASE + int32_t(slot));
        // The queue itself lives on without a voice, and the next Audio_QueueSound chooses a new
        // one.
        q->queueVoice = nullptr;
    }
}

void Audio_ClearBufferSounds()
{
    // Drops all queues and buffer sounds without posting events or stopping voices. Each byte
    // buffer is still unpinned, after its sound's record has gone.
    for (auto& q : g_Audio.queues)
        if (q) q->queueVoice = nullptr;
    g_Audio.queues.clear();
    for (auto& s : g_Audio.bufferSounds)
        if (s)
        {
            const int32_t handle = s->bufferIndex;
            s.reset();
            Unpin(handle);
        }
    g_Audio.bufferSounds.clear();
}
