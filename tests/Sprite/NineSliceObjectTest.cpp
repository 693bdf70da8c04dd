// The nine-slice settings as script objects in a whole run: made, fetched and attached by the built-ins, their
// properties read and written the way compiled code reaches a member (whole or with an index), the reports of bad
// reads and writes, and the collector keeping a sprite's settings alive exactly while a sprite holds them.
#include "Resource/ResourceFixture.h"

#include "Collector/GC_Collect.h"
#include "Collector/Object_Kinds.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Value/Value_Array.h"
#include "Collector/MemberNames.h"
#include "support/ConsoleLines.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

// Marks an access to the member as a whole. It has to differ from -1, because the table of bad
// accesses below passes -1 as an index and expects it to be reported as out of range.
constexpr int32_t kWhole = ARRAY_INDEX_NONE;

// Runs a small built game and reaches settings objects by member name. Read and Write both go
// through Slot, so a property is found the same way in either direction.
class NineSliceRun : public ResourceRun
{
  protected:
    void SetUp() override
    {
        ResourceRun::SetUp();
        gamedata::GameDataWriter w;
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc room;
        room.name = "rm_start";
        w.AddRoom(room);
        w.header.roomOrder = {0};
        gamedata::SpriteDesc a{.name = "spr_panel", .width = 48, .height = 48};
        // The second sprite is a copy that differs in name only, and neither describes any
        // nine-slice settings. That is why the sprite info can report them as undefined until a
        // script fetches them.
        gamedata::SpriteDesc b = a;
        b.name = "spr_frame";
        w.sprites = {a, b};
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // data that failed to start.
        ASSERT_TRUE(Start(w));
    }

    // Gives null for a value that is no object, for a null pointer and for an object of another
    // kind. The kind is checked before the cast, which checks nothing itself.
    static CNineSliceData* Object(const RValue& v)
    {
        if (!v.Is(ValueKind::Object) || !v.pObj || v.pObj->KindIndex() != kNineSliceObjectKind) return nullptr;
        return static_cast<CNineSliceData*>(v.pObj);
    }

