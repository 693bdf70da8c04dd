// The script views of the sequence model, read and written the way compiled code reaches a member (the property
// object of the class's prototype, whole or with an index): one table per class of writes, reads, reports and
// console lines, then the list writes and the refusals that keep stores, keyframes and channels consistent.
#include "SequenceTestFixture.h"

#include "Platform/Console.h"
#include "Sequence/Sequence_Instance.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Each test drives one object through Write and Read, which look the member up with Slot and hand
// the record on together with the owning object. What happened is then seen in the value read
// back, in the first error that TakeError returns, in the console text collected here, or directly
// in the model's fields. TakeError and Take both empty their source, so a check sees only what
// came since the last one. A report left untaken therefore turns up in a later check of the same
// test. Refused writes are followed by a second read wherever the old state has to survive.
class LineConsole : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        // A single call keeps at most 511 characters. Calls are appended without a separator, so
        // the line breaks expected in the tables come from the formats themselves.
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        text += buffer;
    }
    // The swap leaves the member empty, so the next call returns only what is printed after this
    // one.
    std::string Take()
    {
        std::string t;
        t.swap(text);
        return t;
    }
    std::string text;
};

// Stands for no index, the default of the helpers below: the property is then read or written as a
// whole.
constexpr int32_t kWhole = ARRAY_INDEX_NONE;

// Takes over the items: each is copied into the array and the value handed in is then freed. The
// caller frees only the result, and Write does that for arrays built in its argument list.
RValue Arr(std::vector<RValue> items)
{
    RValue r;
    r.pArray = Array_Create();
    r.flags = 0;
    r.kind = KindWord(ValueKind::Array);
    if (!items.empty()) r.pArray->Resize(int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        r.pArray->m_Array[i] = items[i];
        items[i].Free();
    }
    return r;
}

// The member record compiled code reaches: the object's own, else its prototype's property object.
RValue* Slot(QoObjectBase* o, const char* name)
{
    // The lookup adds a name it does not know, so a misspelt property still gets an id here. It
    // shows up as a null record, which Read and Write report with the name.
    const int32_t id = Variable_FindOrAddMember(nullptr, name);
    RValue* m = o->FindMember(id);
    if (!m && o->m_prototype) m = o->m_prototype->FindMember(id);
    return m;
}

// The caller frees the result. If the property is missing the test is marked failed and an unset
// value comes back, so the test carries on.
RValue Read(QoObjectBase* o, const char* name, int32_t index = kWhole)
{
    RValue out;
    RValue* slot = Slot(o, name);
    EXPECT_NE(slot, nullptr) << name;
    // The record may belong to the prototype, which objects share, so the owner is passed along to
    // say whose property is meant.
    if (slot) Variable_ReadSlot(&out, slot, o, index, false, false);
    return out;
}

// A value that is neither a real nor a 32-bit integer answers -999 instead of being converted, so
// a property of the wrong kind fails the comparison.
double ReadNum(QoObjectBase* o, const char* name, int32_t index = kWhole)
{
    RValue v = Read(o, name, index);
    const double d = v.Is(ValueKind::Real) || v.Is(ValueKind::Int32) ? v.ToReal() : -999;
    v.Free();
    return d;
}

// Frees the value after the write, so callers can pass Num, Str, Obj or Arr results straight in
// and must not use them again.
void Write(QoObjectBase* o, const char* name, RValue value, int32_t index = kWhole)
{
    RValue* slot = Slot(o, name);
    // A fatal assertion needs a function returning void, and it leaves this helper only: the
    // calling test goes on.
    ASSERT_NE(slot, nullptr) << name;
    Variable_WriteSlot(slot, &value, o, index);
    value.Free();
}

// Elements that are not objects become null, so positions and length still match the array. A
// value that is no array gives the same empty list as an empty array. The pointers hold no
// reference of their own.
std::vector<QoObjectBase*> Objects(RValue v)
{
    std::vector<QoObjectBase*> out;
    if (v.Is(ValueKind::Array) && v.pArray)
        for (int32_t i = 0; i < v.pArray->m_length; ++i)
            out.push_back(v.pArray->m_Array[i].Is(ValueKind::Object) ? v.pArray->m_Array[i].pObj : nullptr);
    v.Free();
    return out;
}

