// Objects: OBJT read back, inherited event maps, collision widening, the internal object, event lists, instance lists.
#include "gamedata/GameDataFixture.h"

#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"

using gamedata::EventDesc;
using gamedata::GameDataWriter;
using gamedata::ObjectDesc;

namespace
{

// Event type numbers as the test files write them. A handler is found by type and subtype
// together; for the collision type the subtype is the index of the object collided with, as in
// {kCollision, x, 20}.
constexpr uint32_t kCreate = 0, kCollision = 4, kStep = 3, kKeyPress = 9, kMouse = 6, kOther = 7;

// Each test describes a game file, has it built in memory, reads its OBJT chunk into the global
// object table and then questions that table by index. Indexes follow the order of the AddObject
// calls, starting at 0.
class ObjectsTest : public ::testing::Test
{
  protected:
    // The object table, the event lists and the two flags are globals that outlive the fixture. A
    // flag left true here would satisfy a later test's check before its own load had raised it.
    void TearDown() override
    {
        EventLists_Free();
        Object_Shutdown();
        g_ObjectSomeManaged = false;
        g_ObjectSpriteNote = false;
    }

    // Leaves the built file in the fixture, so the image the objects were read from still exists
    // while the test checks them. A second call in the same test replaces the file and loads over
    // the earlier objects.
    bool Load(GameDataWriter& w)
    {
        m_file = std::make_unique<BuiltFile>(w);
        return ReadObjectChunk(m_file->image, m_file->Chunk(DataTag("OBJT")), w.FormatVersion(), m_error);
    }
    // Loads `w` with one byte patched (little-endian word at a file offset found by `where`).
    template <class Where> bool LoadPatched(GameDataWriter& w, Where where, uint32_t value)
    {
        m_file = std::make_unique<BuiltFile>(w);
        m_patched = m_file->bytes;
        // The position is worked out on the unpatched file, whose offsets can still be followed.
        // At least four bytes must remain after it, since the copy below has no bounds check.
        uint64_t at = where(*m_file);
        std::memcpy(m_patched.data() + at, &value, 4);
        // Made after the patch from a pointer into m_patched, so that vector must not be resized
        // while the image is in use.
        m_image = DataImage(m_patched.data(), m_patched.size());
        // The chunk's position and size come from the unpatched file, so the reader meets the bad
        // value inside a chunk with correct bounds.
        return ReadObjectChunk(m_image, m_file->Chunk(DataTag("OBJT")), w.FormatVersion(), m_error);
    }

    // Looks up own and inherited handlers alike. Null can mean a missing object or a missing
    // handler, so a test that dereferences the result relies on both being there.
    CEvent* Event(int32_t object, uint32_t type, int32_t subtype)
    {
        CObject* o = Object_Get(object);
        return o ? o->GetEvent(type, subtype) : nullptr;
    }

    std::unique_ptr<BuiltFile> m_file;
    // A member, because the image refers to these bytes after LoadPatched has returned.
    std::vector<uint8_t> m_patched;
    DataImage m_image;
    DataError m_error;
};

TEST_F(ObjectsTest, EntryFieldsReadBackPerFormatVersion)
{
    // The three versions lie around two borders: physics fields exist from 6 on, and friction and
    // awake are taken from the file from 9 on. So 5 has no physics, 8 has it with fixed friction
    // and awake, and 15 reads everything.
    for (uint8_t version : {uint8_t(15), uint8_t(8), uint8_t(5)})
    {
        SCOPED_TRACE(int(version));
        GameDataWriter w(version);
        ObjectDesc fish{.name = "Fish", .sprite = 5, .visible = false, .managed = true, .solid = true, .depth = -200};
        fish.persistent = true;
        fish.mask = 9;
        // For version 5 these stay unset, and the checks below expect the reader's defaults: no
        // physics, no vertices, density 0, friction 0.2 and awake true.
        if (version >= 6)
        {
            fish.usesPhysics = true;
            fish.density = 1.5f;
            fish.friction = 0.5f;
            fish.awake = false;
            fish.vertices = {{1, 2}, {3, 4}};
        }
        fish.events = {EventDesc{kCreate, 0, 10}};
        w.AddObject(fish);
        ASSERT_TRUE(Load(w)) << m_error.Text();

        CObject* o = Object_Get(0);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name, "Fish");
        EXPECT_EQ(o->sprite, 5);
        // An exact comparison, so a stray bit fails too. The spatial and widened bits have no
        // field in the description above; the load adds them.
        EXPECT_EQ(o->flags, OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_MANAGED |
                                OBJECT_FLAG_COLLISION_WIDENED);
        EXPECT_EQ(o->depth, -200);
        EXPECT_EQ(o->mask, 9);
        EXPECT_TRUE(g_ObjectSomeManaged);
        ASSERT_NE(o->GetEvent(kCreate, 0), nullptr);
        EXPECT_EQ(o->GetEvent(kCreate, 0)->codeIndex, 10);
        EXPECT_EQ(o->usesPhysics, version >= 6);
        EXPECT_EQ(o->vertices.size(), version >= 6 ? 2u : 0u);
        EXPECT_FLOAT_EQ(o->friction, version >= 9 ? 0.5f : 0.2f); // before format 9 friction is 0.2
        EXPECT_EQ(o->awake, version < 9);                         // ... and awake is true
        EXPECT_FLOAT_EQ(o->density, version >= 6 ? 1.5f : 0.0f);
    }
}

