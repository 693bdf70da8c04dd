// The sequence and animation-curve members of the "Resource.." family: sequence assets, their tracks and keyframes,
// the constructors of tracks, keyframes and keys, the instance override, and animation curves and channels.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Instance.h"
#include "Support/DS_Map.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace resource_args;

namespace
{

// Script calls on sequences, tracks, keyframes and animation curves are resolved to engine objects
// here, and the answers go back as numbers, arrays, maps or struct values. The usual path sets a
// default result (-1, or 0 in a few places), checks the argument count, and finds the object of
// argument 0 through SequenceOf, TrackOf or CurveOf. Because the default is set first, an early
// return needs no result of its own. A struct from a script is cast only after its kind number has
// been checked. Objects reach the script through Sequence_ObjectValue.
void SetMinusOne(RValue& result)
{
    result.SetReal(-1);
}

// Refuses a wrong argument count with the built-in's message.
bool Count(int argc, int wanted, const char* message)
{
    // The count must match exactly, so extra arguments are refused as well as missing ones. The
    // caller must return on false; its default result is already in place.
    if (argc == wanted) return true;
    Error_ReportText(message);
    return false;
}

// This test is what makes the static_casts in this code valid: the value must be an object, not
// null, and carry the kind number of the class it is cast to. Keep it ahead of any new cast.
bool IsStructOfKind(const RValue& v, int32_t kind)
{
    return v.Is(ValueKind::Object) && v.pObj && v.pObj->KindIndex() == kind;
}

// A struct of kind 8 gives that object; another struct null; a string the first sequence of that name; anything
// else an index of the table.
CSequence* SequenceOf(RValue* args, int argc, int n)
{
    const RValue& v = Builtin_ArgArray(args, argc, n)[n];
    // A struct is settled here in full, so one of the wrong kind gives null and is not tried as a
    // number afterwards.
    if (v.Is(ValueKind::Object))
        return IsStructOfKind(v, SequenceKind::Sequence) ? static_cast<CSequence*>(v.pObj) : nullptr;
    if (v.Is(ValueKind::String)) return Sequence_Get(Sequence_FindIndex(v.GetString()));
    return Sequence_Get(Int(args, argc, n));
}

// Takes a track struct or a number, which is looked up in the track map. Unlike SequenceOf it has
// no lookup by name. A struct of another kind gives null.
CSequenceBaseTrack* TrackOf(RValue* args, int argc, int n)
{
    const RValue& v = Builtin_ArgArray(args, argc, n)[n];
    if (v.Is(ValueKind::Object))
        return IsStructOfKind(v, SequenceKind::Track) ? static_cast<CSequenceBaseTrack*>(v.pObj) : nullptr;
    return TrackMap_Find(Int(args, argc, n));
}

// A struct of kind 11, or a curve index; refused (null, bad) for another struct.
CAnimCurve* CurveOf(RValue* args, int argc, int n, bool& badStruct)
{
    const RValue& v = Builtin_ArgArray(args, argc, n)[n];
    // Cleared first, so it ends up true only for a struct of the wrong kind. An unknown index
    // gives null with badStruct false, and F_AnimcurveGetChannel treats the two cases differently.
    badStruct = false;
    if (v.Is(ValueKind::Object))
    {
        if (IsStructOfKind(v, SequenceKind::AnimCurve)) return static_cast<CAnimCurve*>(v.pObj);
        badStruct = true;
        return nullptr;
    }
    return AnimCurve_Get(Int(args, argc, n));
}

// Follows the next links of one level only: the children of a track are left out, and a script
// gets them by asking that track in turn. A null first track gives an empty array.
void TrackIds(RValue& result, CSequenceBaseTrack* first)
{
    std::vector<int32_t> ids;
    for (CSequenceBaseTrack* t = first; t; t = t->next)
        ids.push_back(t->trackId);
    SetNumberArray(result, ids.data(), int32_t(ids.size()));
}

// The key classes of the constructor type numbers; false for the unsupported ones.
bool KeyClassOfType(int32_t type, KeyClass& out)
{
    // Types 15 and 16 are answered here, before the track table is asked. Only the keyframe and
    // key constructors come through this function, so this does not make them acceptable to
    // F_SequenceTrackNew.
    if (type == 15)
    {
        out = KeyClass::MessageEvent;
        return true;
    }
    if (type == 16)
    {
        out = KeyClass::Moment;
        return true;
    }
    return TrackType_KeyClass(type, out);
}

} // namespace

