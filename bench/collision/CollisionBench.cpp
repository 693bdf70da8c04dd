// Collision benchmarks: the collision-event pass over a room of moving instances of mixed sizes, place_meeting through
// the instance R-tree, the tree's own update rates, and the point and circle queries (which test their candidates
// directly, without the tree).
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collision/Collision_Main.h"
#include "Collision/Collision_Queries.h"
#include "Collision/RTree.h"
#include "Instance/Instance_Main.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kSizes[] = {8, 16, 32, 64};
constexpr int32_t kKinds = int32_t(sizeof kSizes / sizeof kSizes[0]);
constexpr float kRoomSide = 3000.0f;
constexpr int32_t kWallLength = 480;

// A current room of instances of four box objects (8, 16, 32 and 64 pixels square), each kind with a collision event
// with the next, events that do nothing.
struct World
{
    CRoom* room = nullptr;
    int32_t objects[kKinds] = {};
    int32_t wall = -1;
    std::vector<CInstance*> instances;

    World()
    {
        Object_Init();
        Sprite_Reset();
        Collision_Init();
        for (int32_t k = 0; k < kKinds; ++k)
        {
            Sprite_PlaceRecord(k, new CSprite(), ("box" + std::to_string(kSizes[k])).c_str());
            CSprite* s = Sprite_Get(k);
            s->m_width = s->m_height = kSizes[k];
            s->m_bboxLeft = s->m_bboxTop = 0;
            s->m_bboxRight = s->m_bboxBottom = float(kSizes[k] - 1);
            s->m_frameCount = 1;
            s->ComputeCullRadius();
            objects[k] = Object_Add();
            Object_Get(objects[k])->sprite = k;
        }
        for (int32_t k = 0; k < kKinds; ++k)
        {
            CObject* from = Object_Get(objects[k]);
            from->AddOwnEvent(EVENT_COLLISION, objects[(k + 1) % kKinds], 0);
            from->flags |= OBJECT_FLAG_COLLISION;
        }
        // A wall: a long thin box over many of the grid's cells, with which the smallest kind has an event.
        Sprite_PlaceRecord(kKinds, new CSprite(), "wall");
        CSprite* w = Sprite_Get(kKinds);
        w->m_width = kWallLength;
        w->m_height = 16;
        w->m_bboxLeft = w->m_bboxTop = 0;
        w->m_bboxRight = float(kWallLength - 1);
        w->m_bboxBottom = 15;
        w->m_frameCount = 1;
        w->ComputeCullRadius();
        wall = Object_Add();
        Object_Get(wall)->sprite = kKinds;
        Object_Get(wall)->flags |= OBJECT_FLAG_COLLISION;
        Object_Get(objects[0])->AddOwnEvent(EVENT_COLLISION, wall, 0);
        room = new CRoom();
        Room_Current = room;
    }
    ~World()
    {
        Room_Current = nullptr;
        delete room;
        Collision_Init();
        Instance_IdMapClear();
        Sprite_Reset();
        Object_Shutdown();
        GC_ReleaseAllObjects();
    }
    // n instances scattered over a square of the room of that side, mixed kinds, each moving at 1..4 pixels a step in
    // its own direction.
    void Populate(int32_t n, bool moving, float side = kRoomSide)
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> at(0.0f, side);
        for (int32_t k = 0; k < n; ++k)
        {
            const float x = at(random), y = at(random);
            CInstance* i = room->CreateInstanceAtDepth(x, y, 0, objects[k % kKinds]);
            if (moving)
            {
                i->SetDirection(float(random() % 360));
                i->SetSpeed(1.0f + float(random() % 4));
            }
            instances.push_back(i);
        }
        Collision_ProcessEvents(); // the tree holds every instance from here on
    }
    // Every instance turns back, so the crowd stays in the room however long the benchmark runs.
    void TurnBack()
    {
        for (CInstance* i : instances)
            i->SetDirection(i->Direction() + 180.0f);
    }
};