TEST_F(ObjectsTest, SpriteWordWithTheTopFlagGivesTheIndexAndNotesIt)
{
    struct Case
    {
        uint32_t word;
        int32_t sprite;
        bool note;
    };
    // 0x80000005 has the top bit set and 5 in the rest, so it gives sprite 5 and raises the note.
    // 0xFFFFFFFF has the top bit as well but stands for -1, no sprite, so it must be told apart
    // before the bit is stripped.
    for (Case c : {Case{0x80000005u, 5, true}, Case{0xFFFFFFFFu, -1, false}, Case{7u, 7, false}})
    {
        // The first case leaves the note true, and the two after it expect false.
        g_ObjectSpriteNote = false;
        GameDataWriter w(15);
        w.AddObject({.name = "A", .sprite = int32_t(c.word)});
        ASSERT_TRUE(Load(w)) << m_error.Text();
        EXPECT_EQ(Object_Get(0)->sprite, c.sprite);
        EXPECT_EQ(g_ObjectSpriteNote, c.note);
    }
}

TEST_F(ObjectsTest, OwnEventsWinAndAncestorsFillTheRestNearestFirst)
{
    GameDataWriter w(15);
    // Create with subtype 0 is defined here with code 1 and again in Parent with code 5. Child,
    // which has neither, must end up with 5.
    w.AddObject({.name = "Grand", .events = {{kCreate, 0, 1}, {kOther, 10, 2}, {kStep, 2, 3}}});
    w.AddObject({.name = "Parent", .parent = 0, .events = {{kStep, 0, 4}, {kCreate, 0, 5}}});
    w.AddObject({.name = "Child", .parent = 1, .events = {{kStep, 0, 6}}});
    ASSERT_TRUE(Load(w)) << m_error.Text();

    EXPECT_EQ(Event(2, kStep, 0)->codeIndex, 6); // its own
    // objectIndex names the object that defines the handler, not the one that was asked, so it
    // shows how far up the chain a handler came from.
    EXPECT_EQ(Event(2, kStep, 0)->objectIndex, 2);
    EXPECT_EQ(Event(2, kCreate, 0)->codeIndex, 5); // the parent's, not the grandparent's
    EXPECT_EQ(Event(2, kCreate, 0)->objectIndex, 1);
    EXPECT_EQ(Event(2, kOther, 10)->objectIndex, 0);   // from the grandparent through a parent without it
    EXPECT_EQ(Event(2, kStep, 2), Event(0, kStep, 2)); // the same record, not a copy
    EXPECT_EQ(Object_Get(2)->GetOwnEvent(kCreate, 0), nullptr);
    EXPECT_TRUE(Object_Get(2)->HasAncestor(0));
    // An object does not count as its own ancestor.
    EXPECT_FALSE(Object_Get(2)->HasAncestor(2));
    EXPECT_FALSE(Object_Get(0)->HasAncestor(1));

    // Drops the entries whose handler another object defines. Child's Create came from Parent and
    // goes; its Step 0 is its own and stays.
    Object_Get(2)->RemoveInheritedEvents();
    EXPECT_EQ(Event(2, kCreate, 0), nullptr);
    EXPECT_NE(Event(2, kStep, 0), nullptr);
}