// ---- Sequence assets ----

void F_SequenceCreate(PW_BUILTIN_ARGS)
{
    // Stays as the answer if the creation fails. The argument count is not checked here, so extra
    // arguments are ignored.
    SetMinusOne(result);
    CSequence* s = Sequence_Create();
    if (!s)
    {
        Error_ReportText("sequence_create() - could not create new sequence");
        return;
    }
    Sequence_ObjectValue(s, result);
}

void F_SequenceDestroy(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "sequence_destroy() - requires a sequence ID or object")) return;
    CSequence* s = SequenceOf(args, argc, 0);
    // A struct held by a script can still point to a sequence that is no longer registered, so
    // finding a pointer is not enough and the table is asked as well.
    if (!s || !Sequence_PointerExists(s))
    {
        Error_ReportText("sequence_destroy() - specified sequence not valid");
        return;
    }
    if (s->fromGameData)
    {
        Error_ReportText("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    // The result stays -1 after a successful destroy too, so a script cannot read success from it.
    Sequence_Destroy(s);
}

void F_SequenceGet(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "sequence_get() - requires a sequence ID")) return;
    // A name or a sequence struct works here as well as an ID, since SequenceOf accepts all three.
    CSequence* s = SequenceOf(args, argc, 0);
    if (!s)
    {
        Error_ReportText("sequence_get() - specified sequence not valid");
        return;
    }
    Sequence_ObjectValue(s, result);
}

void F_SequenceExists(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "sequence_exists() - requires a sequence ID or struct")) return;
    const RValue& v = Builtin_ArgArray(args, argc, 0)[0];
    // A struct of another kind, or a sequence that is no longer registered, gives 0; -1 is left
    // for a wrong argument count. Other values are taken as an index, without the lookup by name
    // that SequenceOf does.
    if (v.Is(ValueKind::Object))
    {
        result.SetReal(
            IsStructOfKind(v, SequenceKind::Sequence) && Sequence_PointerExists(static_cast<CSequence*>(v.pObj)) ? 1
                                                                                                                 : 0);
        return;
    }
    result.SetReal(Sequence_Exists(Int(args, argc, 0)) ? 1 : 0);
}

// Builds a two-argument setter. The statement runs with s, args and argc in scope, and only if the
// sequence was found; otherwise nothing happens and no error is shown. The result is -1 in either
// case. A statement in braces must not contain a comma outside parentheses, as in "int a, b;",
// because the preprocessor would split it into further macro arguments.
#define PW_SEQUENCE_SETTER(fn, name, statement)                                                                        \
    void fn(PW_BUILTIN_ARGS)                                                                                           \
    {                                                                                                                  \
        SetMinusOne(result);                                                                                           \
        if (!Count(argc, 2, name "() - wrong number of arguments")) return;                                            \
        if (CSequence* s = SequenceOf(args, argc, 0)) statement;                                                       \
    }

// Length and speed are held at zero or above: a length of -5 is stored as 0, and so is a negative
// speed. The speed test is written as "greater than zero", so a NaN becomes 0 as well. The loop
// mode is stored as given. The sequence owns its name text, so the old text is freed and a copy of
// the new one is kept; a null text becomes an empty name.
PW_SEQUENCE_SETTER(F_SequenceLength, "sequence_length", s->length = float(std::max(Int(args, argc, 1), 0)))
PW_SEQUENCE_SETTER(F_SequenceFps, "sequence_fps", {
    const float speed = Float(args, argc, 1);
    s->playbackSpeed = speed > 0.0f ? speed : 0.0f;
})
PW_SEQUENCE_SETTER(F_SequenceLoopmode, "sequence_loopmode", s->loopmode = Int(args, argc, 1))
PW_SEQUENCE_SETTER(F_SequenceName, "sequence_name", {
    const char* text = Text(args, argc, 1);
    Sequence_FreeText(s->name);
    s->name = Sequence_CopyText(text ? text : "");
})