// The side of the square that holds n instances as densely as 5,000 fill the room.
float SpreadSide(int32_t n)
{
    return kRoomSide * std::sqrt(float(n) / 5000.0f);
}

// The motion phase moves every instance (not timed), then the pass is timed: the tree refreshed for every moved
// instance, the overlapping pairs found and their events performed. range(1) instances of the first kind are parked
// far off, as a game parks instances it keeps out of play. The crowd fills the whole room (spread 0), so that four
// times the movers meet about sixteen times the pairs, or (spread 1) a square as dense as 5,000 in the room, so that
// the pairs grow as the movers do and the pass's cost a mover shows. range(3) walls stand still across the room,
// each over more of the grid's cells than a box is kept in, as a room's long pieces of scenery are.
void BM_CollisionEventPass(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    World world;
    for (int32_t k = 0; k < state.range(1); ++k)
        world.room->CreateInstanceAtDepth(-1e8f, -1e8f + float(k) * 100.0f, 0, world.objects[0]);
    std::mt19937 random(4321);
    std::uniform_real_distribution<float> at(0.0f, kRoomSide - float(kWallLength));
    for (int32_t k = 0; k < state.range(3); ++k)
        world.room->CreateInstanceAtDepth(at(random), at(random), 0, world.wall);
    world.Populate(n, true, state.range(2) ? SpreadSide(n) : kRoomSide);
    int64_t step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (++step % 32 == 0) world.TurnBack();
        Motion_Phase(world.room);
        state.ResumeTiming();
        Collision_ProcessEvents();
    }
    state.counters["steps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollisionEventPass)
    ->ArgNames({"movers", "parked", "spread", "walls"})
    ->Args({1000, 0, 0, 0})
    ->Args({5000, 0, 0, 0})
    ->Args({5000, 1, 0, 0})
    ->Args({20000, 0, 0, 0})
    ->Args({1000, 0, 1, 0})
    ->Args({20000, 0, 1, 0})
    ->Args({5000, 0, 0, 40})
    ->Unit(benchmark::kMicrosecond);

// place_meeting of one instance at positions over the whole room, against all instances or one object's; with
// range(2) the crowd has moved for 256 steps first, each step's pass refreshing the tree.
void BM_PlaceMeeting(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    World world;
    world.Populate(n, state.range(2) != 0);
    for (int32_t step = 1; state.range(2) && step <= 256; ++step)
    {
        if (step % 32 == 0) world.TurnBack();
        Motion_Phase(world.room);
        Collision_ProcessEvents();
    }
    const int32_t target = state.range(1) ? world.objects[2] : -3;
    CInstance* self = world.instances.front();
    std::mt19937 random(99);
    std::uniform_real_distribution<float> at(0.0f, kRoomSide);
    std::vector<float> points(4096);
    for (float& p : points)
        p = at(random);
    int64_t hits = 0;
    size_t k = 0;
    for (auto _ : state)
    {
        hits += CInstance::PlaceMeeting(self, target, points[k], points[k + 1]);
        k = (k + 2) & (points.size() - 1);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(state.range(1) ? "one object" : "all") + (state.range(2) ? ", moved" : ""));
}
BENCHMARK(BM_PlaceMeeting)->Args({5000, 0, 0})->Args({5000, 1, 0})->Args({5000, 0, 1})->Args({5000, 1, 1});

// Stand-in data pointers for the tree alone, never dereferenced.
CInstance* Tag(int32_t k)
{
    return reinterpret_cast<CInstance*>(uintptr_t(16) * uintptr_t(k + 1));
}

// Where each stand-in datum's leaf is kept for a tree that tracks its leaves.
std::vector<RTreeLeafRef> g_TagLeaves;
RTreeLeafRef* TagLeaf(CInstance* data)
{
    return &g_TagLeaves[reinterpret_cast<uintptr_t>(data) / 16 - 1];
}

// The tree alone: n entries of mixed sizes, then one refresh of a moved entry per iteration: as the collision tree
// does it (range(1) = 1: the tree tracks its leaves and RTree::Move refreshes the entry), or as a remove at the old
// rectangle and an insert at the new in a tree that searches for its removals (0). 300 entries keep the whole tree
// in the first-level cache, so that figure is the refresh's own work, without waiting on memory.
void BM_TreeMove(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const bool tracked = state.range(1) != 0;
    RTree tree(COLLISION_TREE_BLOCK);
    g_TagLeaves.assign(size_t(n), RTreeLeafRef{});
    if (tracked) tree.TrackLeaves(TagLeaf);
    std::vector<RTreeRect> rects(static_cast<size_t>(n));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, kRoomSide);
    for (int32_t k = 0; k < n; ++k)
    {
        const float x = at(random), y = at(random), side = float(kSizes[k % kKinds]);
        rects[size_t(k)] = {x, y, x + side, y + side};
        const float min[2] = {x, y}, max[2] = {x + side, y + side};
        tree.Insert(min, max, Tag(k));
    }
    int32_t k = 0;
    for (auto _ : state)
    {
        RTreeRect& r = rects[size_t(k)];
        const float dx = float(int32_t(random() % 9) - 4), dy = float(int32_t(random() % 9) - 4);
        const RTreeRect to{r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy};
        if (tracked)
            tree.Move(r, to, Tag(k));
        else
        {
            tree.Remove(r, Tag(k));
            const float min[2] = {to.minX, to.minY}, max[2] = {to.maxX, to.maxY};
            tree.Insert(min, max, Tag(k));
        }
        r = to;
        if (++k == n) k = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TreeMove)
    ->ArgNames({"entries", "tracked"})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({5000, 0})
    ->Args({5000, 1});

// Filling an empty tree with n entries, and emptying it again.
void BM_TreeInsertRemove(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    std::vector<RTreeRect> rects(static_cast<size_t>(n));
    std::mt19937 random(8);
    std::uniform_real_distribution<float> at(0.0f, kRoomSide);
    for (int32_t k = 0; k < n; ++k)
    {
        const float x = at(random), y = at(random), side = float(kSizes[k % kKinds]);
        rects[size_t(k)] = {x, y, x + side, y + side};
    }
    for (auto _ : state)
    {
        RTree tree(COLLISION_TREE_BLOCK);
        for (int32_t k = 0; k < n; ++k)
        {
            const float min[2] = {rects[size_t(k)].minX, rects[size_t(k)].minY};
            const float max[2] = {rects[size_t(k)].maxX, rects[size_t(k)].maxY};
            tree.Insert(min, max, Tag(k));
        }
        for (int32_t k = 0; k < n; ++k)
            tree.Remove(rects[size_t(k)], Tag(k));
    }
    // Each entry is inserted once and removed once.
    state.SetItemsProcessed(state.iterations() * int64_t(n) * 2);
}
BENCHMARK(BM_TreeInsertRemove)->Arg(5000)->Unit(benchmark::kMillisecond);

// collision_point and collision_circle: against all 5,000 instances and against one instance by id.
void BM_CollisionPointCircle(benchmark::State& state)
{
    World world;
    world.Populate(5000, false);
    const bool circle = state.range(0) != 0;
    const bool direct = state.range(1) != 0;
    const int32_t target = direct ? world.instances[2500]->m_id : -3;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(0.0f, kRoomSide);
    std::vector<float> points(4096);
    for (float& p : points)
        p = at(random);
    int64_t hits = 0;
    size_t k = 0;
    for (auto _ : state)
    {
        const float x = points[k], y = points[k + 1];
        CInstance* found =
            circle ? Collision_FindEllipse(nullptr, x - 20, y - 20, x + 20, y + 20, target, false, false, nullptr)
                   : Collision_FindPoint(nullptr, x, y, target, false, false, nullptr);
        hits += found != nullptr;
        k = (k + 2) & (points.size() - 1);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(circle ? "circle r20" : "point") + (direct ? ", one instance" : ", all instances"));
}
BENCHMARK(BM_CollisionPointCircle)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

} // namespace