// The event map answers "has it" and "which handler" for the keys its table of bits marks (subtypes 0-127 of every
// type), for those it keeps in a direct table (the step events, the user events 10-25 of the other type, the draw
// event; the keys beside them) and for the rest (collision targets, subtypes past 127, negative ones, types past the
// last) exactly as its hash holds them, through every way the map changes: entries put, replaced, deleted one by one
// and all cleared.
TEST(EventMapTest, MarkedAndUnmarkedKeysAnswerAsTheHashHoldsThem)
{
    // No key may appear twice: the putting loop expects the next key to be absent, and the
    // deleting loop expects the odd places to survive. Several keys sit on either side of a
    // border, such as subtypes 127 and 128, or 9 and 10 of the other type.
    const uint64_t keys[] = {EventKey(kStep, 0),
                             EventKey(kStep, 2),
                             EventKey(8, 64),
                             EventKey(8, 127),
                             EventKey(8, 128),
                             EventKey(kOther, 10),
                             EventKey(kCollision, 300),
                             EventKey(kStep, -1),
                             EventKey(EVENT_TYPE_COUNT, 3),
                             EventKey(kCreate, 63),
                             EventKey(kStep, 1),
                             EventKey(kStep, 3),
                             EventKey(kOther, 9),
                             EventKey(kOther, 25),
                             EventKey(kOther, 26),
                             EventKey(8, 0),
                             EventKey(8, 1),
                             EventKey(kOther, 13)};
    // Two distinct records put in turn, so neighbouring keys hold different handlers and an answer
    // taken from the key beside it shows up as a wrong pointer.
    CEvent a(1, 0), b(2, 0);
    CEventMap map;
    // Find gives the hash's own answer; Has and Get may take the shorter ways. Asking for the
    // whole key list after each change also catches a change to one key that disturbs another.
    auto agrees = [&](const char* when)
    {
        for (uint64_t key : keys)
        {
            const auto* e = map.Find(ObjectEventKey{key});
            EXPECT_EQ(e != nullptr, map.Has(key)) << when << ": key " << key;
            EXPECT_EQ(e ? e->value : nullptr, map.Get(key)) << when << ": key " << key;
        }
    };
    agrees("empty");
    for (size_t k = 0; k < std::size(keys); ++k)
    {
        map.Put(keys[k], k % 2 ? &a : &b);
        EXPECT_TRUE(map.Has(keys[k]));
        // The length test comes first, so the last round does not read past the array.
        EXPECT_FALSE(k + 1 < std::size(keys) && map.Has(keys[k + 1])) << "the next key is not in yet";
        agrees("putting");
    }
    map.Put(keys[0], &a); // replaced, still one entry
    // Place 0 is even and was first put with b, so reading a back proves that the value was
    // replaced.
    EXPECT_EQ(&a, map.Get(keys[0]));
    for (size_t k = 0; k < std::size(keys); k += 2)
    {
        EXPECT_TRUE(map.Delete(ObjectEventKey{keys[k]}));
        EXPECT_FALSE(map.Has(keys[k]));
        EXPECT_EQ(nullptr, map.Get(keys[k]));
        // A second delete finding nothing also shows, for place 0, that replacing its handler left
        // no duplicate entry behind.
        EXPECT_FALSE(map.Delete(ObjectEventKey{keys[k]})) << "deleted once";
        agrees("deleting");
    }
    for (size_t k = 1; k < std::size(keys); k += 2)
        EXPECT_TRUE(map.Has(keys[k])) << "key " << keys[k] << " stays";
    map.ClearAll();
    agrees("cleared");
    for (uint64_t key : keys)
        EXPECT_FALSE(map.Has(key));
    // Before the clear this key held a, so a stale answer would differ from the b put here.
    map.Put(keys[3], &b);
    EXPECT_EQ(&b, map.Get(keys[3]));
    agrees("put after the clear");
}

