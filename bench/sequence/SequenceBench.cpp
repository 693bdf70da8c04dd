// Sequence benchmarks: the sequences phase over sequence elements totalling 1,000 tracks (graphic tracks with
// curve-driven position tracks), the keyframe range search of one update, and curve channel evaluation.
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Instance.h"
#include "Variable/Variable_Global.h"

#include <benchmark/benchmark.h>

namespace
{

// Each benchmark opens with a World, which empties the collector, makes a new room current and
// fills one layer with elements that all name the same sequence. Wave makes the curve whose index
// the position keys of MakeSequence store, so the curve comes before the sequence and the sequence
// before the elements. The update benchmark drives that whole room, while the other two take an
// empty World and time a key store or a curve of their own.
CAnimCurve* Wave()
{
    CAnimCurve* curve = AnimCurve_Create();
    std::vector<CAnimCurveChannel*> channels;
    for (int c = 0; c < 2; ++c)
    {
        auto* ch = new CAnimCurveChannel();
        ch->type = CurveType::CatmullRom;
        std::vector<CCurvePoint*> points;
        for (int p = 0; p < 5; ++p)
        {
            auto* pt = new CCurvePoint();
            // Five points at 0, 0.25, 0.5, 0.75 and 1 span the range that BM_CurveEvaluate walks.
            pt->posx = float(p) / 4.0f;
            // Gives an uneven but repeatable shape: channel 0 gets 0, 3, 6, 9, 12 and channel 1
            // gets 11, 14, 0, 3, 6.
            pt->value = float((p * 37 + c * 11) % 17);
            points.push_back(pt);
        }
        ch->SetPoints(points);
        channels.push_back(ch);
    }
    curve->SetChannels(channels);
    return curve;
}

// A looping sequence of `graphics` graphic tracks, each with a position track whose one key follows a curve.
CSequence* MakeSequence(int graphics, CAnimCurve* curve)
{
    CSequence* s = Sequence_Create();
    s->length = 120;
    s->loopmode = LoopMode::Loop;
    s->playbackSpeedType = 1;
    s->playbackSpeed = 1;
    for (int g = 0; g < graphics; ++g)
    {
        CSequenceBaseTrack* graphic = Track_Create(TrackType::Graphic);
        s->AddTrackAtTail(graphic);
        KeyChannelMap map;
        map.Init(1);
        auto* key = new CGraphicTrackKey();
        key->spriteIndex = 0;
        map.Insert(0, key);
        // The key starts at 0 and its 120 equals the sequence length, so it covers the whole loop.
        graphic->keyframeStore->AddKeyframe(0, 120, false, false, map);
        CSequenceBaseTrack* position = Track_Create(TrackType::Real);
        position->builtinName = ParamId::Position;
        position->interpolation = 1;
        graphic->AddChildAtTail(position);
        KeyChannelMap keys;
        keys.Init(1);
        for (int c = 0; c < 2; ++c)
        {
            auto* k = new CRealTrackKey();
            k->channel = c;
            // The key holds the curve's index, not a pointer, and both channels of every position
            // track share the one curve.
            k->curveIndex = curve->index;
            keys.Insert(c, k);
        }
        position->keyframeStore->AddKeyframe(0, 120, false, false, keys);
    }
    return s;
}

struct World
{
    CRoom* room = nullptr;
    World(int elements, int graphicsPerSequence)
    {
        // The collector and the global object are process-wide, so whatever an earlier benchmark
        // left is cleared before new ones are made.
        GC_Shutdown();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Variable_CreateGlobalObject(16);
        Layer_InitPools();
        g_RoomLayersEnabled = true;
        room = new CRoom();
        Room_Current = room;
        CAnimCurve* curve = Wave();
        CSequence* s = MakeSequence(graphicsPerSequence, curve);
        CLayer* layer = Layer_Create(room, 0, "Seq");
        for (int e = 0; e < elements; ++e)
        {
            CLayerSequenceElement* element = Layer_AllocSequenceElement();
            // Elements refer to the sequence by index, so ten elements with 50 graphics each
            // evaluate the same tracks ten times.
            element->sequenceIndex = s->index;
            element->x = float(e);
            Layer_AddElement(room, layer, element, true);
        }
    }
    ~World()
    {
        // Elements go while their room still exists and before the sequences they name are freed.
        Layer_ReleaseRoomElements(room);
        // Cleared before the delete so that the global never points at a freed room.
        Room_Current = nullptr;
        delete room;
        Sequence_FreeAll();
        GC_Shutdown();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
    }
};

// 10 elements x (50 graphic + 50 position tracks) = 1,000 tracks evaluated per update.
void BM_SequenceUpdate1000Tracks(benchmark::State& state)
{
    World world(10, 50);
    for (auto _ : state)
        CSequenceManager_Update(world.room);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SequenceUpdate1000Tracks)->Unit(benchmark::kMicrosecond);

void BM_KeyframeRangeSearch(benchmark::State& state)
{
    World world(0, 0);
    auto* store = new CKeyFrameStore(KeyClass::MessageEvent);
    // The store is handed to the collector, which is why nothing here deletes it.
    GC_AddToCurrentContainer(store);
    for (int i = 0; i < 100; ++i)
    {
        // The channel maps stay empty because the search is about key positions: 0, 3, 6 and so on
        // up to 297.
        KeyChannelMap map;
        map.Init(1);
        store->AddKeyframe(float(i * 3), 0, false, false, map);
    }
    float head = 0;
    int32_t first[2], last[2];
    for (auto _ : state)
    {
        // Moves the head 1.3 a pass and wraps it at 300: from 299 the next head is 0.3, and next <
        // head then reports the wrap. Keys lie 3 apart, so a pass crosses at most one.
        const float next = head + 1.3f >= 300.0f ? head + 1.3f - 300.0f : head + 1.3f;
        benchmark::DoNotOptimize(
            store->FindKeyframesInRange(1, 1.0f, 300.0f, head, next, 1.0f, first, last, true, next < head));
        head = next;
    }
}
BENCHMARK(BM_KeyframeRangeSearch);

void BM_CurveEvaluate(benchmark::State& state)
{
    World world(0, 0);
    CAnimCurve* curve = Wave();
    CAnimCurveChannel* channel = curve->channels[0];
    float p = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(channel->Evaluate(p));
        p += 0.0137f;
        // Keeps p within 0 to 1; for example 0.9864 steps to 1.0001 and goes on from 0.0001.
        if (p > 1.0f) p -= 1.0f;
    }
}
BENCHMARK(BM_CurveEvaluate);

} // namespace