std::vector<double> Numbers(RValue v)
{
    std::vector<double> out;
    if (v.Is(ValueKind::Array) && v.pArray)
        for (int32_t i = 0; i < v.pArray->m_length; ++i)
            out.push_back(v.pArray->m_Array[i].ToReal());
    v.Free();
    return out;
}

} // namespace

class ScriptViewTest : public SequenceTest
{
  protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        m_previous = g_MainConsole;
        g_MainConsole = &console;
    }
    void TearDown() override
    {
        // The console is a member of the fixture and dies with it, so the global must point
        // elsewhere before that.
        g_MainConsole = m_previous;
        SequenceTest::TearDown();
    }
    // Returns the first report and drops the others. Comparing with an empty text therefore
    // asserts that nothing was reported.
    std::string TakeError()
    {
        std::string e = Errors().empty() ? "" : Errors().front();
        Errors().clear();
        return e;
    }

    // One write then one read of a number property: the value read, the report and the console line.
    struct NumberCase
    {
        const char* property;
        double write;
        double read;
        const char* line = "";
        // Applies to the write only; the read that follows takes the whole property.
        int32_t index = kWhole;
        const char* error = "";
    };
    // The cases run in order on one object and build on each other. A refused write expects the
    // value of the row before it: loopmode takes 2, refuses 3 and still reads 2.
    void ExpectNumbers(QoObjectBase* o, const std::vector<NumberCase>& cases)
    {
        for (const NumberCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.property) + " <- " + std::to_string(c.write));
            Write(o, c.property, Num(c.write), c.index);
            // Taken before the read, so the report belongs to the write. The console is emptied
            // after the read and covers both.
            EXPECT_EQ(TakeError(), c.error);
            EXPECT_DOUBLE_EQ(ReadNum(o, c.property), c.read);
            EXPECT_EQ(console.Take(), c.line);
        }
    }

    LineConsole console;

  private:
    tagIConsole* m_previous = nullptr;
};

TEST_F(ScriptViewTest, SequenceAndTrackPropertiesReadWriteAndReport)
{
    CSequence* q = Sequence_Create();
    q->length = 100;
    EXPECT_STREQ(q->m_className, "Sequence");
    ASSERT_NE(q->m_prototype, nullptr);
    EXPECT_STREQ(q->m_prototype->m_className, "SequencePrototype");
    // Three treatments appear here: loopmode and playbackSpeedType refuse a value out of range and
    // print a line, length and volume raise a negative to 0 silently, and playbackSpeed and
    // xorigin take what they get. The last row writes 7 with an index, which is refused, so length
    // stays at 40.
    ExpectNumbers(
        q, {
               {"loopmode", 2, 2},
               {"loopmode", 3, 2, "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n"},
               {"loopmode", -1, 2, "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n"},
               {"playbackSpeedType", 1, 1},
               {"playbackSpeedType", 2, 1,
                "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000\n"},
               {"length", -5, 0},
               {"length", 40, 40},
               {"volume", -1, 0},
               {"playbackSpeed", -5, -5},
               {"xorigin", 3.5, 3.5},
               {"length", 7, 40, "", 0, "trying to index a property which is not an array"},
           });
    Write(q, "name", Str("intro"));
    RValue name = Read(q, "name");
    EXPECT_STREQ(name.GetString(), "intro");
    name.Free();
    EXPECT_EQ(Objects(Read(q, "messageEventKeyframes")).size(), 0u);
    Read(q, "messageEventKeyframes", 0).Free();
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");

    CSequenceBaseTrack* real = Track_Create(TrackType::Real);
    EXPECT_STREQ(real->m_className, "SequenceRealTrack");
    EXPECT_STREQ(Track_Create(TrackType::ClipMask)->m_className, "SequenceClipMaskTrack");
    EXPECT_STREQ(Track_Create(TrackType::Graphic)->m_className, "SequenceTrack");
    // traits drops the fraction, 6.7 becoming 6. type cannot be set: the write of 9 is reported
    // and the real track still reads 3. The doubled visible row is deliberate, as the tag count
    // below depends on it.
    ExpectNumbers(real, {
                            {"interpolation", 1, 1},
                            {"interpolation", 4, 1,
                             "Trying to set interpolation property of track to out-of-bounds value 4.000000\n"},
                            {"traits", 6.7, 6},
                            {"type", 9, 3, "", kWhole, "Unable to set property"},
                            {"visible", 0, 0},
                            {"visible", 0, 0},
                            {"enabled", 0, 0},
                            {"enabled", 1, 1},
                        });
    // Hidden twice: one tag; the name gives the parameter id.
    int32_t tags = 0;
    // Walks the slots of the hash table, where a hash of 0 marks an unused one, so the sum is the
    // number of tags stored.
    for (int32_t i = 0; i < real->tags->m_curSize; ++i)
        tags += real->tags->m_elements[i].hash != 0;
    EXPECT_EQ(tags, 1);
    Write(real, "name", Str("rotation"));
    EXPECT_EQ(ReadNum(real, "subType"), double(ParamId::Rotation));
    EXPECT_EQ(ReadNum(real, "linked"), 0.0);
    EXPECT_EQ(ReadNum(real, "linkedTrack"), -1.0);
}