TEST_F(ObjectsTest, CollisionEventsWidenToDescendantsOfTheirTarget)
{
    GameDataWriter w(15);
    // The indexes come out as X 0, Y 1, Z 2, YChild 3, O 4, P 5 and PChild 6. They serve below
    // both as objects to ask and as collision subtypes.
    int32_t x = w.AddObject({.name = "X"});
    int32_t y = w.AddObject({.name = "Y", .parent = x});
    int32_t z = w.AddObject({.name = "Z", .parent = x});
    int32_t yc = w.AddObject({.name = "YChild", .parent = y});
    // O collides with X; its own handler for Y must keep Y's subtree to itself.
    int32_t o = w.AddObject({.name = "O", .events = {{kCollision, x, 20}, {kCollision, y, 21}}});
    int32_t p = w.AddObject({.name = "P", .events = {{kCollision, x, 30}}});
    int32_t pc = w.AddObject({.name = "PChild", .parent = p});
    ASSERT_TRUE(Load(w)) << m_error.Text();

    CEvent* vsX = Event(o, kCollision, x);
    ASSERT_NE(vsX, nullptr);
    // Z has no handler of its own in O, so it gets X's. Comparing pointers shows that the widened
    // entry shares the record.
    EXPECT_EQ(Event(o, kCollision, z), vsX);
    EXPECT_EQ(Event(o, kCollision, y)->codeIndex, 21);
    EXPECT_EQ(Event(o, kCollision, yc)->codeIndex, 21); // from its own (Collision, Y), not widened from X
    // P's widened entries reach its child too.
    for (int32_t target : {x, y, z, yc})
        EXPECT_EQ(Event(pc, kCollision, target), Event(p, kCollision, x)) << target;
    EXPECT_TRUE(Object_Get(pc)->flags & OBJECT_FLAG_COLLISION_WIDENED);
}

TEST_F(ObjectsTest, AParentChainAsDeepAsTheObjectTableLoadsInOnePass)
{
    // Object i's parent is i + 1: every child comes before its parent, 100,000 levels deep, the root's handlers at
    // the bottom of the file.
    constexpr int32_t kDepth = 100000;
    GameDataWriter w(15);
    w.objects.reserve(kDepth);
    for (int32_t i = 0; i < kDepth; ++i)
    {
        ObjectDesc o{.name = "O" + std::to_string(i), .parent = i + 1 < kDepth ? i + 1 : -1};
        // Just the last object defines handlers, so whatever object 0 answers has travelled
        // through 99,999 parent links.
        if (i + 1 == kDepth) o.events = {{kStep, 0, 7}, {kCollision, 0, 8}};
        w.AddObject(o);
    }
    ASSERT_TRUE(Load(w)) << m_error.Text();
    ASSERT_NE(Event(0, kStep, 0), nullptr);
    EXPECT_EQ(Event(0, kStep, 0)->objectIndex, kDepth - 1);
    ASSERT_NE(Event(0, kCollision, 0), nullptr);
    EXPECT_EQ(Event(0, kCollision, 0)->codeIndex, 8);
    EXPECT_TRUE(Object_Get(0)->HasAncestor(kDepth - 1));
}

TEST_F(ObjectsTest, InternalObjectFollowsTheEntriesAndParentsOutOfRangeAreIgnored)
{
    GameDataWriter w(15);
    // Three entries are written, so 42 names no object. The load goes on and leaves the parent
    // null instead of failing.
    w.AddObject({.name = "A", .parent = 42});
    // An empty entry still takes up index 1; the objects after it keep their places.
    w.objects.push_back(std::nullopt);
    w.AddObject({.name = "A", .parent = 100000});
    ASSERT_TRUE(Load(w)) << m_error.Text();
    // Entries 0 to 2 come from the file, the empty one included, so the internal object lands at 3
    // and the count is 4.
    EXPECT_EQ(Object_InternalIndex(), 3);
    EXPECT_EQ(Object_Count(), 4);
    EXPECT_STREQ(Object_GetName(3), "__QoInternalObject__3");
    EXPECT_EQ(Object_Get(3)->events.m_numUsed, 0);
    EXPECT_EQ(Object_Get(0)->parent, nullptr);
    EXPECT_EQ(Object_Get(2)->parent, nullptr);
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    // Objects 0 and 2 are both called A; the lower index is found.
    EXPECT_EQ(Object_Find("A"), 0);
    // A new object goes to the end and does not fill the hole at 1. Its name ends in its index.
    EXPECT_EQ(Object_Add(), 4);
    EXPECT_STREQ(Object_GetName(4), "__QoInternalObject__4");
}