    // The member record compiled code reaches: the object's own, else its prototype's property object.
    static RValue* Slot(QoObjectBase* o, const char* name)
    {
        const int32_t id = Variable_FindOrAddMember(nullptr, name);
        RValue* m = o->FindMember(id);
        if (!m && o->m_prototype) m = o->m_prototype->FindMember(id);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. Read and
        // Write therefore test for null themselves, and a missing member fails the test without
        // being dereferenced.
        EXPECT_NE(m, nullptr) << name;
        return m;
    }
    static ScopedValue Read(QoObjectBase* o, const char* name, int32_t index = kWhole)
    {
        ScopedValue out;
        // The slot may belong to the prototype, so the object itself is passed along to tell whose
        // property is read.
        if (RValue* slot = Slot(o, name)) Variable_ReadSlot(&out, slot, o, index, false, false);
        return out;
    }
    static void Write(QoObjectBase* o, const char* name, const RValue& value, int32_t index = kWhole)
    {
        if (RValue* slot = Slot(o, name)) Variable_WriteSlot(slot, &value, o, index);
    }
    static ScopedValue Array(std::vector<double> items)
    {
        ScopedValue r;
        r.pArray = Array_Create();
        r.flags = 0;
        r.kind = KindWord(ValueKind::Array);
        // The loop below writes straight into m_Array, so the elements must exist first.
        if (!items.empty()) r.pArray->Resize(int32_t(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            r.pArray->m_Array[i].SetReal(items[i]);
        return r;
    }
    // A value that is not an array gives an empty list, which then differs from the five modes a
    // test expects.
    static std::vector<double> Numbers(const RValue& v)
    {
        std::vector<double> out;
        if (v.Is(ValueKind::Array) && v.pArray)
            for (int32_t i = 0; i < v.pArray->m_length; ++i)
                out.push_back(v.pArray->m_Array[i].ToReal());
        return out;
    }
};

TEST_F(NineSliceRun, PropertiesReadWriteAndReport)
{
    CNineSliceData* n = Object(Call("sprite_nineslice_create"));
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->m_className, "NineSlice");
    EXPECT_EQ(Read(n, "left").ToReal(), 0);
    EXPECT_EQ(Read(n, "enabled").ToReal(), 0);
    EXPECT_EQ(Numbers(Read(n, "tilemode")), (std::vector<double>{0, 0, 0, 0, 0}));

    // Borders are converted to integers and make the layout dirty; the switch does not.
    n->cache.dirty = false;
    Write(n, "enabled", ScopedValue(1.0));
    EXPECT_TRUE(n->enabled);
    EXPECT_FALSE(n->cache.dirty);
    const char* borders[] = {"left", "top", "right", "bottom"};
    for (int k = 0; k < 4; ++k)
    {
        // Cleared again for each border, so that every write has to set the flag itself and cannot
        // pass on the one before.
        n->cache.dirty = false;
        // The fraction shows that the value is cut off and not rounded: for the bottom border, k =
        // 3 writes 13.7 and 13 is read back, where rounding would give 14.
        Write(n, borders[k], ScopedValue(10.7 + k));
        EXPECT_EQ(Read(n, borders[k]).ToReal(), 10 + k) << borders[k];
        EXPECT_TRUE(n->cache.dirty) << borders[k];
    }
    EXPECT_EQ(n->bottom, 13);

    // Tile modes: whole arrays (out-of-range modes stretch, with a console line each) and single elements.
    ConsoleLines lines;
    {
        DebugConsoleScope scope(lines);
        // Modes 0 to 4 are accepted, so only the 7 is replaced by 0 and reported; the four before
        // it are stored as given.
        Write(n, "tilemode", Array({0, 1, 2, 3, 7}));
    }
    EXPECT_EQ(Numbers(Read(n, "tilemode")), (std::vector<double>{0, 1, 2, 3, 0}));
    EXPECT_EQ(lines.text, "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n");
    Write(n, "tilemode", ScopedValue(4.0), 2);
    EXPECT_EQ(Read(n, "tilemode", 2).ToReal(), 4);
    EXPECT_EQ(n->tileModes[2], 4);
    Write(n, "tilemode", ScopedValue(3.0)); // not an array: ignored
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(n->tileModes[0], 0);

    // Each act makes one bad access, and its report must match the text exactly.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* error;
    } cases[] = {
        {"short array",
         [&] {
             Write(n, "tilemode", Array({1, 1, 1, 1}));
         },
         "Array passed to tilemode property is too small - should have 5 elements"},
        {"indexed border read", [&] { Read(n, "left", 0); }, "trying to index a property which is not an array"},
        {"indexed switch write", [&] { Write(n, "enabled", ScopedValue(0.0), 1); },
         "trying to index a property which is not an array"},
        {"mode 5 read", [&] { Read(n, "tilemode", 5); }, "trying to access index 5 from an array with 5 elements"},
        {"negative mode write", [&] { Write(n, "tilemode", ScopedValue(1.0), -1); },
         "trying to access index -1 from an array with 5 elements"},
    };
    for (Case& c : cases)
    {
        c.act();
        // Taken straight after the act, so that a report is matched with the case that caused it.
        EXPECT_EQ(TakeError(), c.error) << c.what;
    }
    // The modes left by the good writes: 0, 1, 2, 3, 0 with element 2 then set to 4. Had the short
    // array been copied in part, its ones would show here.
    EXPECT_EQ(Numbers(Read(n, "tilemode")), (std::vector<double>{0, 1, 4, 3, 0})) << "failed writes change nothing";
    EXPECT_TRUE(n->enabled);
}

