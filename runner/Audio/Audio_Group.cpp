// Audio groups: the group table from "AGRP", loading "audiogroup%d.dat" on a
// thread, unloading once silent.
#include "Audio/Audio_Group.h"

#include "Audio/Audio_Events.h"
#include "Audio/Audio_Main.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace
{

// Owns the audio groups and moves each through NotLoaded, Loading, Loaded and Unloading. Load
// reads and checks the group's file, then starts a thread that prepares the sounds. Update must be
// called repeatedly: it alone turns Loading into Loaded, and Unloading into NotLoaded once no
// voice remains. Group 0 counts as loaded from the start and can be neither loaded nor unloaded.
std::vector<std::unique_ptr<AudioGroup>> g_groups;

void Announce(int32_t index, const char* what)
{
    g_MainConsole->Output("Audio group %d -> %s\n", index, what);
}

int LoadThread(Thread* thread)
{
    auto* g = static_cast<AudioGroup*>(thread->Data());
    // Does not touch the state; Update notices that the thread has ended and finishes the load.
    Audio_LoadGroupSounds(g->index);
    return 0;
}

} // namespace

AudioGroup::~AudioGroup()
{
    // The thread works on this group, so it must end before the file data is freed.
    if (thread && thread->IsRunning()) thread->Join();
    MemoryManager_Free(fileData);
}

void AudioGroup::Create(int32_t count)
{
    Clear();
    for (int32_t i = 0; i < count; ++i)
    {
        g_groups.push_back(std::make_unique<AudioGroup>());
        g_groups.back()->index = i;
    }
}

void AudioGroup::Clear()
{
    g_groups.clear();
}

int32_t AudioGroup::Count()
{
    return int32_t(g_groups.size());
}

AudioGroup* AudioGroup::Get(int32_t index)
{
    return index >= 0 && index < Count() ? g_groups[size_t(index)].get() : nullptr;
}

const char* AudioGroup::GetName(int32_t index)
{
    AudioGroup* g = Get(index);
    return g ? g->name.c_str() : "<undefined>";
}

void AudioGroup::SetName(AudioGroup* group, const char* text)
{
    if (group) group->name = text ? text : "";
}

void AudioGroup::CollectSounds(const std::vector<std::unique_ptr<cAudio_Sound>>& assets)
{
    for (auto& g : g_groups)
    {
        g->soundCount = 0;
        g->soundsCollected = 0;
        g->sounds.clear();
    }
    for (auto& s : assets)
        if (s)
            if (AudioGroup* g = Get(s->group)) ++g->soundCount;
    for (auto& s : assets)
        if (s)
            if (AudioGroup* g = Get(s->group))
            {
                // These are borrowed pointers into assets, so this must run again whenever that
                // list is rebuilt.
                g->sounds.push_back(s.get());
                ++g->soundsCollected;
            }
}

bool AudioGroup::IsLoaded(int32_t index)
{
    if (index == 0) return true;
    AudioGroup* g = Get(index);
    return g && g->state == Loaded;
}

int32_t AudioGroup::LoadProgress(int32_t index)
{
    if (index == 0) return 100;
    AudioGroup* g = Get(index);
    if (!g) return 0;
    if (g->state == Loaded) return 100;
    return g->state == Loading ? g->progress.load() : 0;
}

bool AudioGroup::Load(int32_t index)
{
    AudioGroup* g = Get(index);
    // A group without sounds is refused, as is one that is loading, loaded or unloading.
    if (index == 0 || !g || g->soundCount == 0 || g->state != NotLoaded) return false;
    char name[128];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", index);
    int32_t size = 0;
    char* data = LoadSave_ReadBundleFile(name, &size);
    if (!data)
    {
        g_MainConsole->Output("Failed to load %s\n", name);
        return false;
    }
    uint32_t chunkLength = 0;
    // The header is 16 bytes: the tag at 8, the chunk length at 12, the data from 16. A 1000-byte
    // file may therefore state at most 984. The size test comes first, so neither the copy nor the
    // subtraction goes wrong on a short file.
    if (size >= 16) std::memcpy(&chunkLength, data + 12, 4);
    if (size < 16 || chunkLength == 0 || std::memcmp(data + 8, "AUDO", 4) != 0 ||
        uint64_t(chunkLength) > uint64_t(size) - 16)
    {
        g_MainConsole->Output("Format error loading %s\n", name);
        MemoryManager_Free(data);
        return false;
    }
    MemoryManager_Free(g->fileData);
    // From here the group owns the block; the failure paths above free it themselves.
    g->fileData = data;
    g->fileSize = size;
    if (g->state != Loading)
    {
        g->state = Loading;
        Announce(index, "Loading...");
    }
    g->soundsPrepared = 0;
    g->progress = 0;
    // Runs before the thread starts, so the sounds have been set up from the file when loading
    // begins.
    Audio_WAVs(reinterpret_cast<const uint8_t*>(data), size_t(size), 16, chunkLength, index);
    if (!g->thread) g->thread = std::make_unique<Thread>();
    g->threadStarted = g->thread->Start(&LoadThread, g, "Audio group load thread", 1);
    // Without a thread the sounds load right here. The state stays Loading, and the next Update
    // completes it the same way.
    if (!g->threadStarted) Audio_LoadGroupSounds(index);
    return true;
}

bool AudioGroup::Unload(int32_t index)
{
    AudioGroup* g = Get(index);
    if (index == 0 || !g || g->state != Loaded) return false;
    g->state = Unloading;
    Announce(index, "Unloading...");
    Audio_GroupStopAll(index);
    return true;
}

void AudioGroup::StepProgress(AudioGroup* g)
{
    ++g->soundsPrepared;
    // With 4 sounds, the third step gives 3 * 100 / 4 = 75.
    const int32_t p = g->soundCount > 0 ? g->soundsPrepared * 100 / g->soundCount : 100;
    g->progress = p;
}

void AudioGroup::Update()
{
    for (size_t i = 1; i < g_groups.size(); ++i)
    {
        AudioGroup* g = g_groups[i].get();
        if (g->state == Unloading && Audio_GroupHasNoVoices(g->index))
        {
            for (cAudio_Sound* s : g->sounds)
            {
                // The sounds let go of their buffers and data pointers before the file block is
                // freed.
                s->DeleteBuffer();
                s->data = nullptr;
                s->dataSize = 0;
            }
            MemoryManager_Free(g->fileData);
            g->fileData = nullptr;
            g->state = NotLoaded;
            Announce(g->index, "Unloaded");
        }
        else if (g->state == Loading && g->thread && !g->thread->IsRunning())
        {
            g->state = Loaded;
            Announce(g->index, "Loaded");
            // A thread that never started must not be joined.
            if (g->threadStarted) g->thread->Join();
            Audio_PostGroupLoaded(g->index);
        }
    }
}