TEST_F(ObjectsTest, ParentLoopIsRefusedWithTheChunkNamed)
{
    GameDataWriter w(15);
    // The links run 0 to 1 to 2 and back to 0. A walk up the parents would never end, so the load
    // has to notice the loop.
    w.AddObject({.name = "A", .parent = 1});
    w.AddObject({.name = "B", .parent = 2});
    w.AddObject({.name = "C", .parent = 0, .events = {{kStep, 0, 1}}});
    EXPECT_FALSE(Load(w));
    EXPECT_EQ(m_error.chunk, "OBJT");
    EXPECT_NE(m_error.message.find("own ancestor"), std::string::npos) << m_error.message;
    // A refused load leaves no objects behind, not even the ones read before the loop was found.
    EXPECT_EQ(Object_Count(), 0);

    // The shortest loop: an object whose parent is its own index.
    GameDataWriter self(15);
    self.AddObject({.name = "Self", .parent = 0});
    EXPECT_FALSE(Load(self));
}

TEST_F(ObjectsTest, MalformedEntriesAreRefusedWithTheChunkNamed)
{
    // The chunk lists the file offsets of its entries, and the first one is where the object
    // written below begins.
    auto entryAt = [](const BuiltFile& f) { return uint64_t(f.Reader(DataTag("OBJT")).PayloadList()[0]); };
    struct Case
    {
        const char* what;
        // Counted from the start of the entry. UINT64_MAX marks the case that patches the offset
        // list itself instead of a field.
        uint64_t fieldOffset;
        uint32_t value;
    };
    // 0x7FFFFFF0 is still positive as a signed 32-bit number, so a check for negative offsets
    // would not catch it. 0x10000000 claims 268,435,456 vertices where the file holds one.
    for (Case c : {Case{"entry past the end", UINT64_MAX, 0x7FFFFFF0u}, Case{"huge vertex count", 68, 0x10000000u},
                   Case{"name outside the file", 0, 0x7FFFFFF0u}})
    {
        SCOPED_TRACE(c.what);
        GameDataWriter w(15);
        w.AddObject({.name = "A", .vertices = {{1, 1}}, .events = {{kStep, 0, 1}}});
        // The payload begins with the entry count, so four bytes in is the first entry's offset.
        auto where = [&](const BuiltFile& f)
        { return c.fieldOffset == UINT64_MAX ? f.Chunk(DataTag("OBJT")).Payload() + 4 : entryAt(f) + c.fieldOffset; };
        EXPECT_FALSE(LoadPatched(w, where, c.value));
        EXPECT_EQ(m_error.chunk, "OBJT");
        EXPECT_EQ(Object_Count(), 0);
    }
}

TEST_F(ObjectsTest, EventListsCoverEveryKeyCodeAndInheritedHandlers)
{
    GameDataWriter w(15);
    w.AddObject({.name = "Parent", .events = {{kStep, 0, 1}, {kKeyPress, 200, 2}, {kMouse, 200, 3}}});
    w.AddObject({.name = "Child", .parent = 0});
    w.AddObject({.name = "Other", .events = {{kKeyPress, 255, 4}}});
    ASSERT_TRUE(Load(w)) << m_error.Text();
    // Must follow the load, because the lists are gathered from the objects present at that
    // moment.
    CreateEventLists();

    // Parent defines the step event and Child inherits it, so both are listed, lower index first.
    // The count is asserted because the next lines index the list.
    ASSERT_EQ(EventList_Count(kStep, 0), 2);
    EXPECT_EQ(EventList_Items(kStep, 0)[0], 0);
    EXPECT_EQ(EventList_Items(kStep, 0)[1], 1);
    EXPECT_EQ(EventList_Count(kKeyPress, 200), 2);
    // 255 is the last key code with a list; 256 gives a count of 0.
    EXPECT_EQ(EventList_Count(kKeyPress, 255), 1);
    EXPECT_EQ(EventList_Count(kMouse, 200), 0); // mouse subtypes stop at 128
    EXPECT_EQ(EventList_Count(kKeyPress, 256), 0);
    // Create has no list although an event type may well be in use, so a caller must be ready for
    // null.
    EXPECT_EQ(EventList_Items(kCreate, 0), nullptr);
}