TEST_F(NineSliceRun, SpritesFetchAttachShareAndDetachTheirSettings)
{
    const double panel = Sprite_Find("spr_panel"), frame = Sprite_Find("spr_frame");
    // Must come before the first fetch, because sprite_get_nineslice gives the sprite a settings
    // object if it has none.
    ScopedValue info = Call("sprite_get_info", {panel});
    const RValue* none = info.pObj->GetMemberByName("nineslice");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Is(ValueKind::Undefined));

    // Fetching makes the settings once and hands back the same object after.
    CNineSliceData* n = Object(Call("sprite_get_nineslice", {panel}));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Object(Call("sprite_get_nineslice", {panel})), n);
    EXPECT_EQ(Sprite_Get(int32_t(panel))->m_nineSlice, n);
    ScopedValue again = Call("sprite_get_info", {panel});
    EXPECT_EQ(Object(*again.pObj->GetMemberByName("nineslice")), n);

    // One object shared by two sprites; switched on, it changes how both are boxed.
    Call("sprite_set_nineslice", {frame, Call("sprite_get_nineslice", {panel})});
    EXPECT_EQ(Sprite_Get(int32_t(frame))->m_nineSlice, n);
    // Written through the object fetched from the first sprite and seen through the second, so the
    // two share it and hold no copies.
    Write(n, "enabled", ScopedValue(1.0));
    EXPECT_TRUE(Sprite_Get(int32_t(frame))->NineSliceOn());

    ConsoleLines lines;
    {
        DebugConsoleScope scope(lines);
        // 5 is neither a settings object nor the -1 that detaches, so it is refused. Sprite 99
        // does not exist, which the setter and the getter each report, giving three lines in all.
        Call("sprite_set_nineslice", {frame, 5});
        Call("sprite_set_nineslice", {99, -1});
        EXPECT_EQ(Real("sprite_get_nineslice", {99}), -1);
    }
    EXPECT_EQ(lines.text, "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n"
                          "Sprite id 99 not found\nSprite id 99 not found\n");
    EXPECT_EQ(Sprite_Get(int32_t(frame))->m_nineSlice, n) << "a refused value changes nothing";
    Call("sprite_set_nineslice", {frame, -1});
    EXPECT_EQ(Sprite_Get(int32_t(frame))->m_nineSlice, nullptr);
    // Detaching clears one sprite's hold only; the other keeps the shared object.
    EXPECT_EQ(Sprite_Get(int32_t(panel))->m_nineSlice, n);

    Call("sprite_get_nineslice", {panel, 1});
    EXPECT_EQ(TakeError(), "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    Call("sprite_set_nineslice", {panel});
    EXPECT_EQ(TakeError(), "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    EXPECT_EQ(Sprite_Get(int32_t(panel))->m_nineSlice, n);
}

TEST_F(NineSliceRun, TheCollectorKeepsSettingsWhileASpriteHoldsThem)
{
    const double panel = Sprite_Find("spr_panel"), frame = Sprite_Find("spr_frame");
    // Weak references tell whether an object is still alive after a collection.
    auto watch = [](QoObjectBase* target)
    {
        auto* weak = new CWeakRef();
        weak->SetTarget(target);
        target->AddWeakReference(weak);
        GC_AddToCurrentContainer(weak);
        return weak;
    };
    CWeakRef* held = watch(Object(Call("sprite_get_nineslice", {panel})));
    CWeakRef* shared = watch(Object(Call("sprite_nineslice_create")));
    CWeakRef* loose = watch(Object(Call("sprite_nineslice_create")));
    Call("sprite_set_nineslice", {frame, Call("sprite_nineslice_create")});
    // Watched while the sprite still holds it, since the next call puts the shared object in its
    // place.
    CWeakRef* replaced = watch(Sprite_Get(int32_t(frame))->m_nineSlice);
    Call("sprite_set_nineslice", {frame, ObjectValue(shared->m_target)});
    // Has to precede the collection: values kept from the calls above could otherwise hold the
    // objects, and the result would not depend on the sprites alone.
    ClearKept();

    GC_CollectAll();
    EXPECT_NE(held->m_target, nullptr);
    EXPECT_EQ(held->m_target, Sprite_Get(int32_t(panel))->m_nineSlice);
    EXPECT_NE(shared->m_target, nullptr);
    EXPECT_EQ(loose->m_target, nullptr) << "nothing holds it";
    EXPECT_EQ(replaced->m_target, nullptr) << "its sprite took another";

    // A deleted sprite lets go of its settings.
    Call("sprite_delete", {panel});
    // The other way to let go: the second sprite stays and only its settings are detached, so the
    // shared object loses its last holder.
    Call("sprite_set_nineslice", {frame, -1});
    ClearKept();
    GC_CollectAll();
    EXPECT_EQ(held->m_target, nullptr);
    EXPECT_EQ(shared->m_target, nullptr);
}

} // namespace
