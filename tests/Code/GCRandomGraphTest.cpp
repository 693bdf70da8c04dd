// Randomised object graphs mutated between incremental collection steps, checked against an independent walk from
// the roots: nothing reachable is ever freed, and after a full collection exactly the reachable objects survive.
#include "ObjectTestFixture.h"

#include <map>
#include <random>
#include <unordered_map>

namespace
{

// Keeps a model of an object graph beside the real one and compares the two after every collector
// step. Graph makes each change to both: it writes a reference into a real object and records the
// same edge in its Node. RunRounds mixes random changes with collector steps and checks after each
// step that nothing the model can reach has gone. Both tests then run a full collection and
// require an exact match, one freeing on the main thread and one through the collector thread.
// MakeWorld must run before a Graph is built, because its first two nodes are the global object
// and the current container.
enum class NodeKind
{
    Struct,
    Array,
    Method,
    Container,
    Weak,
};

// Structs and arrays have four fields and the global object eight, which together match the twelve
// entries in FieldName.
constexpr int kFields = 4;
constexpr int kRoots = 8;

// The model's record of one real object. Nodes are never removed, so an index stays valid as the
// node's identity even after its object has been freed.
struct Node
{
    QoObjectBase* object = nullptr;
    NodeKind kind = NodeKind::Struct;
    // Since a container's key is the child itself, adding the same child twice leaves one edge.
    std::map<int, int> edges; // field (or, for containers, the member node) -> child node
    int weakTarget = -1;
    bool freed = false; // confirmed gone: never touched again
};

// Entries 0 to 3 name struct fields and 4 to 11 the global object's. Its field 7 is looked up as
// 11 and gives "r7".
const char* FieldName(int field)
{
    static const char* const names[] = {"m0", "m1", "m2", "m3", "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
    return names[field];
}

// A mutator over a model of the graph. It only ever touches objects the model says are reachable.
class Graph
{
  public:
    explicit Graph(uint32_t seed) : m_random(seed)
    {
        Add(g_pGlobalObject, NodeKind::Struct);
        Add(g_GCCurrentContainer, NodeKind::Container);
        // Key -1 cannot clash with a random field, which starts at 0. Move and Unlink skip it, so
        // the container stays attached.
        m_nodes[0].edges[-1] = 1; // the global object's "ObjectContainer"
    }

    int Add(QoObjectBase* object, NodeKind kind)
    {
        // An address handed out again means the node that had it was freed.
        auto it = m_byAddress.find(object);
        // Without this the old node would share a live address and look alive. If node 12 died and
        // its address now belongs to node 40, node 12 is marked freed and the map leads to 40.
        if (it != m_byAddress.end()) m_nodes[size_t(it->second)].freed = true;
        Node node;
        node.object = object;
        node.kind = kind;
        m_nodes.push_back(node);
        int index = int(m_nodes.size()) - 1;
        m_byAddress[object] = index;
        return index;
    }

    std::vector<bool> Reachable() const
    {
        // Walks the model alone and asks the collector nothing, so an error in the collector
        // cannot hide itself here. Node 0 is the only root.
        std::vector<bool> seen(m_nodes.size(), false);
        std::vector<int> work{0};
        seen[0] = true;
        // A live target keeps the weak references that point at it alive.
        std::multimap<int, int> weakOf;
        // The link runs from target to weak reference only. A weak reference adds no edge to its
        // target, so it never keeps the target reachable.
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i].kind == NodeKind::Weak && m_nodes[i].weakTarget >= 0 && !m_nodes[i].freed)
                weakOf.emplace(m_nodes[i].weakTarget, int(i));
        while (!work.empty())
        {
            int n = work.back();
            work.pop_back();
            auto visit = [&](int child)
            {
                // Nodes are marked as they are pushed, so each enters the work list once and
                // cycles come to an end.
                if (!seen[size_t(child)])
                {
                    seen[size_t(child)] = true;
                    work.push_back(child);
                }
            };
            for (const auto& [field, child] : m_nodes[size_t(n)].edges)
                visit(child);
            auto range = weakOf.equal_range(n);
            for (auto it = range.first; it != range.second; ++it)
                visit(it->second);
        }
        return seen;
    }