#define PW_SEQUENCE_GETTER(fn, name, statement)                                                                        \
    void fn(PW_BUILTIN_ARGS)                                                                                           \
    {                                                                                                                  \
        SetMinusOne(result);                                                                                           \
        if (!Count(argc, 1, name "() - wrong number of arguments")) return;                                            \
        if (CSequence* s = SequenceOf(args, argc, 0)) statement;                                                       \
    }

PW_SEQUENCE_GETTER(F_SequenceGetLength, "sequence_get_length", result.SetReal(s->length))
PW_SEQUENCE_GETTER(F_SequenceGetFps, "sequence_get_fps", result.SetReal(s->playbackSpeed))
PW_SEQUENCE_GETTER(F_SequenceGetLoopmode, "sequence_get_loopmode", result.SetReal(s->loopmode))
PW_SEQUENCE_GETTER(F_SequenceGetName, "sequence_get_name", result.SetString(s->name ? s->name : ""))
PW_SEQUENCE_GETTER(F_SequenceGetTracks, "sequence_get_tracks", TrackIds(result, s->firstTrack))
PW_SEQUENCE_GETTER(F_SequenceGetObjects, "sequence_get_objects", {
    const std::vector<int32_t> objects = Sequence_GetObjects(s);
    SetNumberArray(result, objects.data(), int32_t(objects.size()));
})