TEST_F(ObjectsTest, CollisionPairsAndFlags)
{
    // The same seven objects go through twice. The collision flags come out alike, but the pair is
    // recorded just when one of its objects is managed.
    for (bool managed : {false, true})
    {
        SCOPED_TRACE(managed);
        EventLists_Free();
        // Both rounds run inside one test, with no TearDown between them, so the globals are put
        // back by hand.
        g_ObjectSomeManaged = false;
        EventLists_SetOptionFlags(0);
        GameDataWriter w(15);
        for (int i = 0; i < 7; ++i)
            w.AddObject({.name = "Filler" + std::to_string(i)});
        w.objects[3]->managed = managed;
        // Object 6 handles collisions with object 3. The flag must appear on both, and not on the
        // uninvolved object 2.
        w.objects[6]->events = {{kCollision, 3, 1}};
        ASSERT_TRUE(Load(w)) << m_error.Text();
        CreateEventLists();
        EXPECT_TRUE(Object_Get(6)->flags & OBJECT_FLAG_COLLISION);
        EXPECT_TRUE(Object_Get(3)->flags & OBJECT_FLAG_COLLISION);
        EXPECT_FALSE(Object_Get(2)->flags & OBJECT_FLAG_COLLISION);
        EXPECT_EQ(EventLists_HasColPair(6, 3), managed);
        EXPECT_EQ(EventLists_ColPairCount(), managed ? 1 : 0);
    }
    // The larger index goes in the upper 32 bits, so 7 and 3 give 7 * 4294967296 + 3 = 30064771075
    // in either order, and one lookup serves both directions.
    EXPECT_EQ(ColPairKey(7, 3), (uint64_t(7) << 32) | 3u);
    EXPECT_EQ(ColPairKey(3, 7), ColPairKey(7, 3));
}

TEST_F(ObjectsTest, InstancesJoinTheirObjectAndEveryAncestorsFamily)
{
    GameDataWriter w(15);
    w.AddObject({.name = "Fish"});
    w.AddObject({.name = "Cod", .parent = 0});
    w.AddObject({.name = "BabyCod", .parent = 1});
    ASSERT_TRUE(Load(w)) << m_error.Text();
    // Made-up addresses that serve as identities. Nothing called in this test may look inside an
    // instance.
    auto* a = reinterpret_cast<CInstance*>(uintptr_t(0x1000));
    auto* b = reinterpret_cast<CInstance*>(uintptr_t(0x2000));
    // One call on the instance's own object also enters it in the family lists of the parents
    // above. The second argument is the stamp that Contains and RemoveInstance are given again
    // later.
    Object_Get(2)->AddInstance(a, 1);
    Object_Get(1)->AddInstance(b, 2);

    EXPECT_EQ(Object_Get(2)->ownInstances.Count(), 1);
    EXPECT_EQ(Object_Get(1)->ownInstances.Count(), 1);
    // Cod's family holds b, its own, and a, which came up from BabyCod.
    EXPECT_EQ(Object_Get(1)->familyInstances.Count(), 2);
    EXPECT_EQ(Object_Get(0)->familyInstances.Count(), 2);
    EXPECT_EQ(Object_Get(0)->ownInstances.Count(), 0);
    // Family lists keep the order of joining, whichever object an instance belongs to.
    EXPECT_EQ(Object_Get(0)->familyInstances.First(), a);
    EXPECT_EQ(Object_Get(0)->familyInstances.Last(), b);

    Object_Get(2)->RemoveInstance(a, 1);
    EXPECT_EQ(Object_Get(0)->familyInstances.Count(), 1);
    EXPECT_EQ(Object_Get(0)->familyInstances.First(), b);
    EXPECT_FALSE(Object_Get(0)->familyInstances.Contains(a, 1));
    Object_ClearAllInstanceLists();
    EXPECT_EQ(Object_Get(1)->familyInstances.Count(), 0);
}