    // One random mutation among reachable objects.
    void Mutate()
    {
        std::vector<bool> reachable = Reachable();
        // Unreachable objects may already have been freed, so they must not be picked. The list is
        // never empty, because node 0 is always reachable.
        std::vector<int> live;
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (reachable[i]) live.push_back(int(i));
        auto pick = [&]() { return live[size_t(m_random() % live.size())]; };
        // Of ten outcomes, three make an object, three add a reference, two move one and two
        // remove one.
        int op = int(m_random() % 10);
        if (op < 3)
        {
            int child = MakeObject(pick());
            // One new object in four is left unstored and is garbage at once, except a weak
            // reference, which its target keeps alive.
            if (m_random() % 4 != 0) Store(PickHolder(live), child);
        }
        else if (op < 6)
            Store(PickHolder(live), pick());
        else if (op < 8)
            Move(PickHolder(live), PickHolder(live));
        else
            Unlink(PickHolder(live));
    }

    // Every reachable node is still registered; unreachable nodes that are gone are remembered as freed.
    void CheckNothingReachableFreed()
    {
        std::vector<bool> reachable = Reachable();
        std::unordered_set<QoObjectBase*> live = ObjectTest::LiveSet();
        for (size_t i = 0; i < m_nodes.size(); ++i)
        {
            Node& node = m_nodes[i];
            if (node.freed) continue;
            // Only the address is looked up; the object may be gone and must not be read. An
            // unreachable object that is still live is no error here, since a collection may not
            // have got to it yet.
            bool isLive = live.count(node.object) != 0;
            if (reachable[i])
                ASSERT_TRUE(isLive) << "reachable node " << i << " was freed";
            else if (!isLive)
                node.freed = true;
        }
    }

    // After a full collection: exactly the reachable nodes survive, and weak references to the dead are cleared.
    void CheckExactlyReachableSurvive()
    {
        // Holds only straight after a full collection, as any garbage still waiting would fail the
        // equality below.
        std::vector<bool> reachable = Reachable();
        std::unordered_set<QoObjectBase*> live = ObjectTest::LiveSet();
        size_t survivors = 0;
        size_t weakToDead = 0;
        for (size_t i = 0; i < m_nodes.size(); ++i)
        {
            const Node& node = m_nodes[i];
            if (node.freed)
            {
                ASSERT_FALSE(reachable[i]) << "node " << i;
                continue;
            }
            bool isLive = live.count(node.object) != 0;
            ASSERT_EQ(isLive, bool(reachable[i])) << "node " << i << " kind " << int(node.kind);
            if (!isLive) continue;
            ++survivors;
            if (node.kind == NodeKind::Weak)
            {
                auto* weak = static_cast<CWeakRef*>(node.object);
                // A weak reference can outlive its target when something else holds it. Its
                // pointer must then be null, while a reachable target must still be named.
                bool targetAlive = node.weakTarget >= 0 && reachable[size_t(node.weakTarget)];
                weakToDead += targetAlive ? 0 : 1;
                EXPECT_EQ(weak->m_target, targetAlive ? m_nodes[size_t(node.weakTarget)].object : nullptr) << i;
            }
        }
        // The global object and its container always survive, so more than two means that part of
        // the random graph did too. The next check makes sure that the cleared weak case really
        // occurred.
        EXPECT_GT(survivors, 2u);
        EXPECT_GT(weakToDead, 0u) << "no surviving weak reference lost its target";
    }

    size_t Size() const { return m_nodes.size(); }

  private:
    int PickHolder(const std::vector<int>& live)
    {
        // Ends because the global object is always in the list and is not a weak reference.
        for (;;)
        {
            int n = live[size_t(m_random() % live.size())];
            if (m_nodes[size_t(n)].kind != NodeKind::Weak) return n;
        }
    }

