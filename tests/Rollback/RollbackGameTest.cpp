// Rollback games through the real start-up: fixture games built with the data-file writer whose managed objects run
// compiled handlers. The state of random managed worlds saved, restored and saved again gives the same bytes; cut and
// damaged states are refused with the game unchanged; the diff names exactly what changed; a deterministic game runs
// 5,000 sync-test frames without a mismatch while one that reads the real clock is caught; inputs pack by the bit
// layout of an independent model; and the built-ins answer as their table says.
#include "Run/FrameDriver.h"
#include "support/Builtins.h"
#include "support/ConsoleLines.h"
#include "support/Values.h"

#include "Collector/Object_Kinds.h"
#include "Function/Function_Method.h"
#include "Input/Gamepad.h"
#include "Input/IO_Input.h"
#include "Instance/Instance_Main.h"
#include "Multiplayer/Lib/Backends.h"
#include "Multiplayer/Rollback_Game.h"
#include "Multiplayer/Rollback_Input.h"
#include "Multiplayer/Rollback_Serialize.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_CommandLine.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Keys.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Support/Support_Random.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Collector/MemberNames.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace frame_test;

namespace
{

std::vector<std::string> g_errors;
void CaptureError(const char* text)
{
    g_errors.push_back(text);
}

bool ErrorSeen(const std::string& part)
{
    for (const std::string& e : g_errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

class RollbackGame : public FrameRun
{
  protected:
    void SetUp() override
    {
        FrameRun::SetUp();
        g_errors.clear();
        m_console = g_MainConsole;
        g_MainConsole = &m_lines;
    }
    void TearDown() override
    {
        Rollback_ResetGameState();
        Error_SetHandler(m_previous);
        FrameRun::TearDown();
        g_MainConsole = m_console;
        game::ClearBehaviours();
        g_Rollback = RollbackState();
    }
    bool Begin(FixtureGame& game)
    {
        if (!Start(game)) return false;
        m_previous = Error_SetHandler(&CaptureError);
        return true;
    }
    // A fixture with managed Walkers (the rollback players) and an unmanaged Probe, in one room with an
    // "Instances" layer; room code 0 runs at room start.
    static void MakeGame(FixtureGame& game, int walkers, int32_t* walkerObject = nullptr,
                         int32_t* probeObject = nullptr)
    {
        const int32_t walker = game.Object("Walker", {kCreate, kStep, kOther77, kOther78});
        game.Writer().objects[size_t(walker)]->managed = true;
        const int32_t probe = game.Object("Probe", {kCreate});
        gamedata::RoomDesc room{.name = "arena", .creationCode = game.RoomCode(0)};
        gamedata::LayerDesc layer{.name = std::string("Instances"), .id = 7, .type = 2};
        for (int i = 0; i < walkers; ++i)
        {
            room.instances.push_back(Place(walker, 10 * i, 20, 100001 + i));
            layer.instanceIds.push_back(100001 + i);
        }
        room.instances.push_back(Place(probe, 5, 5, 100100));
        layer.instanceIds.push_back(100100);
        room.layers.push_back(layer);
        game.Room(room);
        if (walkerObject) *walkerObject = walker;
        if (probeObject) *probeObject = probe;
    }

    static constexpr game::Event kOther77{7, 77}, kOther78{7, 78};
    ConsoleLines m_lines;
    tagIConsole* m_console = nullptr;
    ErrorHandler m_previous = nullptr;
};

std::vector<CInstance*> Managed()
{
    std::vector<CInstance*> out;
    for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
        if ((i->m_instanceFlags & INSTANCE_FLAG_MANAGED) && !(i->m_instanceFlags & INSTANCE_FLAG_DESTROYED))
            out.push_back(i);
    return out;
}

RValue* Member(QoObjectBase* o, const char* name)
{
    return o->GetOrCreateMemberByName(name);
}

void SetObj(RValue* slot, QoObjectBase* object)
{
    slot->Free();
    slot->v64 = 0;
    slot->pObj = object;
    slot->flags = 0;
    slot->kind = KindWord(ValueKind::Object);
}

// A random world over the managed instances: numbers, texts, int64s, shared and cyclic structs, arrays, methods with
// and without self, an animation curve, and references to managed and unmanaged instances.
void FillRandomWorld(std::mt19937& rng, const std::vector<CInstance*>& managed, CInstance* unmanaged)
{
    std::vector<QoObjectBase*> structs;
    for (int i = 0; i < 4; ++i)
    {
        QoObjectBase* s = Struct_New();
        Member(s, "weight")->SetReal(double(rng() % 1000) / 7);
        structs.push_back(s);
    }
    SetObj(Member(structs[0], "next"), structs[1]);
    SetObj(Member(structs[1], "next"), structs[0]); // a cycle
    SetObj(Member(structs[2], "me"), structs[2]);   // holds itself
    int32_t abs = -1;
    ASSERT_TRUE(Builtin_Resolve("abs", &abs));
    for (CInstance* in : managed)
    {
        in->m_x = float(rng() % 500);
        in->m_y = float(rng() % 500);
        in->m_alarms[rng() % 12] = int32_t(rng() % 50);
        Member(in, "hp")->SetReal(double(rng() % 100));
        Member(in, "label")->SetString(("walker " + std::to_string(rng() % 10)).c_str());
        Member(in, "big")->SetInt64(int64_t(rng()) << 20);
        Member(in, "flag")->SetBool(rng() & 1);
        Member(in, "small")->SetInt32(int32_t(rng() % 7));
        SetObj(Member(in, "shared"), structs[rng() % structs.size()]);
        RValue* list = Member(in, "list");
        list->Free();
        list->kind = KindWord(ValueKind::Array);
        list->pArray = Array_Create();
        list->pArray->Resize(3);
        list->pArray->m_Array[0].SetReal(1.5);
        SetObj(&list->pArray->m_Array[1], structs[3]);
        Instance_MakeReference(list->pArray->m_Array[2], managed[rng() % managed.size()]->m_id);
        Instance_MakeReference(*Member(in, "friend"), managed[rng() % managed.size()]->m_id);
        Instance_MakeReference(*Member(in, "outsider"), unmanaged->m_id);
        RValue method;
        ASSERT_TRUE(Method_FromFunctionIndex(&method, abs));
        *Member(in, "fn") = method;
        method.Free();
        SetObj(Member(in, "self_ref"), in);
    }
    CAnimCurve* curve = AnimCurve_Create();
    curve->name = Sequence_CopyText("ease");
    auto* channel = new CAnimCurveChannel();
    channel->name = Sequence_CopyText("x");
    auto* p = new CCurvePoint();
    p->posx = 0.5f;
    p->value = 2.0f;
    channel->SetPoints({p});
    curve->SetChannels({channel});
    SetObj(Member(managed[0], "curve"), curve);
}

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Save()
{
    std::vector<uint8_t> state, ids;
    EXPECT_TRUE(Rollback_SaveState(&state, &ids));
    return {state, ids};
}

TEST_F(RollbackGame, RandomWorldsSaveRestoreSaveGiveTheSameBytes)
{
    FixtureGame game;
    MakeGame(game, 6);
    ASSERT_TRUE(Begin(game));
    CInstance* probe = Instance_Find(100100);
    ASSERT_NE(probe, nullptr);
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        std::mt19937 rng(seed);
        FillRandomWorld(rng, Managed(), probe);
        auto [state, ids] = Save();
        if (seed == 1)
        {
            // The first world's state, byte for byte (members by ascending id): where values are kept is not seen.
            uint64_t hash = 1469598103934665603ull; // FNV-1a
            for (uint8_t byte : state)
                hash = (hash ^ byte) * 1099511628211ull;
            EXPECT_EQ(state.size(), 2985u);
            EXPECT_EQ(hash, 1014158700548362192u);
        }
        // Change everything: fields, variables, an instance gone, a new one.
        std::vector<CInstance*> managed = Managed();
        for (CInstance* in : managed)
        {
            in->m_x += 3;
            Member(in, "hp")->SetReal(-1);
            Member(in, "extra_shared")->SetReal(1);
        }
        CInstance* added = Room_Current->CreateInstanceAtDepth(1, 1, 0, managed[0]->m_objectIndex);
        ASSERT_NE(added, nullptr);
        const int32_t addedId = added->m_id;
        std::string why;
        ASSERT_TRUE(Rollback_LoadState(state.data(), state.size(), ids.data(), ids.size(), &why)) << why;
        auto [again, againIds] = Save();
        EXPECT_EQ(again, state) << "seed " << seed;
        EXPECT_EQ(againIds, ids);
        CInstance* stillAdded = Instance_Find(addedId);
        EXPECT_TRUE(!stillAdded || (stillAdded->m_instanceFlags & INSTANCE_FLAG_DESTROYED));

        // An instance really removed since comes back with its id, fields and variables (filed by depth anew).
        const int32_t goneId = managed[1]->m_id;
        const std::string label = ScopedValue(*Member(managed[1], "label")).Text();
        const float x = managed[1]->m_x;
        Instance_DestroyTarget(managed[1], managed[1], TARGET_SELF, false, true);
        Room_Current->RemoveDestroyedInstances(false);
        ASSERT_TRUE(Rollback_LoadState(state.data(), state.size(), ids.data(), ids.size(), &why)) << why;
        EXPECT_TRUE(ErrorSeen("Trying to resurrect an instance which has been deleted!"));
        CInstance* back = Instance_Find(goneId);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->m_pRoomList != nullptr);
        EXPECT_EQ(ScopedValue(*Member(back, "label")).Text(), label);
        EXPECT_EQ(back->m_x, x);
        auto [resurrected, resurrectedIds] = Save();
        ASSERT_TRUE(Rollback_LoadState(resurrected.data(), resurrected.size(), resurrectedIds.data(),
                                       resurrectedIds.size(), &why))
            << why;
        EXPECT_EQ(Save().first, resurrected);
        // Shared structures come back shared, cycles as cycles; unmanaged references as undefined.
        std::vector<CInstance*> now = Managed();
        QoObjectBase* s0 = Member(now[0], "shared")->pObj;
        for (CInstance* in : now)
        {
            EXPECT_TRUE(Member(in, "outsider")->Is(ValueKind::Undefined));
            EXPECT_EQ(Member(in, "self_ref")->pObj, in);
            QoObjectBase* s = Member(in, "shared")->pObj;
            if (RValue* next = s->GetMemberByName("next"); next && next->Is(ValueKind::Object))
            {
                EXPECT_EQ(next->pObj->GetMemberByName("next")->pObj, s);
            }
            if (RValue* me = s->GetMemberByName("me"); me && me->Is(ValueKind::Object))
            {
                EXPECT_EQ(me->pObj, s);
            }
        }
        (void)s0;
        g_errors.clear();
    }
}

// A direction its components gave is saved as they gave it, even when nothing has read it since they were written,
// and a restore puts it back over one still to be worked out from later components.
TEST_F(RollbackGame, TheDirectionTheComponentsGaveIsSavedAndRestored)
{
    FixtureGame game;
    MakeGame(game, 2);
    ASSERT_TRUE(Begin(game));
    CInstance* in = Managed()[0];
    const int32_t id = in->m_id;
    in->SetDirection(30);
    in->SetSpeed(4);
    in->SetHSpeed(-2); // with the vspeed of -2: direction 135
    auto [state, ids] = Save();
    in->SetHSpeed(7);
    std::string why;
    ASSERT_TRUE(Rollback_LoadState(state.data(), state.size(), ids.data(), ids.size(), &why)) << why;
    CInstance* back = Instance_Find(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Direction(), 135);
    EXPECT_EQ(back->m_hspeed, -2);
    EXPECT_EQ(back->m_vspeed, -2);
    EXPECT_EQ(Save().first, state);
}

// Variables whose kind changed since the save come back as saved: a number, a bool and a text over structs, texts,
// arrays and numbers, each with no flags left over, every one several times over (the parse storage is reused).
TEST_F(RollbackGame, RestoredVariablesTakeTheirSavedKindsWhateverTheyHoldNow)
{
    FixtureGame game;
    MakeGame(game, 3);
    ASSERT_TRUE(Begin(game));
    std::vector<CInstance*> managed = Managed();
    ASSERT_EQ(managed.size(), 3u);
    for (size_t n = 0; n < managed.size(); ++n)
    {
        Member(managed[n], "hp")->SetReal(10.25 + double(n));
        Member(managed[n], "flag")->SetBool(n % 2 == 0);
        Member(managed[n], "label")->SetString(("w" + std::to_string(n)).c_str());
        SetObj(Member(managed[n], "bag"), Struct_New());
    }
    auto [state, ids] = Save();
    for (int round = 0; round < 3; ++round)
    {
        for (CInstance* in : managed)
        {
            Member(in, "hp")->SetString("not a number");
            SetObj(Member(in, "flag"), Struct_New());
            RValue* label = Member(in, "label");
            label->Free();
            label->kind = KindWord(ValueKind::Array);
            label->pArray = Array_Create();
            Member(in, "bag")->SetReal(-7);
            Member(in, "hp")->flags = 3;
        }
        std::string why;
        ASSERT_TRUE(Rollback_LoadState(state.data(), state.size(), ids.data(), ids.size(), &why)) << why;
        for (size_t n = 0; n < managed.size(); ++n)
        {
            const RValue* hp = Member(managed[n], "hp");
            EXPECT_EQ(hp->kind, KindWord(ValueKind::Real));
            EXPECT_EQ(hp->val, 10.25 + double(n));
            EXPECT_EQ(hp->flags, 0u);
            const RValue* flag = Member(managed[n], "flag");
            EXPECT_EQ(flag->kind, KindWord(ValueKind::Bool));
            EXPECT_EQ(flag->val, n % 2 == 0 ? 1.0 : 0.0);
            EXPECT_EQ(flag->flags, 0u);
            EXPECT_EQ(ScopedValue(*Member(managed[n], "label")).Text(), "w" + std::to_string(n));
            EXPECT_TRUE(Member(managed[n], "bag")->Is(ValueKind::Object));
        }
        EXPECT_EQ(Save().first, state) << "round " << round;
    }
}

// Every record lists its variables in id order, whether the instance before it held the same names (set in the same or
// another order), as many other names, or fewer; nested structs likewise.
TEST_F(RollbackGame, SavedVariablesGoOutInIdOrderWhateverTheInstanceBeforeHeld)
{
    FixtureGame game;
    MakeGame(game, 6);
    ASSERT_TRUE(Begin(game));
    std::vector<CInstance*> managed = Managed();
    ASSERT_EQ(managed.size(), 6u);
    const std::vector<std::vector<std::string>> names = {
        {"a1", "b2", "c3", "d4"},
        {"d4", "c3", "b2", "a1"},
        {"e5", "f6", "g7", "h8"},
        {"a1", "b2", "c3", "d4"},
        {"a1", "b2"},
        {"h8", "a1", "e5", "c3", "zz"},
    };
    for (size_t n = 0; n < managed.size(); ++n)
    {
        QoObjectBase* inner = Struct_New();
        for (size_t k = 0; k < names[n].size(); ++k)
        {
            Member(managed[n], names[n][k].c_str())->SetReal(double(n * 10 + k));
            Member(inner, names[n][names[n].size() - 1 - k].c_str())->SetReal(double(k));
        }
        SetObj(Member(managed[n], "inner"), inner);
    }
    auto [state, ids] = Save();
    std::vector<int32_t> idList;
    ASSERT_TRUE(Rollback::State_ParseIdList(ids.data(), ids.size(), &idList));
    Rollback::ParsedState parsed;
    std::string why;
    ASSERT_TRUE(
        Rollback::State_Parse(state.data(), state.size(), RollbackInput_AllPrevious().size(), idList, &parsed, &why))
        << why;
    size_t checked = 0;
    for (size_t r = 0; r < idList.size(); ++r)
    {
        CInstance* in = Instance_Find(idList[r]);
        ASSERT_NE(in, nullptr);
        const auto at = std::find(managed.begin(), managed.end(), in);
        if (at == managed.end()) continue;
        const size_t n = size_t(at - managed.begin());
        std::vector<int32_t> want;
        for (const std::string& name : names[n])
            want.push_back(Variable_FindMember(in, name.c_str()));
        std::vector<int32_t> wantInner = want;
        want.push_back(Variable_FindMember(in, "inner"));
        std::sort(want.begin(), want.end());
        std::sort(wantInner.begin(), wantInner.end());
        std::vector<int32_t> got;
        const Rollback::ParsedValue* innerValue = nullptr;
        for (const auto& [id, value] : parsed.instances[r].vars)
        {
            if (id == Variable_FindMember(in, "inner")) innerValue = &value;
            got.push_back(id);
        }
        // Only the names set here (the fixture's own handlers may add others: keep the ones asked about).
        std::vector<int32_t> mine;
        for (int32_t id : got)
            if (std::find(want.begin(), want.end(), id) != want.end()) mine.push_back(id);
        EXPECT_EQ(mine, want) << "instance " << n;
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << "instance " << n;
        ASSERT_NE(innerValue, nullptr);
        ASSERT_EQ(innerValue->obj, Rollback::ParsedValue::Obj::Table);
        std::vector<int32_t> gotInner;
        for (const auto& [id, value] : parsed.objects[size_t(innerValue->object)].vars)
            gotInner.push_back(id);
        EXPECT_EQ(gotInner, wantInner) << "instance " << n;
        ++checked;
    }
    EXPECT_EQ(checked, managed.size());
    ASSERT_TRUE(Rollback_LoadState(state.data(), state.size(), ids.data(), ids.size(), &why)) << why;
    EXPECT_EQ(Save().first, state);
}

// The nesting cap holds for numbers as for any other value: a chain of structs is first refused at the same length
// whether its last value is a number or a text.
TEST_F(RollbackGame, NestingCapRefusesNumbersAndTextsAtTheSameDepth)
{
    FixtureGame game;
    MakeGame(game, 1);
    ASSERT_TRUE(Begin(game));
    CInstance* in = Managed().at(0);
    auto firstRefused = [&](bool number)
    {
        for (int length = 1; length < 2000; ++length)
        {
            QoObjectBase* top = Struct_New();
            QoObjectBase* s = top;
            for (int k = 1; k < length; ++k)
            {
                QoObjectBase* next = Struct_New();
                SetObj(Member(s, "next"), next);
                s = next;
            }
            if (number)
                Member(s, "leaf")->SetReal(2.5);
            else
                Member(s, "leaf")->SetString("x");
            SetObj(Member(in, "chain"), top);
            auto [state, ids] = Save();
            std::vector<int32_t> idList;
            EXPECT_TRUE(Rollback::State_ParseIdList(ids.data(), ids.size(), &idList));
            Rollback::ParsedState parsed;
            std::string why;
            if (!Rollback::State_Parse(state.data(), state.size(), RollbackInput_AllPrevious().size(), idList, &parsed,
                                       &why))
            {
                EXPECT_EQ(why, "values nest too deep");
                return length;
            }
        }
        return -1;
    };
    const int numbers = firstRefused(true);
    EXPECT_GT(numbers, 100);
    EXPECT_EQ(numbers, firstRefused(false));
}

TEST_F(RollbackGame, HostileStatesAreRefusedAndChangeNothing)
{
    FixtureGame game;
    MakeGame(game, 3);
    ASSERT_TRUE(Begin(game));
    std::mt19937 rng(3);
    FillRandomWorld(rng, Managed(), Instance_Find(100100));
    auto [state, ids] = Save();
    std::string why;
    // Every cut is refused, and the game is as it was.
    for (size_t cut = 0; cut < state.size(); ++cut)
    {
        ASSERT_FALSE(Rollback_LoadState(state.data(), cut, ids.data(), ids.size(), &why)) << cut;
    }
    EXPECT_EQ(Save().first, state);
    struct Case
    {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // Offsets into the first record: 12 is its flags; the variables follow the fixed fields.
    const size_t firstVars = 12 + 4 + 4 + 4 + 9 * 4 + 4 + 4 + 8 + 17 * 4 + 4 + 48 + 4 + 4 + 2 + 4;
    const Case cases[] = {
        {"a record count past the bytes", 8, {0xff, 0xff, 0xff, 0x0f}},
        {"a negative record count", 8, {0xff, 0xff, 0xff, 0xff}},
        {"a variable count past the bytes", firstVars, {0xff, 0xff, 0xff, 0x7f}},
        {"a variable id the game lacks", firstVars + 4, {0x01, 0x00, 0x00, 0x00}},
        {"an unknown value kind", firstVars + 8, {0x63, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = state;
        ASSERT_LE(c.at + c.bytes.size(), bad.size());
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.at));
        EXPECT_FALSE(Rollback_LoadState(bad.data(), bad.size(), ids.data(), ids.size(), &why)) << c.what;
        EXPECT_EQ(Save().first, state) << c.what;
    }
    // An id list that does not match the records.
    std::vector<uint8_t> shortIds = {1, 0, 0, 0, 0xa1, 0x86, 0x01, 0x00};
    EXPECT_FALSE(Rollback_LoadState(state.data(), state.size(), shortIds.data(), shortIds.size(), &why));
    EXPECT_EQ(Save().first, state);
}

TEST_F(RollbackGame, DiffNamesExactlyTheChangedFields)
{
    FixtureGame game;
    MakeGame(game, 3);
    ASSERT_TRUE(Begin(game));
    std::vector<CInstance*> managed = Managed();
    Member(managed[1], "speed_bonus")->SetReal(4);
    Member(managed[2], "tag")->SetString("a");
    auto [base, ids] = Save();
    managed[1]->m_y += 2;
    Member(managed[1], "speed_bonus")->SetReal(5);
    Member(managed[2], "tag")->SetString("b");
    auto [changed, ids2] = Save();
    m_lines.text.clear();
    StateDiff_Compare(base.data(), int32_t(base.size()), changed.data(), int32_t(changed.size()));
    const std::string& out = m_lines.text;
    EXPECT_NE(out.find("Instance 1 (Walker) diff in i_y: 20.000000 22.000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Instance 1 (Walker) diff in varMap.speed_bonus: 4.000000 5.000000\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Instance 2 (Walker) diff in varMap.tag: a b\n"), std::string::npos) << out;
    size_t lines = 0;
    for (size_t at = out.find("Instance "); at != std::string::npos; at = out.find("Instance ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << out;

    m_lines.text.clear();
    StateDiff_Compare(base.data(), int32_t(base.size()), base.data(), int32_t(base.size()));
    EXPECT_EQ(m_lines.text, "============= Diff =============\nDiff at byte position " + std::to_string(base.size()) +
                                "\n=========== End Diff ===========\n");
    m_lines.text.clear();
    Rollback_LogStateSummary(base.data(), int32_t(base.size()));
    EXPECT_NE(m_lines.text.find("number of instances: 3\n- Walker, x: 0.000000, y: 20.000000\n"), std::string::npos)
        << m_lines.text;
}

// ---- the sync test as an oracle ----

void PlayerStep(CInstance* self, bool readRealClock)
{
    ScopedValue input = CallBuiltin("rollback_get_input", {}, self);
    ASSERT_TRUE(input.Is(ValueKind::Object));
    auto bit = [&](const char* name)
    {
        RValue* v = input.pObj->GetMemberByName(name);
        return v && v->Is(ValueKind::Real) ? v->val : 0.0;
    };
    self->m_x += float(bit("right") - bit("left") + bit("space_pressed"));
    self->m_y += float(bit("down") - bit("up"));
    self->m_x += float(Random_Int(3)) - 1.0f;
    RValue* steps = Member(self, "steps");
    steps->SetReal(steps->Is(ValueKind::Real) ? steps->val + 1 : 1);
    if (readRealClock)
        Member(self, "clock")
            ->SetReal(double(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007));
}

void SyncTestGame(RollbackGame*, bool readRealClock, int32_t walker)
{
    game::OnRoomCode(0,
                     [walker]
                     {
                         CallBuiltin("rollback_define_player", {walker});
                         CallBuiltin("rollback_create_game", {2});
                     });
    game::On("Walker", kStep,
             [readRealClock](CInstance* self, const EventRecord&)
             {
                 if (self->GetMemberByName("player_id")) PlayerStep(self, readRealClock);
             });
}

TEST_F(RollbackGame, DeterministicGamePassesFiveThousandSyncTestFrames)
{
    int32_t walker = -1;
    FixtureGame game;
    MakeGame(game, 0, &walker);
    SyncTestGame(this, false, walker);
    ASSERT_TRUE(Begin(game));
    ASSERT_NE(Rollback_Session(), nullptr);
    Frames(5000);
    auto* backend = dynamic_cast<Rollback::SyncTestBackend*>(Rollback_Session()->GetBackend());
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Mismatches(), 0) << m_lines.text.substr(0, 4000);
    EXPECT_GE(g_Rollback.currentFrame, 4999);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    // Two player objects were made with their variables, and they moved on their inputs.
    std::vector<CInstance*> players = Managed();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(Member(players[0], "player_id")->ToReal(), 0);
    EXPECT_TRUE(Member(players[0], "player_local")->ToBool());
    EXPECT_EQ(ScopedValue(*Member(players[1], "player_type")).Text(), "Guest");
    EXPECT_EQ(ScopedValue(*Member(players[1], "player_name")).Text(), "player 1");
    EXPECT_NE(players[1]->m_x, 0.0f);
    EXPECT_EQ(game::LogTexts(7).empty(), false);
    EXPECT_NE(m_lines.text.find("Starting in local synctest mode, all events will fire twice.\n"), std::string::npos);
    EXPECT_NE(m_lines.text.find("Game is running! You are player 0.\n"), std::string::npos);
}

TEST_F(RollbackGame, SyncTestCatchesAGameReadingTheRealClock)
{
    int32_t walker = -1;
    FixtureGame game;
    MakeGame(game, 0, &walker);
    SyncTestGame(this, true, walker);
    ASSERT_TRUE(Begin(game));
    testing::internal::CaptureStderr();
    Frames(5);
    const std::string err = testing::internal::GetCapturedStderr();
    auto* backend = dynamic_cast<Rollback::SyncTestBackend*>(Rollback_Session()->GetBackend());
    ASSERT_NE(backend, nullptr);
    EXPECT_GT(backend->Mismatches(), 0);
    EXPECT_NE(err.find("does not match saved"), std::string::npos) << err;
    EXPECT_NE(m_lines.text.find("diff in varMap.clock: "), std::string::npos) << m_lines.text;
    EXPECT_EQ(m_lines.text.find("diff in varMap.steps"), std::string::npos) << m_lines.text;
}

// ---- inputs ----

TEST_F(RollbackGame, InputsPackByTheBitLayout)
{
    FixtureGame game;
    MakeGame(game, 0);
    ASSERT_TRUE(Begin(game));
    // The default definition with W and left held: bit 0 and bit 9.
    RollbackInput_SetDefaults();
    RollbackInput_Resize(1);
    IO_OnKeyDown(87, false);
    IO_OnKeyDown(37, false);
    IO_Update();
    std::vector<uint8_t> local = RollbackInput_PackLocal();
    EXPECT_EQ(local, (std::vector<uint8_t>{0x01, 0x02}));
    IO_OnKeyUp(87);
    IO_OnKeyUp(37);

    // Wide values most significant bit first at increasing positions, against an independent model in Python.
    struct Field
    {
        int32_t width;
        uint32_t value;
    };
    std::mt19937 rng(9);
    std::vector<std::vector<Field>> records;
    for (int round = 0; round < 50; ++round)
    {
        std::vector<Field> fields;
        for (int32_t bits = 0; bits < 200;)
        {
            const int32_t widths[] = {1, 8, 9, 14, 32};
            Field f{widths[rng() % 5], 0};
            f.value = f.width == 32 ? uint32_t(rng()) : uint32_t(rng()) & ((1u << f.width) - 1);
            fields.push_back(f);
            bits += f.width;
        }
        records.push_back(fields);
    }
    test_files::ScratchDir scratch;
    const std::string path = scratch.File("rollback_input_bits.txt");
    {
        std::ofstream out(path);
        for (const auto& fields : records)
        {
            for (const Field& f : fields)
                out << f.width << ":" << f.value << " ";
            out << "\n";
        }
    }
    const std::string command =
        std::string(PW_ROLLBACK_PYTHON) + " " + PW_ROLLBACK_SCRIPT_DIR + "/input_bits.py < " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    size_t n = 0;
    while (std::fgets(line, sizeof line, pipe) && n < records.size())
    {
        const auto& fields = records[n++];
        int32_t bits = 0;
        for (const Field& f : fields)
            bits += f.width;
        std::vector<uint8_t> packed(size_t((bits + 7) / 8), 0);
        int32_t at = 0;
        for (const Field& f : fields)
        {
            RollbackInput_PutBits(packed.data(), at, f.width, f.value);
            EXPECT_EQ(RollbackInput_GetBits(packed.data(), at, f.width), f.value);
            at += f.width;
        }
        std::string hex;
        for (uint8_t b : packed)
        {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        EXPECT_EQ(hex + "\n", std::string(line)) << "record " << n;
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(n, records.size());
    // Reading back: a window coordinate keeps its low 14 bits; an axis and a trigger their scale.
    struct Back
    {
        int32_t code;
        uint32_t packed;
        double value;
    } backs[] = {{40962, 20000 & 0x3fff, 3616}, {32785, 0, -1}, {32785, 250, 0}, {32785, 500, 1}, {32775, 125, 0.5}};
    for (const Back& b : backs)
    {
        QoObjectBase* def = Struct_New();
        Member(def, "v")->SetReal(b.code);
        RollbackInput_Clear();
        RollbackInput_DefineFromStruct(def);
        RollbackInput_Resize(1);
        RollbackInput_AllCurrent().assign(size_t(RollbackInput_Size()), 0);
        RollbackInput_PutBits(RollbackInput_AllCurrent().data(), 0, RollbackInput_Width(b.code), b.packed);
        RollbackInput_CommitFrame();
        ScopedValue s;
        RollbackInput_BuildStruct(&s, 0, false);
        EXPECT_DOUBLE_EQ(s.pObj->GetMemberByName("v")->ToReal(), b.value) << b.code;
    }
    // Too wide for four players in 30 bytes: refused, nothing changed.
    QoObjectBase* wide = Struct_New();
    for (const char* name : {"a1", "a2"})
        Member(wide, name)->SetReal(40960);
    const int32_t before = RollbackInput_Size();
    RollbackInput_DefineFromStruct(wide);
    EXPECT_EQ(RollbackInput_Size(), before);
    EXPECT_TRUE(ErrorSeen("more than a rollback game can carry"));
}

// ---- built-ins ----

TEST_F(RollbackGame, BuiltinsAnswerAsTheirTableSays)
{
    FixtureGame game;
    MakeGame(game, 0);
    ASSERT_TRUE(Begin(game));
    struct Case
    {
        const char* name;
        std::vector<ScopedValue> args;
        const char* error; // part of the runtime error, or null
    };
    EXPECT_EQ(CallBuiltin("rollback_sync_on_frame").ToBool(), false);
    ScopedValue confirmed;
    ASSERT_TRUE(
        Variable_GetBuiltin(nullptr, Variable_FindBuiltin("rollback_confirmed_frame"), ARRAY_INDEX_NONE, &confirmed));
    EXPECT_EQ(confirmed.ToReal(), -1);
    g_CommandLine.parameters.push_back("api_env=games.example");
    ScopedValue server;
    ASSERT_TRUE(Variable_GetBuiltin(nullptr, Variable_FindBuiltin("rollback_api_server"), ARRAY_INDEX_NONE, &server));
    EXPECT_EQ(server.Text(), "https://games.example");
    g_CommandLine.parameters.pop_back();
    const Case before[] = {
        {"rollback_get_input",
         {},
         "Do not read player input before the game has started. Call to rollback_get_input()."},
        {"rollback_get_info", {}, "Do not read player info before the game has started. Call to rollback_get_info()."},
        {"rollback_set_player_prefs",
         {1},
         "rollback_use_player_prefs must be called before rollback_set_player_prefs."},
    };
    for (const Case& c : before)
    {
        g_errors.clear();
        std::vector<ScopedValue> args = c.args;
        CallBuiltin(c.name, args);
        EXPECT_TRUE(ErrorSeen(c.error)) << c.name;
    }
    EXPECT_EQ(Rollback_Session(), nullptr);
    // A count outside 1 to 4 is reported and the sync test goes on with it: every player has its record.
    g_errors.clear();
    CallBuiltin("rollback_create_game", {5});
    EXPECT_TRUE(ErrorSeen("rollback_create_game, number of players set to 5 but must be in the range 1 to 4."));
    ASSERT_NE(Rollback_Session(), nullptr);
    Frames(2);
    EXPECT_TRUE(g_Rollback.running);
    g_errors.clear();
    ScopedValue fifth = CallBuiltin("rollback_get_input", {4});
    EXPECT_TRUE(fifth.Is(ValueKind::Object));
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    CallBuiltin("rollback_leave_game");
    Frames(1);
    EXPECT_EQ(Rollback_Session(), nullptr);
    // No player at all: reported, and the session runs no frame (there is no local player to give input).
    g_Rollback = RollbackState();
    g_errors.clear();
    CallBuiltin("rollback_create_game", {0});
    EXPECT_TRUE(ErrorSeen("rollback_create_game, number of players set to 0 but must be in the range 1 to 4."));
    ASSERT_NE(Rollback_Session(), nullptr);
    Frames(2);
    EXPECT_EQ(g_Rollback.currentFrame, 0);
    CallBuiltin("rollback_leave_game");
    Frames(1);
    EXPECT_EQ(Rollback_Session(), nullptr);
    g_Rollback = RollbackState();
    g_errors.clear();
    CallBuiltin("rollback_create_game", {ScopedValue(2), Bool(false)});
    EXPECT_EQ(g_errors, std::vector<std::string>{"Multiplayer rollback is only supported in the velmora target."});
    EXPECT_EQ(Rollback_Session(), nullptr);
    CallBuiltin("rollback_join_game");
    EXPECT_NE(m_lines.text.find("Warning: You can only join multiplayer games in the velmora target.\n"),
              std::string::npos);
    g_errors.clear();
    const Case after[] = {
        {"rollback_define_input", {}, "rollback_define_input must be called before rollback_create_game"},
        {"rollback_use_manual_start", {}, "rollback_use_manual_start must be called before"},
        {"rollback_use_player_prefs", {}, "rollback_use_player_prefs must be called before"},
        {"rollback_define_mock_input", {}, "rollback_define_mock_input must be called before"},
    };
    for (const Case& c : after)
    {
        g_errors.clear();
        std::vector<ScopedValue> args = c.args;
        CallBuiltin(c.name, args);
        EXPECT_TRUE(ErrorSeen(c.error)) << c.name;
    }
    // Preferences: encoded, echoed by the session as an event and decoded back.
    g_Rollback = RollbackState();
    ScopedValue prefs;
    prefs.pObj = Struct_New();
    prefs.kind = KindWord(ValueKind::Object);
    Member(prefs.pObj, "colour")->SetString("teal");
    CallBuiltin("rollback_use_player_prefs", {prefs});
    EXPECT_TRUE(g_Rollback.localPrefs.set);
    CallBuiltin("rollback_create_game", {ScopedValue(1), Bool(false)});
    ASSERT_NE(Rollback_Session(), nullptr);
    Frames(1);
    ScopedValue back = CallBuiltin("rollback_get_player_prefs", {0});
    ASSERT_TRUE(back.Is(ValueKind::Object));
    EXPECT_EQ(ScopedValue(*back.pObj->GetMemberByName("colour")).Text(), "teal");
    EXPECT_NE(m_lines.text.find("Starting in single player mode.\n"), std::string::npos);
    CallBuiltin("rollback_start_game");
    Frames(1);
    EXPECT_TRUE(g_Rollback.running);
    CallBuiltin("rollback_leave_game");
    Frames(1);
    EXPECT_NE(m_lines.text.find("Resetting the game state\n"), std::string::npos);
    EXPECT_EQ(Rollback_Session(), nullptr);
}

} // namespace

namespace
{

// Every session event code: its console line, the event id scripts read, a parameter member, and whether it ends the
// game (the next step resets it).
TEST_F(RollbackGame, SessionEventsBecomeLinesEventsAndEffects)
{
    FixtureGame game;
    MakeGame(game, 1);
    ASSERT_TRUE(Begin(game));
    Rollback::SessionListener* listener = Rollback_Listener();
    struct Case
    {
        int32_t code;
        std::vector<int32_t> ints; // the int32 fields after the code
        const char* text;          // the text field of 1011, 1012, 1013
        const char* line;
        const char* member; // a parameter member, or null
        bool ends;
    } cases[] = {
        {1000, {1}, nullptr, "Connected to player 1.\n", "player_id", false},
        {1001, {1, 1, 5}, nullptr, "Synchronizing with player 1, progress: 20%\n", "total", false},
        {1002, {1}, nullptr, "Synchronized with player 1.\n", "player_id", false},
        {1004, {1}, nullptr, "Disconnected from player 1.\n", "player_id", false},
        {1006, {1, 900}, nullptr, "Connection to player 1 interrupted, timeout: 900\n", "timeout", false},
        {1007, {1}, nullptr, "Connection to player 1 resumed.\n", "player_id", false},
        {1008, {}, nullptr, "Game is full!\n", nullptr, true},
        {1009, {1, 2}, nullptr, "Server says you are player 1 of total 2 players.\n", "num_players", false},
        {1010, {}, nullptr, "Client version unsupported\n", nullptr, true},
        {1011, {}, "old", "Unsupported protocol version. Error: old\n", nullptr, true},
        {1012, {}, "over", "The game has ended. Error: over\n", nullptr, true},
        {1013, {0, -1}, "hi", "Received chat message from player 0 to everyone: \"hi\".\n", "message", false},
        {1015, {}, nullptr, "Latency too high, not allowed to join game.\n", nullptr, true},
    };
    for (const Case& c : cases)
    {
        g_Rollback.endRequested = false;
        m_lines.text.clear();
        Rollback::SessionEvent e;
        e.code = c.code;
        std::memcpy(&e.u, c.ints.data(), c.ints.size() * 4);
        if (c.code == 1011) std::snprintf(e.u.protocolUnsupported.text, 256, "%s", c.text);
        if (c.code == 1012) std::snprintf(e.u.gameEnded.text, 256, "%s", c.text);
        if (c.code == 1013) std::snprintf(e.u.chat.text, 128, "%s", c.text);
        listener->OnEvent(e);
        EXPECT_EQ(m_lines.text, c.line) << c.code;
        EXPECT_EQ(g_Rollback.eventId, c.code);
        if (c.member)
        {
            ASSERT_NE(g_Rollback.eventParam, nullptr);
            EXPECT_TRUE(g_Rollback.eventParam->GetMemberByName(c.member)) << c.code;
        }
        EXPECT_EQ(g_Rollback.endRequested, c.ends) << c.code;
    }
    // Walkers heard every one of them as Other 78.
    size_t heard = 0;
    for (const std::string& t : game::LogTexts(7))
        if (t.find("Other_78") != std::string::npos) ++heard;
    EXPECT_EQ(heard, std::size(cases));

    // A time sync holds the step back: only the collector runs until it passes.
    Rollback::SessionEvent wait;
    wait.code = 1005;
    wait.u.timeSync.framesAhead = 3;
    g_Rollback.eventId = 0;
    listener->OnEvent(wait);
    EXPECT_EQ(g_Rollback.eventId, 0) << "no script event";
}

TEST_F(RollbackGame, PersistentReferencesOutsideTheStateAreReported)
{
    FixtureGame game;
    MakeGame(game, 2);
    ASSERT_TRUE(Begin(game));
    std::vector<CInstance*> managed = Managed();
    managed[0]->m_instanceFlags |= INSTANCE_FLAG_PERSISTENT;
    Instance_MakeReference(*Member(managed[0], "target"), 100100); // the unmanaged Probe
    Instance_MakeReference(*Member(managed[0], "mate"), managed[1]->m_id);
    QoObjectBase* shared = Struct_New();
    Instance_MakeReference(*Member(shared, "inner"), 100100);
    SetObj(Member(managed[0], "a"), shared);
    SetObj(Member(managed[0], "b"), shared); // walked once
    m_lines.text.clear();
    Rollback_CheckPersistentReferences();
    const std::string warning = "Warning! Object referenced in variable '";
    size_t count = 0;
    for (size_t at = m_lines.text.find(warning); at != std::string::npos; at = m_lines.text.find(warning, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << m_lines.text;
    EXPECT_NE(m_lines.text.find(warning + "target'"), std::string::npos);
    EXPECT_NE(m_lines.text.find(warning + "inner'"), std::string::npos);
}

} // namespace

namespace
{

// A room change asked for during a simulated frame waits for the session's sync on frame, then the players are made
// again in the new room and hear the start event with first_start false; a time sync holds the frames back.
TEST_F(RollbackGame, RoomChangesSynchroniseAndTimeSyncWaits)
{
    int32_t walker = -1;
    FixtureGame game;
    MakeGame(game, 0, &walker);
    gamedata::RoomDesc second{.name = "second"};
    second.layers.push_back(gamedata::LayerDesc{.name = std::string("Instances"), .id = 9, .type = 2});
    const int32_t secondRoom = game.Room(second);
    SyncTestGame(this, false, walker);
    static bool asked = false;
    asked = false;
    game::On("Walker", kStep,
             [secondRoom](CInstance* self, const EventRecord&)
             {
                 if (!self->GetMemberByName("player_id")) return;
                 PlayerStep(self, false);
                 if (!asked && g_Rollback.currentFrame == 20)
                 {
                     asked = true;
                     g_RunState.newRoom = secondRoom;
                 }
             });
    ASSERT_TRUE(Begin(game));
    Frames(40);
    EXPECT_NE(m_lines.text.find("Success sync_on_frame: 20, change room to " + std::to_string(secondRoom) + ".\n"),
              std::string::npos)
        << m_lines.text.substr(0, 3000);
    EXPECT_EQ(Run_CurrentRoomIndex(), secondRoom);
    ASSERT_EQ(Managed().size(), 2u) << "the players are made again in the new room";
    ASSERT_NE(g_Rollback.eventParam, nullptr);
    EXPECT_FALSE(g_Rollback.eventParam->GetMemberByName("first_start")->ToBool());
    auto* backend = dynamic_cast<Rollback::SyncTestBackend*>(Rollback_Session()->GetBackend());
    EXPECT_EQ(backend->Mismatches(), 0);

    // Three frames ahead at the room's speed: the next steps run no frame until the wait is over.
    Rollback::SessionEvent wait;
    wait.code = 1005;
    wait.u.timeSync.framesAhead = 3;
    Rollback_Listener()->OnEvent(wait);
    const int64_t before = g_Rollback.currentFrame;
    Frames(1);
    EXPECT_EQ(g_Rollback.currentFrame, before);
    Frames(10);
    EXPECT_GT(g_Rollback.currentFrame, before);
}

} // namespace

namespace
{

// Gamepad sources pack into the records and read back through rollback_get_input (pressed and released from the
// record before); a sync test's mock definition reads the local devices straight for its player.
TEST_F(RollbackGame, GamepadAndMockInputsReadBackThroughTheBuiltins)
{
    int32_t walker = -1;
    FixtureGame game;
    MakeGame(game, 0, &walker);
    game::OnRoomCode(0,
                     [walker]
                     {
                         ScopedValue def;
                         def.pObj = Struct_New();
                         def.kind = KindWord(ValueKind::Object);
                         Member(def.pObj, "jump")->SetReal(32769);  // face button 1
                         Member(def.pObj, "brake")->SetReal(32775); // left trigger
                         Member(def.pObj, "steer")->SetReal(32785); // left stick, horizontal
                         Member(def.pObj, "w")->SetReal(87);
                         CallBuiltin("rollback_define_input", {def});
                         ScopedValue mock;
                         mock.pObj = Struct_New();
                         mock.kind = KindWord(ValueKind::Object);
                         Member(mock.pObj, "m_jump")->SetReal(32769);
                         Member(mock.pObj, "m_brake")->SetReal(32776); // right trigger
                         Member(mock.pObj, "m_steer")->SetReal(32786); // left stick, vertical (reads inverted)
                         Member(mock.pObj, "m_key")->SetReal(65);
                         CallBuiltin("rollback_define_mock_input", {1, mock});
                         CallBuiltin("rollback_define_player", {walker});
                         CallBuiltin("rollback_create_game", {2});
                     });
    ASSERT_TRUE(Begin(game));
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    EXPECT_NE(m_lines.text.find("Pushing 'steer' with keycode '32785' to input definition"), std::string::npos);
    EXPECT_NE(m_lines.text.find("Pushing 'm_key' with keycode '65' to mock input definition for player_id 1.\n"),
              std::string::npos);
    EXPECT_EQ(RollbackInput_Size(), (1 + 8 + 9 + 1 + 7) / 8);
    GamepadDevice* pad = Gamepad_Get(0);
    ASSERT_NE(pad, nullptr);
    pad->SetConnected(true);
    auto setPad = [&](float button, float axis0, float axis1)
    {
        std::vector<float> buttons(size_t(pad->ButtonCount()), button), axes(size_t(pad->AxisCount()), 0.0f);
        ASSERT_GE(axes.size(), 2u);
        axes[0] = axis0;
        axes[1] = axis1;
        pad->SetValues(buttons.data(), axes.data());
    };
    Frames(2);
    ASSERT_TRUE(g_Rollback.running);
    auto read = [](int32_t player)
    {
        ScopedValue in = CallBuiltin("rollback_get_input", {player});
        std::map<std::string, double> out;
        for (const char* name : {"jump", "jump_pressed", "jump_released", "brake", "steer", "w", "m_jump",
                                 "m_jump_pressed", "m_brake", "m_steer", "m_key", "m_key_pressed"})
            if (in.pObj && in.pObj->HasMember(name)) out[name] = in.pObj->GetMemberByName(name)->ToReal();
        return out;
    };
    // Pressed: every button full, the stick at (0.5, 0.25), A held.
    setPad(1.0f, 0.5f, 0.25f);
    IO_OnKeyDown(65, false);
    Frames(1);
    std::map<std::string, double> p0 = read(0), p1 = read(1);
    EXPECT_EQ(p0["jump"], 1);
    EXPECT_EQ(p0["jump_pressed"], 1);
    EXPECT_EQ(p0["brake"], 1);
    EXPECT_DOUBLE_EQ(p0["steer"], 0.5);
    EXPECT_EQ(p0.count("m_jump"), 0u) << "mocks are only for their player";
    EXPECT_EQ(p1["m_jump"], 1);
    EXPECT_EQ(p1["m_brake"], 1);
    EXPECT_DOUBLE_EQ(p1["m_steer"], -0.25);
    EXPECT_EQ(p1["m_key"], 1);
    EXPECT_EQ(p1["m_key_pressed"], 1);
    // Held a frame longer: no longer pressed.
    setPad(1.0f, 0.5f, 0.25f);
    Frames(1);
    p0 = read(0);
    EXPECT_EQ(p0["jump"], 1);
    EXPECT_EQ(p0["jump_pressed"], 0);
    // Let go: released once, the trigger half down packs 125 and reads 0.5.
    setPad(0.0f, -1.0f, 0.0f);
    pad->buttons[size_t(Gamepad_MapButtonCode(0, 32775))] = 0.5f;
    IO_OnKeyUp(65);
    Frames(1);
    p0 = read(0);
    p1 = read(1);
    EXPECT_EQ(p0["jump"], 0);
    EXPECT_EQ(p0["jump_released"], 1);
    EXPECT_DOUBLE_EQ(p0["brake"], 0.5);
    EXPECT_DOUBLE_EQ(p0["steer"], -1);
    EXPECT_EQ(p1["m_jump"], 0);
    EXPECT_EQ(p1["m_key"], 0);
    pad->SetConnected(false);
    auto* backend = dynamic_cast<Rollback::SyncTestBackend*>(Rollback_Session()->GetBackend());
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Mismatches(), 0);
}

// Peer-to-peer sessions wait until every player has an avatar: a player without an info record, without its sprite or
// with a 1 x 1 sprite is not ready; local players get 64 x 64 placeholders.
TEST_F(RollbackGame, PlayersAreReadyOnlyWithTheirAvatars)
{
    int32_t walker = -1;
    FixtureGame game;
    MakeGame(game, 0, &walker);
    SyncTestGame(this, false, walker);
    Rollback::SessionListener* listener = Rollback_Listener();
    EXPECT_TRUE(listener->IsReady()) << "no players yet";
    ASSERT_TRUE(Begin(game));
    Frames(1);
    EXPECT_TRUE(listener->IsReady());
    ScopedValue info = CallBuiltin("rollback_get_info", {1});
    ASSERT_TRUE(info.Is(ValueKind::Object));
    const double avatar = info.pObj->GetMemberByName("player_avatar_sprite")->ToReal();
    EXPECT_EQ(CallBuiltin("sprite_get_width", {avatar}).ToReal(), 64);
    EXPECT_EQ(CallBuiltin("sprite_get_height", {avatar}).ToReal(), 64);

    CSprite* sprite = Sprite_Get(int32_t(avatar));
    ASSERT_NE(sprite, nullptr);
    const uint32_t pixel = 0xFFFFFFFFu;
    sprite->LoadFromPixels(&pixel, 1, 1, 1, false, false, false, 0, 0, true);
    EXPECT_FALSE(listener->IsReady()) << "a 1 x 1 avatar is still loading";
    CallBuiltin("sprite_delete", {avatar});
    EXPECT_FALSE(listener->IsReady()) << "the avatar is gone";
    RollbackPlayerInfo kept = g_Rollback.playerInfos[1];
    kept.avatarSprite = Sprite_AddNew();
    const std::vector<uint32_t> square(64 * 64, 0xFF0000FFu);
    ASSERT_TRUE(
        Sprite_Get(kept.avatarSprite)->LoadFromPixels(square.data(), 64, 64, 1, false, false, false, 0, 0, true));
    g_Rollback.playerInfos.erase(1);
    EXPECT_FALSE(listener->IsReady()) << "no info record";
    g_Rollback.playerInfos[1] = kept;
    EXPECT_TRUE(listener->IsReady());
}

} // namespace

namespace
{

// With rollback_log and rollback_log_file on, the library's lines go to "log-<pid>.log" in the save area (each
// starting with the seconds and milliseconds since the first line), not to standard output. The settings are read
// once per process, so the game runs in a fresh process of this test program.
TEST_F(RollbackGame, LogGoesToAFileInTheSaveArea)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int32_t walker = -1;
    FixtureGame game;
    MakeGame(game, 0, &walker);
    SyncTestGame(this, false, walker);
    auto run = [&]
    {
        setenv("rollback_log", "1", 1);
        setenv("rollback_log_file", "TRUE", 1);
        std::string problem;
        testing::internal::CaptureStdout();
        if (!Begin(game)) problem = "the game did not start";
        Frames(3);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string path = Run_GetSavePrePend() + "log-" + std::to_string(getpid()) + ".log";
        std::ifstream in(path);
        std::string line, first;
        size_t lines = 0, saved = 0;
        while (problem.empty() && std::getline(in, line))
        {
            if (line.empty()) continue;
            if (!lines++) first = line;
            size_t dot = line.find('.');
            const bool prefix = dot != std::string::npos && dot > 0 && line.size() > dot + 7 &&
                                line.find_first_not_of("0123456789") == dot &&
                                line.find_first_not_of("0123456789", dot + 1) == dot + 4 &&
                                line.compare(dot + 4, 3, " : ") == 0;
            if (!prefix) problem = "a line without the time: " + line;
            if (line.find("=== Saved frame info") != std::string::npos) ++saved;
        }
        if (problem.empty() && !lines) problem = "no log file at " + path;
        if (problem.empty() && saved < 3) problem = "too few saved frames in the log";
        if (problem.empty() && out.find("Saved frame info") != std::string::npos) problem = "the log went to stdout";
        if (problem.empty() && first.compare(0, 2, "0.") != 0) problem = "the first line is late: " + first;
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
        std::fprintf(stderr, "%s\n", problem.empty() ? "log file as expected" : problem.c_str());
        std::_Exit(problem.empty() ? 0 : 3);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "log file as expected");
}

} // namespace
