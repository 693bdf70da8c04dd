// The collector duties of the sequence model: random sequence graphs mutated between collections (young-generation
// steps and full ones) keep exactly what a walk of the model from the two asset tables reaches; freeing a track takes
// its id out of the track registry and its curves out of the curve table.
#include "SequenceTestFixture.h"

#include <map>
#include <random>
#include <unordered_set>

namespace
{

// Builds random sequence graphs through the library's own calls and computes, by its own walk,
// which objects should survive. Tracks are remembered by id rather than by pointer, since a
// collection between two mutations may free them.
class Model
{
  public:
    explicit Model(uint32_t seed) : m_random(seed) {}

    // Uniform in 0 to n - 1. An empty range gives 0 instead of an invalid distribution, so a
    // caller indexing an empty table still asks for slot 0 and has to cope with finding nothing
    // there.
    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // A registered curve is reachable through the curve table. An unregistered one depends on
    // whoever stores the returned pointer. Either way it carries one channel with one point, so a
    // collection has to follow two more levels below the curve.
    CAnimCurve* NewCurve(bool registered)
    {
        CAnimCurve* curve = registered ? AnimCurve_Create() : new CAnimCurve();
        auto* channel = new CAnimCurveChannel();
        auto* point = new CCurvePoint();
        channel->SetPoints({point});
        curve->SetChannels({channel});
        return curve;
    }

    CSequenceBaseTrack* NewTrack(int depth)
    {
        // The bound in Pick(7) has to match the length of this list.
        static const int32_t types[] = {1, 3, 4, 7, 11, 14, 2};
        CSequenceBaseTrack* t = Track_Create(types[Pick(7)]);
        m_tracks.push_back(t->trackId);
        if (Pick(3) == 0) t->AddOwnedCurve(NewCurve(true));
        // A track may come without a store, and then it gets no keyframes.
        if (t->keyframeStore)
            for (int k = 0, n = Pick(3); k < n; ++k)
            {
                KeyChannelMap map;
                map.Init(1);
                CTrackKeyBase* key = TrackKey_Create(t->keyframeStore->keyClass);
                if (auto* ck = dynamic_cast<CCurveKeyBase*>(key))
                {
                    // Gives -1 to 4. The index may name no curve, or a slot that is filled,
                    // emptied or reused later, so what the key reaches can change without the key
                    // being touched.
                    ck->curveIndex = Pick(6) - 1;
                    if (Pick(4) == 0)
                    {
                        // The flag and the pointer are set together. The curve is unregistered, so
                        // the table does not keep it alive and the key's pointer has to.
                        ck->hasEmbeddedCurve = 1;
                        ck->embeddedCurve = NewCurve(false);
                    }
                }
                if (auto* sk = dynamic_cast<CSequenceTrackKey*>(key)) sk->sequenceIndex = Pick(5) - 1;
                map.Insert(0, key);
                // Only a refused keyframe has its key released here. After a successful add, the
                // key is reached through the keyframe's channels.
                if (!t->keyframeStore->AddKeyframe(float(k), 1.0f, false, false, map)) map.FreeElements();
            }
        // Roots have depth 0 and tracks at depth 2 get no children. With at most two children per
        // track, one root brings at most 1 + 2 + 4 = 7 tracks.
        if (depth < 2)
            for (int c = 0, n = Pick(3); c < n; ++c)
                t->AddChildAtTail(NewTrack(depth + 1));
        // The target comes from the ids handed out so far, including this track, its new children
        // and tracks freed since. Self-links, loops and links to missing tracks can therefore all
        // occur.
        if (m_tracks.size() > 1 && Pick(4) == 0) t->SetTag(new TagLink(m_tracks[size_t(Pick(int(m_tracks.size())))]));
        return t;
    }

    void NewSequence()
    {
        CSequence* s = Sequence_Create();
        for (int i = 0, n = 1 + Pick(3); i < n; ++i)
            s->AddTrackAtTail(NewTrack(0));
    }

    // Makes one of six equally likely changes. A picked slot may be empty; the two cases that edit
    // a root track check for that and then change nothing.
    void Mutate()
    {
        switch (Pick(6))
        {
        case 0:
            NewSequence();
            break;
        case 1:
            Sequence_Destroy(Sequence_Get(Pick(Sequence_TableCapacity())));
            break;
        case 2:
            AnimCurve_Destroy(AnimCurve_Get(Pick(int(CAnimCurveManager.curves.size()))));
            break;
        case 3:
            NewCurve(true);
            break;
        case 4:
            // Detach the first child of a root track.
            if (CSequence* s = Sequence_Get(Pick(Sequence_TableCapacity())))
                if (s->firstTrack && s->firstTrack->firstChild)
                    s->firstTrack->SetChildOfType(nullptr, s->firstTrack->firstChild->type);
            break;
        case 5:
            // Empty a root track's keyframe list.
            if (CSequence* s = Sequence_Get(Pick(Sequence_TableCapacity())))
                if (CKeyFrameStore* store = s->firstTrack ? s->firstTrack->ActiveStore() : nullptr)
                    store->SetKeyframes({});
            break;
        }
    }