// A walk of an instance list meets what joins during it and passes over what leaves during it; the places stay put
// while any walk is open (a nested one included), and the holes close, in order, once none is.
TEST(InstanceListTest, AWalkMeetsWhatJoinsAndPassesOverWhatLeavesDuringIt)
{
    auto fake = [](int n) { return reinterpret_cast<CInstance*>(uintptr_t(0x1000 * n)); };
    // Opens a walk of its own, so calling it while no other walk is open also closes the holes.
    auto ids = [&](const CInstanceList& list)
    {
        std::vector<int> seen;
        for (CInstance* i : list.Instances())
            seen.push_back(int(reinterpret_cast<uintptr_t>(i) / 0x1000));
        return seen;
    };
    CInstanceList list;
    for (int n = 1; n <= 6; ++n)
        list.Append(fake(n), uint64_t(n));
    std::vector<int> outer, nested;
    for (CInstance* i : list.Instances())
    {
        const int n = int(reinterpret_cast<uintptr_t>(i) / 0x1000);
        outer.push_back(n);
        if (n == 2)
        {
            // Removes one place already passed and two still ahead, then adds a newcomer. The list
            // now has seven places, three of them holes.
            EXPECT_TRUE(list.Remove(fake(1), 1));
            EXPECT_TRUE(list.Remove(fake(3), 3));
            EXPECT_TRUE(list.Remove(fake(5), 5));
            list.Append(fake(7), 7);
            // The outer walk stands on the second place. If this nested walk closed the holes, the
            // list would become 2, 4, 6, 7 and the outer walk would go on from the second place to
            // 6, missing 4.
            nested = ids(list);
        }
        if (n == 7)
        {
            // The last one leaves and another joins in its place's turn: the walk still meets the newcomer.
            EXPECT_TRUE(list.Remove(fake(7), 7));
            list.Append(fake(8), 8);
        }
    }
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 4, 6, 7, 8}));
    EXPECT_EQ(nested, (std::vector<int>{2, 4, 6, 7}));
    // Must be read before the next ids call, whose walk closes the four holes: 8 places become 4.
    EXPECT_EQ(list.Places(), 8) << "no hole closes while a walk is open";
    EXPECT_EQ(ids(list), (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(list.Places(), 4) << "the holes close as a walk opens";
    EXPECT_EQ(list.Count(), 4);
    EXPECT_FALSE(list.Remove(fake(3), 3));
    EXPECT_TRUE(list.Contains(fake(6), 6));

    // An instance handed on with an earlier stamp (its object's new parent) is still found.
    list.Append(fake(3), 3);
    // The stamps now run 2, 4, 6, 8, 3, so a search that trusts them to rise would miss the last
    // one.
    EXPECT_TRUE(list.Contains(fake(3), 3));
    EXPECT_TRUE(list.Remove(fake(2), 2));
    EXPECT_TRUE(list.Remove(fake(3), 3));
    EXPECT_EQ(ids(list), (std::vector<int>{4, 6, 8}));
}

TEST_F(ObjectsTest, DeletingAnObjectLeavesNoEntryPointingAtIt)
{
    GameDataWriter w(15);
    w.AddObject({.name = "Base", .events = {{kCreate, 0, 1}, {kStep, 0, 2}}});
    w.AddObject({.name = "Mid", .parent = 0, .events = {{kStep, 0, 3}}});
    w.AddObject({.name = "Leaf", .parent = 1});
    ASSERT_TRUE(Load(w)) << m_error.Text();
    // Leaf holds Mid's step handler and Base's create handler. Deleting Mid must clear Leaf's
    // parent link and the entry for Mid's handler.
    Object_Delete(1);
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_EQ(Object_Get(2)->parent, nullptr);
    // Base has a step handler too, but the delete does not put it in the place of the one that
    // went.
    EXPECT_EQ(Event(2, kStep, 0), nullptr);
    EXPECT_EQ(Event(2, kCreate, 0), Event(0, kCreate, 0)); // kept: its definer still exists
}

TEST_F(ObjectsTest, BindingFillsEveryOwnEventsCode)
{
    GameDataWriter w(15);
    // A code index of -1 marks an event without code, so the binder is not asked for it.
    w.AddObject({.name = "A", .events = {{kCreate, 0, 4}, {kStep, 0, -1}}});
    w.AddObject({.name = "B", .parent = 0});
    ASSERT_TRUE(Load(w)) << m_error.Text();
    // Static so that the lambda can reach it without a capture; cleared because it keeps its
    // contents if the test runs again in the same process.
    static std::vector<int32_t> asked;
    asked.clear();
    Object_BindEvents(
        [](int32_t codeIndex) -> CCode*
        {
            asked.push_back(codeIndex);
            return nullptr;
        });
    EXPECT_EQ(asked, std::vector<int32_t>{4}); // once per defined event with code, none for inherited entries
}

} // namespace