void F_SequenceInstanceOverrideObject(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 3, "sequence_instance_override_object() - wrong number of arguments")) return;
    const RValue& v = Builtin_ArgArray(args, argc, 0)[0];
    // Only an instance struct is accepted; there is no lookup by number as there is for sequences
    // and tracks.
    if (!IsStructOfKind(v, SequenceKind::Instance))
    {
        Error_ReportText("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    auto* instance = static_cast<CSequenceInstance*>(v.pObj);
    // The instance holds its sequence by index, so the sequence may be gone by now. In that case
    // the call ends quietly with -1.
    CSequence* s = Sequence_Get(instance->sequenceIndex);
    if (!s) return;
    const int32_t object = Int(args, argc, 1), value = Int(args, argc, 2);
    // The scope object must be made before the walk over the tracks and stay alive through it. As
    // a named local it lasts until the function returns; an unnamed temporary would end before
    // SetUpInstances runs.
    SequencePathScope scope(s);
    instance->SetUpInstances(s->firstTrack, object, value, -1);
}

// ---- Tracks ----

#define PW_TRACK_GETTER(fn, name, initial, statement)                                                                  \
    void fn(PW_BUILTIN_ARGS)                                                                                           \
    {                                                                                                                  \
        result.SetReal(initial);                                                                                       \
        if (!Count(argc, 1, name "() - wrong number of arguments")) return;                                            \
        if (CSequenceBaseTrack* t = TrackOf(args, argc, 0)) statement;                                                 \
    }

// The third macro argument is the answer for a wrong count or a missing track. It is 0 for the
// keyframe count and the child tracks, so a script sees the number 0 for a missing track but an
// empty array for a track without children. In the list of owned curves an empty slot is written
// as -1, which keeps the later entries at their positions.
PW_TRACK_GETTER(F_SequenceTrackGetName, "sequence_track_get_name", -1, result.SetString(t->name ? t->name : ""))
PW_TRACK_GETTER(F_SequenceTrackGetType, "sequence_track_get_type", -1, result.SetReal(t->type))
PW_TRACK_GETTER(F_SequenceTrackGetNumkeyframes, "sequence_track_get_numkeyframes", 0,
                result.SetReal(t->GetKeyframeCount()))
PW_TRACK_GETTER(F_SequenceTrackGetTracks, "sequence_track_get_tracks", 0, TrackIds(result, t->firstChild))
PW_TRACK_GETTER(F_SequenceTrackGetAnimcurves, "sequence_track_get_animcurves", -1, {
    std::vector<int32_t> indices;
    for (CAnimCurve* c : t->ownedCurves)
        indices.push_back(c ? c->index : -1);
    SetNumberArray(result, indices.data(), int32_t(indices.size()));
})

void F_SequenceTrackGetKeyframe(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 2, "sequence_track_get_keyframe() - wrong number of arguments")) return;
    CSequenceBaseTrack* t = TrackOf(args, argc, 0);
    const int32_t index = Int(args, argc, 1);
    // A missing track or an index out of range gives -1 without an error. The index counts from 0,
    // so with 3 keyframes the accepted values are 0 to 2.
    if (!t || index < 0 || index >= t->GetKeyframeCount()) return;
    CKeyFrameStore* store = t->ActiveStore();
    Keyframe* k = store ? store->At(index) : nullptr;
    // Only the first key of the keyframe is described; further keys do not appear in the map.
    CTrackKeyBase* key = k ? k->FirstKey() : nullptr;
    // A keyframe without keys has nothing to describe.
    if (!key) return;
    // Each entry is a name, a number and a text. Number entries leave the text null; text entries
    // pass 0 and a text that is not null, which is why missing texts are replaced by "" further
    // down. These four entries are common to all key classes, and the switch adds the rest.
    std::vector<DsMapTriple> entries = {{"key", k->time, nullptr},
                                        {"length", k->length, nullptr},
                                        {"stretch", k->stretch ? 1.0 : 0.0, nullptr},
                                        {"disabled", k->disabled ? 1.0 : 0.0, nullptr}};
    // The class tag of the key decides which cast is valid, so a case must cast to the class that
    // belongs to its tag.
    switch (key->keyClass)
    {
    case KeyClass::Graphic:
        entries.push_back({"sprite_index", double(static_cast<CGraphicTrackKey*>(key)->spriteIndex), nullptr});
        break;
    case KeyClass::Audio:
    {
        auto* a = static_cast<CAudioTrackKey*>(key);
        entries.push_back({"sound_index", double(a->soundIndex), nullptr});
        entries.push_back({"emitter_index", double(a->emitterIndex), nullptr});
        entries.push_back({"mode", double(a->playbackMode), nullptr});
        break;
    }
    case KeyClass::Real:
    {
        auto* r = static_cast<CRealTrackKey*>(key);
        entries.push_back({"value", double(r->value), nullptr});
        int32_t curve = -1;
        if (r->curveIndex != -1)
        {
            // An embedded curve is looked up among the curves this track owns, any other in the
            // shared table, so the same number can mean different curves. The map receives the
            // index of the curve found. A reference that leads nowhere gives -1, the same as a key
            // without a curve.
            const CAnimCurve* c = r->hasEmbeddedCurve ? t->FindOwnedCurve(r->curveIndex) : AnimCurve_Get(r->curveIndex);
            curve = c ? c->index : -1;
        }
        entries.push_back({"curve_index", double(curve), nullptr});
        break;
    }
    case KeyClass::Colour:
        // Going through uint32_t keeps a colour with its top bit set positive: 0xFF0000FF is given
        // as 4278190335, not as -16776961.
        entries.push_back({"value", double(uint32_t(static_cast<CColorTrackKey*>(key)->colour)), nullptr});
        break;
    case KeyClass::Bool:
        entries.push_back({"value", static_cast<CBoolTrackKey*>(key)->value ? 1.0 : 0.0, nullptr});
        break;
    case KeyClass::String:
    {
        const char* text = static_cast<CStringTrackKey*>(key)->value;
        entries.push_back({"value", 0, text ? text : ""});
        break;
    }
    case KeyClass::Sequence:
        entries.push_back({"sequence_index", double(static_cast<CSequenceTrackKey*>(key)->sequenceIndex), nullptr});
        break;
    case KeyClass::Instance:
        entries.push_back({"object_index", double(static_cast<CInstanceTrackKey*>(key)->objectIndex), nullptr});
        break;
    case KeyClass::Text:
    {
        auto* x = static_cast<CTextTrackKey*>(key);
        entries.push_back({"text", 0, x->text ? x->text : ""});
        entries.push_back({"wrap", x->wrap ? 1.0 : 0.0, nullptr});
        // Both alignments share one number, the horizontal one in the low byte and the vertical
        // one in the byte above. For example, 0x0201 gives alignmentV 2 and alignmentH 1.
        entries.push_back({"alignmentV", double((x->alignment >> 8) & 0xff), nullptr});
        entries.push_back({"alignmentH", double(x->alignment & 0xff), nullptr});
        entries.push_back({"font_index", double(x->fontIndex), nullptr});
        break;
    }
    default:
        // Leaves before a map is made, so a key class without a case gives -1 and the entries
        // gathered so far are dropped.
        return;
    }
    // The map is created last, so none of the early returns leaves one behind. Its id is handed to
    // the script and not kept here.
    result.SetReal(DsMap_Create(int32_t(entries.size()), entries.data()));
}

