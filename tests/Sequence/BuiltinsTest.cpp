// The sequence and animation-curve built-ins: one table of calls with their results and reports, then the
// constructors, track queries and keyframe maps.
#include "SequenceTestFixture.h"

#include "Function/Function_Resource.h"
#include "Sequence/Sequence_Instance.h"
#include "Support/DS_Map.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

// The arguments are taken over from the list (its elements are left undefined), used, and freed.
RValue Call(BuiltinFunctionPtr fn, std::initializer_list<RValue> list)
{
    std::vector<RValue> args;
    // An initializer_list hands out const elements only, so the cast is what allows them to be
    // moved instead of copied.
    for (const RValue& a : list)
        args.push_back(std::move(const_cast<RValue&>(a)));
    RValue result;
    fn(result, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& a : args)
        a.Free();
    // The result belongs to the caller, who frees it when it holds a string or an object.
    return result;
}

// Gives -999 for anything that is not a real. No test here expects that number, so an undefined or
// object result fails the comparison and cannot pass as 0 or -1.
double Real(const RValue& v)
{
    return v.Is(ValueKind::Real) ? v.ToReal() : -999;
}

} // namespace

TEST_F(SequenceTest, SequenceBuiltinsReadWriteAndReport)
{
    // The three creations fill slots 0, 1 and 2, which the rows below use by number. Slot 0 is
    // marked as game data, so it refuses to be destroyed, and slot 1 has the same name, so a
    // lookup by name has two candidates.
    CSequence* game = Sequence_Create();
    game->fromGameData = true;
    game->name = Sequence_CopyText("intro");
    CSequence* twin = Sequence_Create();
    twin->name = Sequence_CopyText("intro");
    RValue made = Call(&F_SequenceCreate, {});
    ASSERT_TRUE(made.Is(ValueKind::Object));
    // A borrowed pointer: made holds the object until the end of the test, so it is freed last.
    auto* s = static_cast<CSequence*>(made.pObj);
    EXPECT_EQ(s->index, 2);

    // The rows run in order and build on each other: a getter reads what the setter above it
    // stored, and the row after the destroy expects the twin to be gone. Moving or removing a row
    // can change the results of later ones.
    struct Case
    {
        const char* what;
        std::function<RValue()> call;
        double result;
        const char* report; // null: none
    } cases[] = {
        {"length -5 stores 0",
         [&] {
             return Call(&F_SequenceLength, {Obj(s), Num(-5)});
         },
         -1, nullptr},
        {"get length", [&] { return Call(&F_SequenceGetLength, {Num(2)}); }, 0, nullptr},
        {"length 42",
         [&] {
             // The fraction is dropped, 42.7 to 42. This row names the sequence by index and the
             // next one by object, which shows that both reach the same sequence.
             return Call(&F_SequenceLength, {Num(2), Num(42.7)});
         },
         -1, nullptr},
        {"get length 42", [&] { return Call(&F_SequenceGetLength, {Obj(s)}); }, 42, nullptr},
        {"fps negative stores 0",
         [&] {
             return Call(&F_SequenceFps, {Obj(s), Num(-3)});
         },
         -1, nullptr},
        {"get fps", [&] { return Call(&F_SequenceGetFps, {Obj(s)}); }, 0, nullptr},
        {"loopmode",
         [&] {
             return Call(&F_SequenceLoopmode, {Obj(s), Num(2)});
         },
         -1, nullptr},
        {"get loopmode", [&] { return Call(&F_SequenceGetLoopmode, {Obj(s)}); }, 2, nullptr},
        {"get length by name: lower slot", [&] { return Call(&F_SequenceGetLength, {Str("intro")}); }, 0, nullptr},
        {"missing sequence: no error", [&] { return Call(&F_SequenceGetLength, {Num(9)}); }, -1, nullptr},
        {"wrong count", [&] { return Call(&F_SequenceGetFps, {}); }, -1,
         "sequence_get_fps() - wrong number of arguments"},
        {"exists", [&] { return Call(&F_SequenceExists, {Obj(s)}); }, 1, nullptr},
        {"exists index", [&] { return Call(&F_SequenceExists, {Num(7)}); }, 0, nullptr},
        {"get missing", [&] { return Call(&F_SequenceGet, {Num(7)}); }, -1,
         "sequence_get() - specified sequence not valid"},
        {"destroy game data", [&] { return Call(&F_SequenceDestroy, {Num(0)}); }, -1,
         "sequence_destroy() - can't delete a sequence created in the IDE"},
        {"destroy missing", [&] { return Call(&F_SequenceDestroy, {Num(7)}); }, -1,
         "sequence_destroy() - specified sequence not valid"},
        {"destroy wrong count", [&] { return Call(&F_SequenceDestroy, {}); }, -1,
         "sequence_destroy() - requires a sequence ID or object"},
        {"destroy", [&] { return Call(&F_SequenceDestroy, {Obj(twin)}); }, -1, nullptr},
        {"destroyed no longer exists", [&] { return Call(&F_SequenceExists, {Obj(twin)}); }, 0, nullptr},
        {"track type 12", [&] { return Call(&F_SequenceTrackNew, {Num(12)}); }, -1, "Unsupported track type"},
        {"keyframe type 9", [&] { return Call(&F_SequenceKeyframeNew, {Num(9)}); }, -1, "Unsupported keyframe type"},
        {"key type 11", [&] { return Call(&F_SequenceKeyframedataNew, {Num(11)}); }, -1, "Unsupported keyframe type"},
        {"key no type", [&] { return Call(&F_SequenceKeyframedataNew, {}); }, -1,
         "sequencekeyframedata_new() - requires a type parameter"},
        {"curve destroy bad", [&] { return Call(&F_AnimcurveDestroy, {Num(5)}); }, -1,
         "animcurve_destroy() - specified curve not valid"},
        {"curve exists past the table", [&] { return Call(&F_AnimcurveExists, {Num(50)}); }, 0, nullptr},
        {"evaluate not a channel",
         [&] {
             // A sequence is an object too, so the built-in has to check the kind of object and
             // not only that it got one. The result is then 0, unlike the -1 of the other
             // failures.
             return Call(&F_AnimcurveChannelEvaluate, {Obj(s), Num(0.5)});
         },
         0, "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
    };
    for (const Case& c : cases)
    {
        // The list is shared by the rows, so it is emptied first and its size counts this call's
        // reports alone.
        Errors().clear();
        RValue r = c.call();
        EXPECT_EQ(Real(r), c.result) << c.what;
        r.Free();
        if (c.report)
        {
            // Stops here when nothing was reported, as the next line reads the first entry.
            ASSERT_EQ(Errors().size(), 1u) << c.what;
            EXPECT_NE(Errors()[0].find(c.report), std::string::npos) << c.what << ": " << Errors()[0];
        }
        else
            EXPECT_TRUE(Errors().empty()) << c.what << ": " << (Errors().empty() ? "" : Errors()[0]);
    }
    // The refused destroy left slot 0 alone, and the accepted one emptied slot 1 without moving
    // the sequence in slot 2.
    EXPECT_EQ(Sequence_Get(0), game);
    EXPECT_EQ(Sequence_Get(1), nullptr);
    Call(&F_SequenceName, {Obj(s), Str("renamed")});
    RValue got = Call(&F_SequenceGetName, {Obj(s)});
    EXPECT_STREQ(got.GetString(), "renamed");
    got.Free();
    made.Free();
}

TEST_F(SequenceTest, TrackKeyframeAndCurveBuiltins)
{
    RValue t = Call(&F_SequenceTrackNew, {Num(6)});
    ASSERT_TRUE(t.Is(ValueKind::Object));
    auto* track = static_cast<CSequenceBaseTrack*>(t.pObj);
    EXPECT_EQ(track->type, TrackType::String);
    // A new track comes with a keyframe store, so keys can be added without setting one up.
    ASSERT_NE(track->keyframeStore, nullptr);
    // A track can be named by its id as well as by its object.
    EXPECT_EQ(Real(Call(&F_SequenceTrackGetType, {Num(track->trackId)})), 6);
    // A keyframe holds its keys in a map from channel to key. This one has a single text key on
    // channel 0, placed at time 4.
    KeyChannelMap map;
    map.Init(1);
    auto* key = new CStringTrackKey();
    key->value = Sequence_CopyText("hello");
    map.Insert(0, key);
    track->keyframeStore->AddKeyframe(4, 2, false, false, map);
    EXPECT_EQ(Real(Call(&F_SequenceTrackGetNumkeyframes, {Obj(track)})), 1);
    RValue m = Call(&F_SequenceTrackGetKeyframe, {Obj(track), Num(0)});
    // The built-in returns the index of a new map, not the map itself.
    CDS_Map* ds = DsMap_Get(int32_t(Real(m)));
    ASSERT_NE(ds, nullptr);
    RValue value = Str("value"), time = Str("key");
    EXPECT_STREQ(ds->Find(value)->value.GetString(), "hello");
    // The map's "key" entry holds the keyframe's time.
    EXPECT_EQ(ds->Find(time)->value.ToReal(), 4.0);
    value.Free();
    time.Free();
    // The map is made for the caller, who has to destroy it by its index.
    DsMap_DestroyByIndex(int32_t(Real(m)));
    // There is one keyframe, so index 1 is past the end and gives -1, which is no map.
    EXPECT_EQ(Real(Call(&F_SequenceTrackGetKeyframe, {Obj(track), Num(1)})), -1);

    RValue c = Call(&F_AnimcurveCreate, {});
    auto* curve = static_cast<CAnimCurve*>(c.pObj);
    RValue ch = Call(&F_AnimcurveChannelNew, {});
    auto* channel = static_cast<CAnimCurveChannel*>(ch.pObj);
    channel->name = Sequence_CopyText("x");
    // The first point keeps its defaults and the second is at 1 with value 10, so the channel is a
    // straight line from 0 to 10.
    auto* p0 = new CCurvePoint();
    auto* p1 = new CCurvePoint();
    p1->posx = 1;
    p1->value = 10;
    channel->SetPoints({p0, p1});
    curve->SetChannels({channel});
    EXPECT_EQ(Real(Call(&F_AnimcurveGetChannelIndex, {Obj(curve), Str("x")})), 0);
    EXPECT_EQ(Real(Call(&F_AnimcurveGetChannelIndex, {Obj(curve), Str("y")})), -1);
    RValue byName = Call(&F_AnimcurveGetChannel, {Num(curve->index), Str("x")});
    EXPECT_EQ(byName.pObj, channel);
    // Gives up this one result. The channel is used again below, so freeing it here must not
    // destroy it.
    byName.Free();
    // Drops what the calls above may have reported, so the one entry counted below comes from the
    // index that is out of range.
    Errors().clear();
    EXPECT_EQ(Real(Call(&F_AnimcurveGetChannel, {Obj(curve), Num(1)})), -1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("specified channel index out of range"), std::string::npos);
    // Positions outside the points take the nearest end: -1 gives 0 and 2 gives 10. Between them
    // the value is interpolated, 0.25 of the way from 0 to 10 being 2.5.
    EXPECT_EQ(Real(Call(&F_AnimcurveChannelEvaluate, {Obj(channel), Num(-1)})), 0);
    EXPECT_EQ(Real(Call(&F_AnimcurveChannelEvaluate, {Obj(channel), Num(2)})), 10);
    EXPECT_EQ(Real(Call(&F_AnimcurveChannelEvaluate, {Obj(channel), Num(0.25)})), 2.5);
    EXPECT_EQ(Real(Call(&F_AnimcurveExists, {Obj(curve)})), 1);
    Call(&F_AnimcurveDestroy, {Obj(curve)});
    // The destroyed curve is still held by c, so it can be passed here; what changed is that it no
    // longer counts as existing.
    EXPECT_EQ(Real(Call(&F_AnimcurveExists, {Obj(curve)})), 0);
    t.Free();
    c.Free();
    ch.Free();
}