    // What the model reaches from the sequence and curve tables, walked from the fields (not through Mark).
    std::unordered_set<QoObjectBase*> Reachable(const std::vector<QoObjectBase*>& extraRoots = {})
    {
        // Serves as both the result and the visited mark. An object is queued only on its first
        // insertion, which ends the walk on parent and child cycles and on link loops.
        std::unordered_set<QoObjectBase*> seen;
        std::vector<QoObjectBase*> todo;
        // The object being expanded and the source line of the edge, kept for failure messages. A
        // null here marks a table entry or extra root, recorded as kind -1.
        QoObjectBase* from = nullptr;
        int line = 0;
        auto add = [&](QoObjectBase* o)
        {
            if (o && seen.insert(o).second)
            {
                todo.push_back(o);
                m_via[o] = {from ? from->KindIndex() : -1, line};
            }
        };
// Wraps the lambda of the same name to note the line of each use. The preprocessor does not expand
// a macro again inside its own expansion, so the inner add is the lambda.
#define add(x) (line = __LINE__, add(x))
        for (int i = 0; i < Sequence_TableCapacity(); ++i)
            add(Sequence_Get(i));
        for (CAnimCurve* c : CAnimCurveManager.curves)
            add(c);
        for (QoObjectBase* o : extraRoots)
            add(o);
        while (!todo.empty())
        {
            QoObjectBase* o = todo.back();
            from = o;
            todo.pop_back();
            switch (o->KindIndex())
            {
            case SequenceKind::Sequence:
            {
                auto* s = static_cast<CSequence*>(o);
                add(s->messageEventKeyframes);
                add(s->momentKeyframes);
                for (CSequenceBaseTrack* t = s->firstTrack; t; t = t->next)
                    add(t);
                break;
            }
            case SequenceKind::Track:
            {
                auto* t = static_cast<CSequenceBaseTrack*>(o);
                for (CAnimCurve* c : t->ownedCurves)
                    add(c);
                // Edges also run upwards: a link to one child keeps its parent, and through the
                // parent's child list the earlier siblings too.
                add(t->parent);
                for (CSequenceBaseTrack* c = t->firstChild; c; c = c->next)
                    add(c);
                add(t->next);
                add(t->ActiveStore());
                add(t->GetLinkedTrack());
                break;
            }
            case SequenceKind::KeyframeStore:
                for (Keyframe* k : static_cast<CKeyFrameStore*>(o)->keyframes)
                    add(k);
                break;
            case SequenceKind::Keyframe:
            {
                auto* k = static_cast<Keyframe*>(o);
                // Goes over the raw slots of the hash map; a slot with a zero hash is not
                // followed.
                for (int32_t e = 0; e < k->channels.m_curSize; ++e)
                    if (k->channels.m_elements[e].hash) add(k->channels.m_elements[e].value);
                break;
            }
            case SequenceKind::Key:
                if (auto* ck = dynamic_cast<CCurveKeyBase*>(o))
                {
                    // The indexed curve is looked up at the time of the walk, whereas the embedded
                    // one is followed by pointer whatever its flag says.
                    add(AnimCurve_Get(ck->curveIndex));
                    add(ck->embeddedCurve);
                }
                if (auto* sk = dynamic_cast<CSequenceTrackKey*>(o)) add(Sequence_Get(sk->sequenceIndex));
                break;
            case SequenceKind::AnimCurve:
                for (CAnimCurveChannel* c : static_cast<CAnimCurve*>(o)->channels)
                    add(c);
                break;
            case SequenceKind::CurveChannel:
                for (CCurvePoint* p : static_cast<CAnimCurveChannel*>(o)->points)
                    add(p);
                break;
            default:
                break;
            }
        }
        return seen;
    }
#undef add
    // Maps an object to the kind of its first finder and the line of that edge. It is not cleared
    // between walks, so only entries for objects in the latest result are meaningful.
    std::map<QoObjectBase*, std::pair<int, int>> m_via;

    std::mt19937 m_random;
    // Ids are never removed, which lets the test look up tracks that have been freed.
    std::vector<int32_t> m_tracks;
};

// Filters by a range of kinds, so it relies on the sequence kinds being numbered without foreign
// kinds between Sequence and EvalNode.
std::unordered_set<QoObjectBase*> LiveSequenceObjects()
{
    std::unordered_set<QoObjectBase*> live;
    for (QoObjectBase* o : ObjectTest::LiveSet())
        if (o->KindIndex() >= SequenceKind::Sequence && o->KindIndex() <= SequenceKind::EvalNode) live.insert(o);
    return live;
}

} // namespace