// ---- Constructors ----

void F_SequenceTrackNew(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "sequencetrack_new() - requires a type parameter")) return;
    const int32_t type = Int(args, argc, 0);
    // Type 12 is refused by number in addition to the general test, so a change to TrackType_Valid
    // alone does not open it to scripts.
    if (!TrackType_Valid(type) || type == 12)
    {
        Error_ReportText("Unsupported track type");
        return;
    }
    Sequence_ObjectValue(Track_Create(type), result);
}

void F_SequenceKeyframeNew(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "sequencekeyframe_new() - requires a type parameter")) return;
    // Has no value until KeyClassOfType succeeds, so it must not be read on the failing path.
    KeyClass keyClass;
    if (!KeyClassOfType(Int(args, argc, 0), keyClass))
    {
        Error_ReportText("Unsupported keyframe type");
        return;
    }
    Sequence_ObjectValue(new Keyframe(keyClass), result);
}

void F_SequenceKeyframedataNew(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "sequencekeyframedata_new() - requires a type parameter")) return;
    KeyClass keyClass;
    // Uses the same type numbers as F_SequenceKeyframeNew, so a key and a keyframe made with the
    // same number have the same key class.
    if (!KeyClassOfType(Int(args, argc, 0), keyClass))
    {
        Error_ReportText("Unsupported keyframe type");
        return;
    }
    Sequence_ObjectValue(TrackKey_Create(keyClass), result);
}

// ---- Animation curves ----

void F_AnimcurveCreate(PW_BUILTIN_ARGS)
{
    // As in F_SequenceCreate, the argument count is not checked and -1 remains if no curve could
    // be made.
    SetMinusOne(result);
    CAnimCurve* c = AnimCurve_Create();
    if (!c)
    {
        Error_ReportText("animcurve_create() - could not create new curve");
        return;
    }
    Sequence_ObjectValue(c, result);
}

void F_AnimcurveDestroy(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "animcurve_destroy() - requires a curve ID or object")) return;
    bool bad;
    CAnimCurve* c = CurveOf(args, argc, 0, bad);
    // A struct of the wrong kind and an unknown index get the same message here, so bad is not
    // consulted.
    if (!c)
    {
        Error_ReportText("animcurve_destroy() - specified curve not valid");
        return;
    }
    if (c->fromGameData)
    {
        Error_ReportText("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    // As with sequences, the result is -1 even when the curve was destroyed.
    AnimCurve_Destroy(c);
}

void F_AnimcurveExists(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "animcurve_exists() - requires an animcurve ID or struct")) return;
    const RValue& v = Builtin_ArgArray(args, argc, 0)[0];
    // A struct is judged by its kind and then by whether the curve is still registered, giving 0
    // if either fails. Only other values are read as an index.
    if (v.Is(ValueKind::Object))
    {
        result.SetReal(
            IsStructOfKind(v, SequenceKind::AnimCurve) && AnimCurve_Exists(static_cast<CAnimCurve*>(v.pObj)) ? 1 : 0);
        return;
    }
    result.SetReal(AnimCurve_IndexExists(Int(args, argc, 0)) ? 1 : 0);
}

void F_AnimcurveGet(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 1, "animcurve_get() - requires a curve ID")) return;
    bool bad;
    // Accepts a curve struct as well as an index, so a script can pass on whichever it holds.
    CAnimCurve* c = CurveOf(args, argc, 0, bad);
    if (!c)
    {
        Error_ReportText("animcurve_get() - specified curve not valid");
        return;
    }
    Sequence_ObjectValue(c, result);
}