    int MakeObject(int someLive)
    {
        // The 5 must match the number of kinds, as the random number is cast straight to one.
        NodeKind kind = static_cast<NodeKind>(m_random() % 5);
        switch (kind)
        {
        case NodeKind::Struct:
            return Add(Struct_New(), kind);
        case NodeKind::Array:
        {
            RefDynamicArrayOfRValue* array = Array_Create();
            // Write indexes the elements directly, so all four must exist from the start.
            array->Resize(kFields);
            return Add(array, kind);
        }
        case NodeKind::Method:
            return Add(new CScriptRef(), kind);
        case NodeKind::Container:
            return Add(new GCObjectContainer(), kind);
        case NodeKind::Weak:
        {
            auto* weak = new CWeakRef();
            int index = Add(weak, kind);
            QoObjectBase* target = m_nodes[size_t(someLive)].object;
            weak->SetTarget(target);
            target->AddWeakReference(weak);
            // Looked up again by index, because Add may have moved the vector's storage. The
            // model's target is the same object that was registered with the real weak reference.
            m_nodes[size_t(index)].weakTarget = someLive;
            return index;
        }
        }
        return -1;
    }

    void Write(Node& holder, int field, const RValue& value)
    {
        QoObjectBase* owner = holder.object;
        // The assignments below do not say which object they write into; the pushed owner tells
        // the write barrier. The cases leave by break, so the pop at the end matches each push.
        GC_PushCurrentOwner(owner);
        switch (holder.kind)
        {
        case NodeKind::Struct:
        {
            RValue* slot = owner->GetMemberForWrite(
                ObjectTest::Id(FieldName(holder.object == g_pGlobalObject ? field + 4 : field)));
            *slot = value;
            break;
        }
        case NodeKind::Array:
            static_cast<RefDynamicArrayOfRValue*>(owner)->m_Array[field] = value;
            break;
        case NodeKind::Method:
        {
            auto* method = static_cast<CScriptRef*>(owner);
            if (field == 0)
                method->m_boundSelf = value;
            else
            {
                method->m_staticStruct = value.Is(ValueKind::Undefined) ? nullptr : value.pObj;
                // m_staticStruct is a plain pointer whose assignment runs no code, so the barrier
                // has to be called by hand. Skipping it could hide the child from a marking in
                // progress.
                GC_WriteBarrier(method, method->m_staticStruct);
            }
            break;
        }
        default:
            break;
        }
        GC_PopCurrentOwners(1);
    }

    void Store(int holderIndex, int childIndex)
    {
        Node& holder = m_nodes[size_t(holderIndex)];
        if (holder.kind == NodeKind::Container)
        {
            static_cast<GCObjectContainer*>(holder.object)->Add(m_nodes[size_t(childIndex)].object);
            holder.edges[childIndex] = childIndex;
            return;
        }
        // A method has two fields, the bound self and the static struct.
        int fields = holder.kind == NodeKind::Method ? 2 : (holderIndex == 0 ? kRoots : kFields);
        int field = int(m_random() % uint32_t(fields));
        RValue value = ObjectTest::RefValue(m_nodes[size_t(childIndex)].object);
        Write(holder, field, value);
        // Replacing the edge drops the old child from the model, just as the write replaced it in
        // the real field.
        holder.edges[field] = childIndex;
    }

    // Moves one of the first holder's references into the second: the classic way to hide an object from a marking.
    void Move(int fromIndex, int toIndex)
    {
        Node& from = m_nodes[size_t(fromIndex)];
        if (from.edges.empty()) return;
        auto it = from.edges.begin();
        std::advance(it, m_random() % from.edges.size());
        if (it->first == -1) return;
        int child = it->second;
        // The store comes before the removal, so the child is held by at least one of the two
        // throughout. The child's index was copied first because the store may overwrite this very
        // edge when both holders are the same.
        Store(toIndex, child);
        Unlink(fromIndex, it->first);
    }

    void Unlink(int holderIndex, int field)
    {
        Node& holder = m_nodes[size_t(holderIndex)];
        auto it = holder.edges.find(field);
        if (it == holder.edges.end()) return;
        if (holder.kind == NodeKind::Container)
        {
            // The child is read through the iterator before the edge is erased, which would
            // invalidate it.
            static_cast<GCObjectContainer*>(holder.object)->Remove(m_nodes[size_t(it->second)].object);
            holder.edges.erase(it);
            return;
        }
        RValue undefined;
        Write(holder, it->first, undefined);
        holder.edges.erase(it);
    }