TEST_F(SequenceTest, CollectionsKeepExactlyWhatTheTablesReach)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        Model model(seed);
        for (int i = 0; i < 4; ++i)
            model.NewSequence();
        for (int round = 0; round < 30; ++round)
        {
            model.Mutate();
            model.Mutate();
            // Young-generation steps never free what is reachable.
            GC_Collect(0);
            // Checked in one direction only, because garbage may outlast a young-generation step.
            const std::unordered_set<QoObjectBase*> reachable = model.Reachable();
            const std::unordered_set<QoObjectBase*> live = LiveSequenceObjects();
            for (QoObjectBase* o : reachable)
                ASSERT_TRUE(live.count(o)) << "seed " << seed << " round " << round << " kind " << o->KindIndex()
                                           << " via " << model.m_via[o].first << " line " << model.m_via[o].second;
            // Rounds 4, 9, 14, 19, 24 and 29 go on to a full collection, six per seed.
            if (round % 5 != 4) continue;
            // A full collection frees everything else.
            GC_CollectAll();
            const std::unordered_set<QoObjectBase*> after = LiveSequenceObjects();
            // Remembered objects are roots of the collector (an object a barrier remembered stays until its set is
            // promoted away), so the exact survivors are what the tables and those reach.
            std::vector<QoObjectBase*> remembered;
            for (QoObjectBase* o : after)
                if (o->m_flags & OBJECT_FLAG_REMEMBERED) remembered.push_back(o);
            // Equality catches both errors: an object missing from the left was freed too early,
            // and an extra one was kept without a reason.
            EXPECT_EQ(after, model.Reachable(remembered)) << "seed " << seed << " round " << round;
            for (int32_t id : model.m_tracks)
                if (CSequenceBaseTrack* t = TrackMap_Find(id))
                {
                    ASSERT_TRUE(after.count(t)) << "a freed track stayed in the registry";
                }
        }
        // Empties the model so that the next seed starts without leftovers. Remembered objects get
        // no allowance in the check that follows.
        Sequence_FreeAll();
        GC_CollectAll();
        EXPECT_TRUE(LiveSequenceObjects().empty());
    }
}

TEST_F(SequenceTest, FreeingATrackLeavesTheRegistries)
{
    CSequenceBaseTrack* a = Track_Create(TrackType::Graphic);
    CSequenceBaseTrack* b = Track_Create(TrackType::Graphic);
    EXPECT_EQ(b->trackId, a->trackId + 1);
    EXPECT_EQ(TrackMap_Find(a->trackId), a);
    CAnimCurve* owned = AnimCurve_Create();
    a->AddOwnedCurve(owned);
    // Copied before the collection, because both objects are gone when the lookups below need
    // these numbers.
    const int32_t id = a->trackId, index = owned->index;
    // Only b is held. It shows that the collection removes the unheld track's entry and not its
    // neighbour's.
    GC_AddToCurrentContainer(b);
    GC_CollectAll();
    EXPECT_EQ(TrackMap_Find(id), nullptr);
    EXPECT_EQ(AnimCurve_Get(index), nullptr);
    EXPECT_EQ(TrackMap_Find(b->trackId), b);
}

TEST_F(SequenceTest, LinkChainsEndAtTheLastTrackAndLoopsEndWhereTheyCloseUp)
{
    CSequenceBaseTrack* a = Track_Create(TrackType::Graphic);
    CSequenceBaseTrack* b = Track_Create(TrackType::Graphic);
    CSequenceBaseTrack* c = Track_Create(TrackType::Graphic);
    for (auto* t : {a, b, c})
        GC_AddToCurrentContainer(t);
    a->SetTag(new TagLink(b->trackId));
    b->SetTag(new TagLink(c->trackId));
    KeyChannelMap map;
    map.Init(1);
    // The map is empty, yet the keyframe counts, so a sees a count of 1 through b and c.
    c->keyframeStore->AddKeyframe(0, 1, false, false, map);
    EXPECT_EQ(a->GetLinkedKeyframeStore(), c->keyframeStore);
    EXPECT_EQ(a->GetKeyframeCount(), 1);
    // A link to an id not made yet resolves once a track has it.
    CSequenceBaseTrack* d = Track_Create(TrackType::Graphic);
    GC_AddToCurrentContainer(d);
    // Uses the id the next Track_Create will hand out, so no other track may be created before e.
    d->SetTag(new TagLink(NextTrackId));
    EXPECT_EQ(d->GetLinkedTrack(), nullptr);
    CSequenceBaseTrack* e = Track_Create(TrackType::Graphic);
    GC_AddToCurrentContainer(e);
    EXPECT_EQ(d->GetLinkedTrack(), e);
    // c -> a closes the chain: from a the walk ends at c, from b at a.
    c->SetTag(new TagLink(a->trackId));
    EXPECT_EQ(a->GetLinkedKeyframeStore(), c->keyframeStore);
    EXPECT_EQ(b->GetLinkedKeyframeStore(), a->keyframeStore);
    GC_CollectAll(); // marking a loop ends
    EXPECT_TRUE(IsLive(a));
}