TEST_F(ScriptViewTest, TrackListsKeyframeListsAndChannelsKeepTheModelConsistent)
{
    CSequence* q = Sequence_Create();
    CSequenceBaseTrack* a = Track_Create(TrackType::Graphic);
    CSequenceBaseTrack* b = Track_Create(TrackType::Graphic);
    CSequenceBaseTrack* group = Track_Create(TrackType::Group);
    // A sequence inserts at the head (reads back reversed); a track keeps the order and becomes the parent.
    Write(q, "tracks", Arr({Obj(a), Obj(b)}));
    EXPECT_EQ(Objects(Read(q, "tracks")), (std::vector<QoObjectBase*>{b, a}));
    Write(group, "tracks", Arr({Obj(a), Obj(b)}));
    EXPECT_EQ(Objects(Read(group, "tracks")), (std::vector<QoObjectBase*>{a, b}));
    EXPECT_EQ(a->parent, group);
    EXPECT_EQ(b->parent, group);
    RValue second = Read(group, "tracks", 1);
    EXPECT_EQ(second.pObj, b);
    Read(group, "tracks", 5).Free();
    EXPECT_EQ(TakeError(), "trying to access index 5 from an array with 2 elements");
    // The first entry is a valid track and only the second is wrong. The list read further down is
    // still a, b, so a refused write leaves no part of itself behind.
    Write(group, "tracks", Arr({Obj(a), Num(3)}));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to tracks property is not a track");
    Write(group, "tracks", Obj(a), 0);
    EXPECT_EQ(TakeError(), "Can't currently set an individual element of the tracks property");
    EXPECT_EQ(Objects(Read(group, "tracks")), (std::vector<QoObjectBase*>{a, b}));

    // Keyframes of a graphic track: three keys on channels 3, 1, 2 read back by channel.
    KeyChannelMap keys;
    keys.Init(8);
    CTrackKeyBase* k3 = TrackKey_Create(KeyClass::Graphic);
    CTrackKeyBase* k1 = TrackKey_Create(KeyClass::Graphic);
    CTrackKeyBase* k2 = TrackKey_Create(KeyClass::Graphic);
    k3->channel = 3, k1->channel = 1, k2->channel = 2;
    // Each key goes in under the number its own channel field holds, in an order that is not
    // sorted, so the ascending read below cannot come from insertion order.
    keys.Insert(3, k3), keys.Insert(1, k1), keys.Insert(2, k2);
    // The first argument is the time: this keyframe lies at 0 and the next at 10. The assertion is
    // fatal because both are fetched by position right after.
    ASSERT_TRUE(a->keyframeStore->AddKeyframe(0, 1, false, false, keys));
    KeyChannelMap none;
    none.Init(1);
    ASSERT_TRUE(a->keyframeStore->AddKeyframe(10, 1, false, false, none));
    Keyframe* first = a->keyframeStore->At(0);
    Keyframe* later = a->keyframeStore->At(1);
    EXPECT_EQ(Objects(Read(first, "channels")), (std::vector<QoObjectBase*>{k1, k2, k3}));

    // The keyframe-list write: sorted into time order; keyframes of another track type are refused.
    Keyframe* sound = new Keyframe(KeyClass::Audio);
    // Refused as a whole although its first entry fits. The read after the two refusals still
    // finds both keyframes.
    Write(a, "keyframes", Arr({Obj(later), Obj(sound)}));
    EXPECT_EQ(TakeError(), "Keyframe of another track type found in keyframe array passed to keyframes property");
    Write(a, "keyframes", Arr({Obj(later), Num(1)}));
    EXPECT_EQ(TakeError(), "Invalid value found in keyframe array passed to keyframes property");
    EXPECT_EQ(Objects(Read(a, "keyframes")), (std::vector<QoObjectBase*>{first, later}));
    // Handed over as times 10 and 0, and read back as 0 and 10.
    Write(a, "keyframes", Arr({Obj(later), Obj(first)}));
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Objects(Read(a, "keyframes")), (std::vector<QoObjectBase*>{first, later}));
    // Moving a keyframe's time keeps its store in order.
    Write(first, "frame", Num(20));
    // The keyframe moved from 0 to 20, past the other at 10, so the two change places without a
    // new list being written.
    EXPECT_EQ(Objects(Read(a, "keyframes")), (std::vector<QoObjectBase*>{later, first}));
    // The store's own member reads the same list.
    EXPECT_EQ(Objects(Read(a->keyframeStore, "keyframes")), (std::vector<QoObjectBase*>{later, first}));

    // The channels write: later keys of one channel win; keys of another class are refused.
    CTrackKeyBase* other = TrackKey_Create(KeyClass::Graphic);
    other->channel = 1;
    // k1 and the new key both sit on channel 1, and the later entry stays. Channel 3 is not in the
    // list and disappears, since the write replaces the whole set.
    Write(first, "channels", Arr({Obj(k1), Obj(k2), Obj(other)}));
    EXPECT_EQ(Objects(Read(first, "channels")), (std::vector<QoObjectBase*>{other, k2}));
    Write(first, "channels", Arr({Obj(k2), Obj(TrackKey_Create(KeyClass::Real))}));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to channels property is a keyframe channel of another type");
    Write(first, "channels", Arr({Obj(k2), Num(0)}));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to channels property is not an keyframe channel");
    // Both refused lists began with a valid k2, yet the channels are those of the last accepted
    // write.
    EXPECT_EQ(Objects(Read(first, "channels")), (std::vector<QoObjectBase*>{other, k2}));
}