void F_AnimcurveGetChannel(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 2, "animcurve_get_channel() - wrong number of arguments")) return;
    bool bad;
    CAnimCurve* c = CurveOf(args, argc, 0, bad);
    // Only a struct of the wrong kind is reported. An unknown curve index falls to the next test
    // and returns -1 without a message.
    if (bad)
    {
        Error_ReportText(
            "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
        return;
    }
    if (!c) return;
    const RValue& channel = Builtin_ArgArray(args, argc, 1)[1];
    if (channel.Is(ValueKind::String))
    {
        const char* name = channel.GetString();
        // Names are compared exactly, including case, and the first match wins if two channels
        // share a name. Empty slots and unnamed channels are passed over. An unknown name gives -1
        // quietly, whereas a bad channel number is reported below.
        for (CAnimCurveChannel* ch : c->channels)
            if (ch && ch->name && name && std::strcmp(ch->name, name) == 0)
            {
                Sequence_ObjectValue(ch, result);
                return;
            }
        return;
    }
    const int32_t index = Int(args, argc, 1);
    // The negative test has to come before the cast to size_t, where -1 would turn into a huge
    // index.
    if (index < 0 || index >= int32_t(c->channels.size()))
    {
        Error_ReportText("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    // An index within range can still meet an empty slot, so the pointer is tested before it is
    // handed out.
    if (!c->channels[size_t(index)])
    {
        Error_ReportText("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    Sequence_ObjectValue(c->channels[size_t(index)], result);
}

void F_AnimcurveGetChannelIndex(PW_BUILTIN_ARGS)
{
    SetMinusOne(result);
    if (!Count(argc, 2, "animcurve_get_channel_index() - wrong number of arguments")) return;
    bool bad;
    CAnimCurve* c = CurveOf(args, argc, 0, bad);
    if (!c)
    {
        Error_ReportText("animcurve_get_channel_index() - specified curve not valid");
        return;
    }
    const RValue& name = Builtin_ArgArray(args, argc, 1)[1];
    if (!name.Is(ValueKind::String))
    {
        Error_ReportText("animcurve_get_channel_index() - requires a channel name");
        return;
    }
    const char* text = name.GetString();
    // The result is the position in the channel list, which F_AnimcurveGetChannel accepts as its
    // number. Empty slots count: if slot 0 is empty and slot 1 is named "x", asking for "x" gives
    // 1. With equal names the lowest position is returned, and with no match the result stays -1.
    for (size_t i = 0; i < c->channels.size(); ++i)
        if (c->channels[i] && c->channels[i]->name && text && std::strcmp(c->channels[i]->name, text) == 0)
        {
            result.SetReal(double(i));
            return;
        }
}

void F_AnimcurveChannelEvaluate(PW_BUILTIN_ARGS)
{
    // Failure gives 0 here, not the -1 used by the other curve functions, so a script cannot tell
    // it from a channel whose value is 0.
    result.SetReal(0);
    if (!Count(argc, 2, "animcurvechannel_evaluate() - wrong number of arguments")) return;
    const RValue& v = Builtin_ArgArray(args, argc, 0)[0];
    // Only a channel struct is accepted, such as F_AnimcurveGetChannel returns; the position from
    // F_AnimcurveGetChannelIndex is refused.
    if (!IsStructOfKind(v, SequenceKind::CurveChannel))
    {
        Error_ReportText("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    // The position is passed on as given, with no range check at this point, so what happens
    // outside the curve is decided by Evaluate.
    result.SetReal(static_cast<CAnimCurveChannel*>(v.pObj)->Evaluate(Float(args, argc, 1)));
}

void F_AnimcurveChannelNew(PW_BUILTIN_ARGS)
{
    // Takes no arguments and has no failing path, so no default result is set first. The channel
    // is not attached to a curve here.
    Sequence_ObjectValue(new CAnimCurveChannel(), result);
}

void F_AnimcurvePointNew(PW_BUILTIN_ARGS)
{
    // Works like F_AnimcurveChannelNew: the point starts with its constructor's values and is not
    // added to a channel here.
    Sequence_ObjectValue(new CCurvePoint(), result);
}
