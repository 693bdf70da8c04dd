// Ogg Vorbis sounds: whole decoding into a buffer, streaming on a voice's
// source by four streaming threads (two 16384-byte halves per stream), and sync
// groups decoded in lockstep and mixed onto one source by their own thread.
#pragma once

#include "Audio/ReVovoDI/AL.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cAudio_Sound;
struct CNoise;
struct SOggChannel;
struct OggStreamThread;
struct OggSyncGroup;

inline constexpr int32_t OGG_HALF_BYTES = 16384;

// Decodes a sound's compressed bytes whole into a new buffer (16-bit, mono or
// stereo); 0 when it cannot. The caller marks the buffer as owning its data.
ALuint DecompressOgg(cAudio_Sound* sound);

class COggAudio
{
  public:
    COggAudio();
    ~COggAudio();

    // threads streaming threads for `channels` voice channels (every voice gets a
    // channel).
    void Init(int32_t threads, int32_t channels);
    // Stops and joins every thread, releases the channels and destroys every sync
    // group.
    void Reset();
    // Main-thread tick: thread errors printed, finished voices released,
    // destroyed streams deleted, failed sync groups destroyed; in main-thread
    // polling mode it also steps the threads.
    void Update(std::vector<std::unique_ptr<CNoise>>& voices);
    bool PollingMode() const { return m_polling; }
    // Main-thread polling from now on: streams and sync groups started afterwards are stepped by Update instead of
    // threads of their own (the fallback when a thread cannot be made; tests make the mixing deterministic with it).
    void SetPollingMode(bool on) { m_polling = on; }
    // Length (seconds), rate, channels and frame count of a sound.
    void GetSoundInfo(cAudio_Sound* sound);

    int32_t PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group);
    void PauseSound(int32_t slot);
    void ResumeSound(int32_t slot, CNoise* voice);
    void SetSoundPosition(int32_t slot, float seconds);
    void StopSound(int32_t slot);
    // The channel of a voice slot (group -1) or of a sync group; null when none.
    SOggChannel* FindChannel(int32_t slot, int32_t group);
    // Position of a voice's stream in frames: (finished buffers + processed) x
    // frames per half, plus the start offset in seconds; false without a channel.
    bool ChannelPosition(int32_t slot, int32_t& buffersDone, float& startOffset);
    // True when a started thread's channel plays the sound.
    bool SoundInUse(const cAudio_Sound* sound);

    int32_t CreateSyncGroup(bool loop);
    void DestroySyncGroup(int32_t index);
    void StartSyncGroup(int32_t index);
    void StopSyncGroup(int32_t index);
    void PauseSyncGroup(int32_t index);
    void ResumeSyncGroup(int32_t index);
    bool SyncGroupIsPlaying(int32_t index);
    double SyncGroupGetPosition(int32_t index);
    void SetDebugSyncGroup(int32_t index) { m_debugGroup = index; }
    int32_t DebugSyncGroup() const { return m_debugGroup; }
    // The sync-group view of the debug overlay (drawn inside its set-up): the slots in use and, for the group chosen
    // by audio_sync_group_debug, its buffers, position and channels.
    void DrawDebug();

  private:
    bool StartThread(int32_t index);
    OggSyncGroup* Group(int32_t index);
    // Hands a command to the stream thread of `slot` (started if need be): `command` changes the slot's channel while
    // that thread's lock is held. Nothing happens without threads, a thread or a channel.
    template <class Command> void Post(int32_t slot, Command command);

    std::vector<std::unique_ptr<OggStreamThread>> m_threads;
    std::vector<std::unique_ptr<OggSyncGroup>> m_groups;
    int32_t m_threadCount = 0;
    int32_t m_channelCount = 0;
    int32_t m_debugGroup = 0;
    bool m_polling = false;
};
extern COggAudio g_OggAudio;