TEST_F(ScriptViewTest, KeyframeDataOfEachClass)
{
    auto* colour = static_cast<CColorTrackKey*>(TrackKey_Create(KeyClass::Colour));
    colour->colour = int32_t(0x800000FFu); // red 255, alpha 128
    // The list runs alpha, red, green, blue, while the packed value holds alpha in its top byte
    // and red in its lowest. The expected 128 / 255 is worked out in float so that it matches
    // exactly.
    EXPECT_EQ(Numbers(Read(colour, "color")), (std::vector<double>{128 / 255.0f, 1, 0, 0}));
    // Both spellings reach the same data. Index 0 is alpha, as in the whole list; the tolerance
    // covers the gap between the float result and the double quotient.
    EXPECT_NEAR(ReadNum(colour, "colour", 0), 128 / 255.0, 1e-6);
    Read(colour, "color", 4).Free();
    EXPECT_EQ(TakeError(), "trying to access index 4 from an array with 4 elements");
    Write(colour, "color", Arr({Num(1), Num(1), Num(0), Num(0)}));
    EXPECT_EQ(uint32_t(colour->colour), 0xFF0000FFu);
    // An alpha of 2 is not held at 1: 2 * 255 is 510, or 0x1FE, and the low eight bits leave 254.
    Write(colour, "color", Arr({Num(2), Num(0), Num(0), Num(0)}));
    EXPECT_EQ(uint32_t(colour->colour) >> 24, 254u);
    Write(colour, "color", Arr({Num(1), Num(0), Num(0)}));
    EXPECT_EQ(TakeError(), "Invalid array passed to color property");

    auto* text = static_cast<CTextTrackKey*>(TrackKey_Create(KeyClass::Text));
    Write(text, "alignmentH", Num(2));
    Write(text, "alignmentV", Num(1));
    // The horizontal part sits in the low byte and the vertical part in the next: 1 * 256 + 2 =
    // 258.
    EXPECT_EQ(text->alignment, 258);
    // The vertical part has one byte, so 511 comes back as 255.
    Write(text, "alignmentV", Num(511));
    EXPECT_EQ(ReadNum(text, "alignmentV"), 255);
    Write(text, "text", Str("hello"));
    EXPECT_STREQ(text->text, "hello");

    // A real key's curve: from the table by index, its own when made outside it; a value drops it.
    auto* real = static_cast<CRealTrackKey*>(TrackKey_Create(KeyClass::Real));
    CAnimCurve* asset = AnimCurve_Create();
    // The write takes a number, the index in the curve table, while the read answers the curve
    // object itself.
    Write(real, "curve", Num(asset->index));
    EXPECT_EQ(Read(real, "curve").pObj, asset);
    Write(real, "curve", Num(57));
    EXPECT_EQ(TakeError(), "Invalid curve passed to curve property of keyframe channel");
    Write(real, "value", Num(4));
    // A curve still in place would read as an object, and ReadNum would answer -999 instead of -1.
    EXPECT_EQ(ReadNum(real, "curve"), -1);
    EXPECT_EQ(ReadNum(real, "value"), 4);

    auto* nested = static_cast<CSequenceTrackKey*>(TrackKey_Create(KeyClass::Sequence));
    CSequence* q = Sequence_Create();
    // Only one sequence exists in this test, so three past its index names none. The object itself
    // is accepted just below.
    Write(nested, "sequence", Num(q->index + 3));
    EXPECT_EQ(TakeError(), "Invalid sequence passed to sequence property of keyframe channel");
    Write(nested, "sequence", Obj(q));
    EXPECT_EQ(Read(nested, "sequence").pObj, q);

    auto* message = static_cast<CMessageEventKey*>(TrackKey_Create(KeyClass::MessageEvent));
    Write(message, "events", Arr({Str("start"), Str("stop")}));
    ASSERT_EQ(message->eventCount, 2);
    RValue stop = Read(message, "events", 1);
    EXPECT_STREQ(stop.GetString(), "stop");
    stop.Free();
    Write(message, "events", Arr({Str("a"), Num(1)}));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to events property is not a string");
    EXPECT_EQ(message->eventCount, 2);
    Write(message, "channel", Num(4));
    EXPECT_EQ(message->channel, 4);
}

