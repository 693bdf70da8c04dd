// Test helper for instances, motion, room lists and layers: a current room, objects that record their life-cycle
// events through the real dispatcher, stand-in sprites, and a clean instance and collision state for every test.
#pragma once

#include "Variable/Variable_Access.h"
#include "Buffer/IBuffer.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collision/Collision_Main.h"
#include "Instance/Instance_Events.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_RollbackHooks.h"
#include "support/EventRecorder.h"
#include "support/SpriteRecords.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Run/Run_Options.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "TimeLine/TimeLine.h"
#include "World/WorldFixture.h"

#include <array>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>
#include <string>
#include <vector>

// Collects what a console is given.
// Gives the sprite an embedded sequence whose first track is a sprite-frames track with keyframes of (position,
// length, frame); returns the sequence.
inline CSequence* EmbedFrameSequence(int32_t sprite, std::initializer_list<std::array<float, 3>> keys, float length)
{
    auto* q = new CSequence();
    q->length = length;
    q->playbackSpeedType = 1;
    CSequenceBaseTrack* track = Track_Create(TrackType::SpriteFrames);
    q->AddTrackAtHead(track);
    for (const std::array<float, 3>& k : keys)
    {
        KeyChannelMap channels;
        channels.Init(1);
        auto* key = static_cast<CSpriteFramesTrackKey*>(TrackKey_Create(KeyClass::SpriteFrames));
        key->channel = 0;
        key->imageIndex = int32_t(k[2]);
        channels.Insert(0, key);
        track->keyframeStore->AddKeyframe(k[0], k[1], false, false, channels);
    }
    Sequence_SetSpriteSequence(sprite, q);
    return q;
}

class CapturingConsole : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

class InstanceTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ResetInstanceState();
        Object_Init();
        Sprite_Reset();
        m_previousMain = g_MainConsole;
        m_previousDebug = g_DebugConsole;
        g_MainConsole = &m_main;
        g_DebugConsole = &m_debug;
        room = new CRoom();
        Room_Current = room;
    }
    void TearDown() override
    {
        Room_Current = nullptr;
        delete room;
        room = nullptr;
        Layer_DropScriptInstance();
        ResetInstanceState();
        Collision_Init();
        Sprite_Reset();
        Object_Shutdown();
        Object_Init();
        GC_ReleaseAllObjects();
        g_MainConsole = m_previousMain;
        g_DebugConsole = m_previousDebug;
        WorldTest::TearDown();
    }
    static void ResetInstanceState()
    {
        Instance_IdMapClear();
        g_PendingActivation.Clear();
        g_PendingObjectChange.Clear();
        g_PendingDepthChange.Clear();
        Instance_DestroyedCount = 0;
        Instance_DeferredDestroyCount = 0;
        Instance_MarkCachedListsStale();
        Instance_RecordedEvents().clear();
        PersistentInstanceList.clear();
        g_InstanceEventPass = 0;
        Sequence_FreeSpriteSequences();
        Instance_RecordedEventAction() = nullptr;
        g_ErrorFlag = false; // a report of the previous test would hold Clean Up events back
        g_ManagedObjectGuard = ManagedObjectGuard{};
        Rollback_CurrentFrame = 0;
        Rollback_SyncFrame = 0;
        g_RoomLayersEnabled = false;
        g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, false);
    }

    // ---- Objects ----
    // A new object with its sprite, depth and flags (visible and index-ready by default), optionally a child. It
    // records its Pre-Create, Create, Destroy, Clean Up and path-end events.
    static int32_t AddObject(int32_t sprite = -1, int32_t depth = 0, uint32_t flags = OBJECT_FLAG_VISIBLE,
                             int32_t parent = -1)
    {
        int32_t index = Object_Add();
        for (const auto& [type, subtype] :
             {std::pair{EVENT_PRE_CREATE, 0}, std::pair{EVENT_CREATE, 0}, std::pair{EVENT_DESTROY, 0},
              std::pair{EVENT_CLEAN_UP, 0}, std::pair{EVENT_OTHER, EVENT_OTHER_PATH_END}})
            RecordEvent(index, type, subtype);
        CObject* o = Object_Get(index);
        o->sprite = sprite;
        o->depth = depth;
        o->flags = flags;
        if (CObject* p = Object_Get(parent))
        {
            o->parent = p;
            o->parentIndex = parent;
            p->children.Insert(index, o);
        }
        return index;
    }

    // ---- Sprites ----
    // A sprite with a box (left, top, right, bottom), origin and frame count.
    static int32_t AddSprite(int32_t index, float l, float t, float r, float b, int32_t ox, int32_t oy,
                             int32_t frames = 1)
    {
        TestSprite_Put(index, int32_t(r - l + 1), int32_t(b - t + 1), l, t, r, b, ox, oy, frames);
        return index;
    }

    // ---- Events ----
    // Events recorded, as "type:subtype@id".
    static std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        for (const RecordedInstanceEvent& e : Instance_RecordedEvents())
            out.push_back(std::to_string(e.type) + ":" + std::to_string(e.subtype) + "@" + std::to_string(e.id));
        return out;
    }

    // ---- Instances ----
    CInstance* Make(int32_t object, float x = 0, float y = 0, int32_t depth = 0)
    {
        return room->CreateInstanceAtDepth(x, y, depth, object);
    }
    // The saved record of one instance read back into another (false when the write or the read refuses it).
    static bool ReadBackRecord(CInstance* from, CInstance* into)
    {
        IBuffer out;
        if (!from->Serialize(&out)) return false;
        std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Tell());
        IBuffer in(bytes.data(), int32_t(bytes.size()), BufferKind::Fixed, 1, false);
        return into->Deserialize(&in, false);
    }
    // Ids of a room list in order.
    static std::vector<int32_t> Ids(const RoomInstanceList& list)
    {
        std::vector<int32_t> ids;
        for (CInstance* i = list.first; i; i = i->m_pNext)
            ids.push_back(i->m_id);
        return ids;
    }
    // Ids in a room list walked backwards (checks the back links).
    static std::vector<int32_t> IdsBackwards(const RoomInstanceList& list)
    {
        std::vector<int32_t> ids;
        for (CInstance* i = list.last; i; i = i->m_pPrev)
            ids.insert(ids.begin(), i->m_id);
        return ids;
    }

    CRoom* room = nullptr;
    CapturingConsole m_main, m_debug;

  private:
    tagIConsole* m_previousMain = nullptr;
    tagIConsole* m_previousDebug = nullptr;
};