    void Unlink(int holderIndex)
    {
        Node& holder = m_nodes[size_t(holderIndex)];
        if (holder.edges.empty()) return;
        auto it = holder.edges.begin();
        std::advance(it, m_random() % holder.edges.size());
        if (it->first == -1) return; // the global object keeps its container
        if (holder.kind == NodeKind::Container)
        {
            static_cast<GCObjectContainer*>(holder.object)->Remove(m_nodes[size_t(it->second)].object);
            holder.edges.erase(it);
            return;
        }
        RValue undefined;
        Write(holder, it->first, undefined);
        holder.edges.erase(it);
    }

    // Seeded per test and used for the graph's choices alone; the choice of collector steps has
    // its own generator.
    std::mt19937 m_random;
    std::vector<Node> m_nodes;
    std::unordered_map<QoObjectBase*, int> m_byAddress;
};

// Runs rounds of mutations and collection steps (incremental, or forced of a random generation); returns the number
// of steps that left a marking in progress.
int RunRounds(Graph& graph, std::mt19937& random, int rounds)
{
    int unfinished = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // Between 0 and 39 changes fall between two steps. About one step in eight is forced, of
        // generation 0 to 3, even while a marking may be open.
        int mutations = int(random() % 40);
        for (int i = 0; i < mutations; ++i)
            graph.Mutate();
        if (random() % 8 == 0)
            GC_Collect(int32_t(random() % 4));
        else
            GC_Collect(-1);
        // g_GCMarking is 0 or 1, so the sum counts the steps that ended with a marking open.
        unfinished += g_GCMarking;
        graph.CheckNothingReachableFreed();
        // A failed ASSERT only leaves the check method, so the loop has to look for it and stop.
        if (::testing::Test::HasFatalFailure()) break;
    }
    return unfinished;
}

// Joins the object fixture with a seed parameter, which seeds both random generators of a test.
class GCRandomGraphTest : public ObjectTest, public ::testing::WithParamInterface<uint32_t>
{
};

} // namespace

TEST_P(GCRandomGraphTest, IncrementalStepsOnTheMainThread)
{
    // A clock that advances on every read makes every unforced marking stop after a few checks.
    Host::FakeClock clock;
    clock.SetStepPerRead(10);
    Host::SetClock(&clock);
    g_GCThreadedFreeing = false;
    // Against a budget of 15 and steps of 10, one read after the start has used 10 and the next
    // 20, which is over.
    g_GCTimeBudget = 15;
    MakeWorld();
    Graph graph(GetParam());
    std::mt19937 random(GetParam() * 7919u);
    for (int i = 0; i < 200; ++i)
        graph.Mutate();
    // Guards the test itself: with few unfinished markings, changes would rarely fall inside one
    // and the barrier would go untested.
    EXPECT_GT(RunRounds(graph, random, 400), 50);
    ASSERT_FALSE(HasFatalFailure());
    GC_CollectAll();
    graph.CheckExactlyReachableSurvive();
    EXPECT_GT(graph.Size(), 1000u);
}

TEST_P(GCRandomGraphTest, FreeingHandedToTheCollectorThread)
{
    g_GCTimeBudget = 5;
    MakeWorld();
    GC_StartThread();
    ASSERT_TRUE(GC_ThreadRunning());
    // The offset gives this test other graphs than the main-thread one has for the same seed.
    Graph graph(GetParam() + 1000u);
    std::mt19937 random(GetParam() * 104729u);
    for (int i = 0; i < 200; ++i)
        graph.Mutate();
    EXPECT_GT(RunRounds(graph, random, 200), 20);
    ASSERT_FALSE(HasFatalFailure());
    // The full collection comes while the thread is still running, so its last releases take the
    // threaded path too.
    GC_CollectAll();
    graph.CheckExactlyReachableSurvive();
    GC_Shutdown();
    EXPECT_FALSE(GC_ThreadRunning());
}

// Five seeds for two tests make ten runs, and a failing seed can be run again by itself.
INSTANTIATE_TEST_SUITE_P(Seeds, GCRandomGraphTest, ::testing::Values(1u, 2u, 3u, 17u, 2024u));