TEST_F(ScriptViewTest, InstancesNodesAndCurves)
{
    CSequence* q = Sequence_Create();
    q->length = 100;
    CSequenceInstance* inst = SequenceInstance_Create();
    // Ties the instance to a sequence of length 100, which is the upper limit of headPosition in
    // the table: 500 becomes 100 and -3 becomes 0.
    inst->sequenceIndex = q->index;
    // headDirection keeps only a sign: 0.5 and 0 become 1, and -2 becomes -1.
    ExpectNumbers(inst, {
                            {"headPosition", -3, 0},
                            {"headPosition", 500, 100},
                            {"headPosition", 50, 50},
                            {"headDirection", 0.5, 1},
                            {"headDirection", 0, 1},
                            {"headDirection", -2, -1},
                            {"volume", -1, 0},
                            {"speedScale", 2, 2},
                        });
    // Setting the head also brings the previous position along, so it equals the last head
    // position written.
    EXPECT_EQ(inst->headPositionPrevious, 50);
    EXPECT_EQ(ReadNum(inst, "elementID"), -1); // no room is current
    // A bad sequence is reported on the console here, not as an error as for the sequence key
    // above, and the old sequence stays.
    Write(inst, "sequence", Num(q->index + 5));
    EXPECT_EQ(console.Take(), "sequence property - specified sequence does not exist\n");
    Write(inst, "sequence", Obj(Track_Create(TrackType::Graphic)));
    EXPECT_EQ(console.Take(), "sequence property - specified object is not a sequence\n");
    EXPECT_EQ(Read(inst, "sequence").pObj, q);

    TrackEvalNode* node = new TrackEvalNode();
    node->track = Track_Create(TrackType::Graphic);
    node->colourMultiply[0] = 1, node->colourMultiply[1] = 0.5f, node->colourMultiply[2] = 0,
    node->colourMultiply[3] = 0.25f;
    // The node stores red, green, blue, alpha, but the whole read puts alpha first, so the 0.25
    // stored last comes out in front.
    EXPECT_EQ(Numbers(Read(node, "colormultiply")), (std::vector<double>{0.25, 1, 0.5, 0}));
    // An index follows the stored order instead: 0 is red and 3 is alpha. On the colour key above,
    // index 0 is alpha.
    EXPECT_EQ(ReadNum(node, "colourmultiply", 0), 1);
    EXPECT_EQ(ReadNum(node, "colormultiply", 3), 0.25);
    // Writing one element changes the number but raises no flag; the whole write below does raise
    // one.
    Write(node, "coloradd", Num(0.5), 2);
    EXPECT_EQ(node->colourAdd[2], 0.5f);
    EXPECT_EQ(node->paramFlags, 0u);
    // A packed colour is split into floats: the low byte 0xFF gives red 1, and the top byte 0x7F
    // gives alpha 127 / 255.
    Write(node, "coloradd", Num(double(0x7F0000FF)));
    EXPECT_EQ(node->paramFlags, 1u << 9);
    EXPECT_EQ(node->colourAdd[0], 1.0f);
    EXPECT_EQ(node->colourAdd[3], 127 / 255.0f);
    Write(node, "matrix", Arr(std::vector<RValue>(15, Num(1))));
    EXPECT_EQ(TakeError(), "Invalid array passed to matrix property");
    Write(node, "matrix", Num(9), 5);
    // Unlike coloradd, writing one matrix element raises flags: bits 8, 14 and 15 join bit 9 left
    // by the colour write.
    EXPECT_EQ(node->paramFlags, 1u << 9 | 1u << 8 | 1u << 14 | 1u << 15);
    // A transform write rebuilds the whole matrix from the seven values.
    Write(node, "posx", Num(7));
    // The 7 lands in element 12. Element 5 is back to 1, so the 9 written there before is lost in
    // the rebuild.
    EXPECT_EQ(Numbers(Read(node, "matrix")), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1}));
    EXPECT_EQ(ReadNum(node, "soundIndex"), -1);
    EXPECT_EQ(ReadNum(node, "instanceID"), -4);
    // This node evaluates a graphic track: the write leaves the field at 0, and the read answers
    // -1 instead of the field.
    Write(node, "characterSpacing", Num(3));
    EXPECT_EQ(ReadNum(node, "characterSpacing"), -1);
    EXPECT_EQ(node->characterSpacing, 0.0f);
    EXPECT_EQ(Read(node, "track").pObj, node->track);

    CAnimCurveChannel* channel = new CAnimCurveChannel();
    // Filled beforehand so that the empty cache checked below proves the property writes discard
    // it. iterations is held between 1 and 1024.
    channel->cache = {0, 1, 1, 1};
    ExpectNumbers(channel, {{"type", 7, 7}, {"iterations", 5000, 1024}, {"iterations", 0, 1}});
    EXPECT_TRUE(channel->cache.empty());
    CCurvePoint* p0 = new CCurvePoint();
    CCurvePoint* p1 = new CCurvePoint();
    p0->posx = 0.8f, p1->posx = 0.2f;
    Write(channel, "points", Arr({Obj(p0), Obj(p1)}));
    EXPECT_EQ(Objects(Read(channel, "points")), (std::vector<QoObjectBase*>{p1, p0})); // kept in position order
    // The second entry is a valid object of the wrong class, so being an object is not enough. The
    // two points stored before remain.
    Write(channel, "points", Arr({Obj(p0), Obj(channel)}));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to points property is not a point");
    EXPECT_EQ(channel->points.size(), 2u);
    Read(channel, "points", 2).Free();
    EXPECT_EQ(TakeError(), "Trying to access entry 2 in an array with 2 elements");
    CAnimCurve* curve = AnimCurve_Create();
    Write(curve, "channels", Arr({Obj(channel)}));
    EXPECT_EQ(Objects(Read(curve, "channels")), (std::vector<QoObjectBase*>{channel}));
    Write(p0, "value", Num(3));
    EXPECT_EQ(p0->value, 3.0f);
}
