// Audio groups: group 0 lives in the game data file; every other group's sounds
// live in "audiogroup%d.dat", loaded on a thread and unloaded once none of its
// sounds plays.
#pragma once

#include "Platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cAudio_Sound;

class AudioGroup
{
  public:
    enum State : int32_t
    {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
        Unloading = 3,
    };

    static void Create(int32_t count);
    static void Clear();
    static int32_t Count();
    static AudioGroup* Get(int32_t index);
    static const char* GetName(int32_t index);
    static void SetName(AudioGroup* group, const char* text);
    static void CollectSounds(const std::vector<std::unique_ptr<cAudio_Sound>>& assets);
    static bool IsLoaded(int32_t index);
    static int32_t LoadProgress(int32_t index);
    static bool Load(int32_t index);
    static bool Unload(int32_t index);
    static void StepProgress(AudioGroup* group);
    static void Update();

    ~AudioGroup();

    State state = NotLoaded;
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t soundsCollected = 0;
    int32_t soundsPrepared = 0;
    std::atomic<int32_t> progress{0}; // written by the loading thread
    bool threadStarted = false;
    char* fileData = nullptr;
    int32_t fileSize = 0;
    std::string name;
    std::unique_ptr<Thread> thread;
    std::vector<cAudio_Sound*> sounds;
};
