// The sequences phase in a fixture room played offscreen: the head's advance and loop-mode ends, a sequence driving
// a game instance through parameter tracks, node matrices against GLM, parameter rows and their integral, events,
// crossed messages and moments delivered in order once each with their event_data keys.
#include "World/InstanceTestFixture.h"

#include "Instance/Instance.h"
#include "Room/Room_Layers.h"
#include "Run/Run_GameVars.h"
#include "Base/Pacing.h"
#include "Sequence/Sequence_Instance.h"
#include "Support/DS_Map.h"
#include "Function/Function_Method.h"
#include "VM/VM_FunctionTable.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// One delivered message, copied out while Receiver runs. The texts are owned strings because the
// event_data map can't be read later: the messages test expects g_EventData to be back at -1 after
// each event pass.
struct Heard
{
    std::string type;
    double element;
    std::string message;
    QoObjectBase* self;
};
// These lists are globals because a built-in's fixed signature leaves no room for test state.
// Entries are appended in call order, which the order checks rely on, and SetUp empties both lists
// before each test.
std::vector<Heard> g_Heard;
std::vector<std::pair<std::string, QoObjectBase*>> g_Called;

// Reads a map entry as text whatever its kind: a string comes back as it is, a number through
// std::to_string, so 2 gives "2.000000". A null map or an absent key gives "<missing>", which
// shows up in a failed comparison.
std::string MapText(CDS_Map* map, const char* key)
{
    RValue k;
    k.SetString(key);
    DsMapEntry* e = map ? map->Find(k) : nullptr;
    k.Free();
    if (!e) return "<missing>";
    if (e->value.GetString()) return e->value.GetString();
    return std::to_string(e->value.ToReal());
}

// Needs element_id to be a number: it goes through text and back (3 to "3.000000" to 3.0), and
// std::stod throws on "<missing>".
void Receiver(RValue&, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    CDS_Map* map = DsMap_Get(g_EventData);
    g_Heard.push_back(
        {MapText(map, "event_type"), std::stod(MapText(map, "element_id")), MapText(map, "message"), self});
}
void Moment(RValue&, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    g_Called.push_back({"moment", self});
}
void Step(RValue&, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    g_Called.push_back({"step", self});
}

// A method value for a built-in registered once.
RValue MethodOf(const char* name, BuiltinFunctionPtr fn)
{
    int32_t id = -1;
    // Registers only when the name does not resolve yet, so several tests can ask for the same
    // function. The second lookup then yields the id in both cases. The caller frees the returned
    // value.
    if (!Builtin_Resolve(name, &id)) Builtin_Register(name, fn, 0);
    Builtin_Resolve(name, &id);
    RValue v;
    EXPECT_TRUE(Method_FromFunctionIndex(&v, id));
    return v;
}

// The parent takes precedence: s is read only when parent is null, so one of the two must be
// given.
CSequenceBaseTrack* AddKeyed(CSequenceBaseTrack* parent, CSequence* s, int32_t type)
{
    CSequenceBaseTrack* t = Track_Create(type);
    if (parent)
        parent->AddChildAtTail(t);
    else
        s->AddTrackAtTail(t);
    return t;
}

// Fill puts the channel keys into a one-slot map before the store sees it. ASSERT_TRUE needs a
// void function and leaves only this helper when it fails, so the calling test still runs on.
template <class Fill> void AddKeyframe(CSequenceBaseTrack* t, float time, float length, bool stretch, Fill fill)
{
    KeyChannelMap map;
    map.Init(1);
    fill(map);
    ASSERT_TRUE(t->keyframeStore->AddKeyframe(time, length, stretch, false, map));
}

// The channel is written into the key itself as well as being used as the map's key by the
// callers; keep the two equal.
CRealTrackKey* Real(int32_t channel, float value)
{
    auto* k = new CRealTrackKey();
    k->channel = channel;
    k->value = value;
    return k;
}

// A real parameter track of the id under the parent with constant keys (time, x[, y]).
CSequenceBaseTrack* Param(CSequenceBaseTrack* parent, int32_t id, int32_t interpolation,
                          std::vector<std::vector<float>> keys)
{
    // No sequence is passed, so the parent must not be null here.
    CSequenceBaseTrack* t = AddKeyed(parent, nullptr, TrackType::Real);
    t->builtinName = id;
    t->interpolation = interpolation;
    // The first number of each list is the time and the rest are channels 0, 1 and so on: {10,
    // 100, 50} puts 100 in channel 0 and 50 in channel 1 at time 10. An empty outer list leaves a
    // track without keyframes, to be filled by hand.
    for (const auto& k : keys)
        AddKeyframe(t, k[0], 1, false,
                    [&](KeyChannelMap& m)
                    {
                        for (size_t c = 1; c < k.size(); ++c)
                            m.Insert(int32_t(c - 1), Real(int32_t(c - 1), k[c]));
                    });
    return t;
}

} // namespace

class SequenceWorldTest : public InstanceTest
{
  protected:
    // The base fixture comes first, since Place later builds its layer in the room; TearDown goes
    // the other way and frees the sequences before the base fixture ends.
    void SetUp() override
    {
        InstanceTest::SetUp();
        g_RoomLayersEnabled = true;
        Layer_InitPools();
        g_Heard.clear();
        g_Called.clear();
    }
    void TearDown() override
    {
        Sequence_FreeAll();
        SequencePath_Reset();
        InstanceTest::TearDown();
    }
    // With this speed setting Steps(n) moves the head by n, which lets the tests name exact head
    // positions. A test of another speed overwrites both speed fields before placing the sequence.
    CSequence* NewSequence(float length, int32_t loopmode)
    {
        CSequence* s = Sequence_Create();
        s->length = length;
        s->loopmode = loopmode;
        s->playbackSpeed = 1.0f;
        s->playbackSpeedType = 1; // frames per game frame: one frame per step
        return s;
    }
    CLayerSequenceElement* Place(CSequence* s, float x, float y)
    {
        // Elements share one layer, created on first use.
        CLayer* layer = Layer_FindByName(room, "Seq");
        if (!layer) layer = Layer_Create(room, 0, "Seq");
        CLayerSequenceElement* e = Layer_AllocSequenceElement();
        // The sequence and position are set before the element is added, because tests read
        // instanceIndex straight after Place, without an update in between.
        e->sequenceIndex = s->index;
        e->x = x;
        e->y = y;
        Layer_AddElement(room, layer, e, true);
        return e;
    }
    // Runs updates alone. Messages, moments and step methods also need
    // CSequenceManager_PerformEvent, which the messages test calls itself.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            CSequenceManager_Update(room);
    }
};

TEST_F(SequenceWorldTest, WrappingTheHeadAtTheEndsOfEveryLoopMode)
{
    struct Case
    {
        int32_t mode;
        float head, dir;
        float wantHead, wantDir;
        // The rows include overshoots in both directions. In mode 0 a head at 60.5 moving
        // backwards is pulled to 60 without finishing, as it is on its way back in. In mode 2 a
        // head at 25 over length 10 reflects twice, 25 to -5 to 5, and so keeps its direction.
        bool finished, changed;
    } cases[] = {
        {0, 60.5f, 1, 60, 1, true, true},      {0, -1, -1, 0, -1, true, true},
        {0, 60.5f, -1, 60, -1, false, false},  {0, 0, 0, 0, 0, false, false},
        {0, 30, 1, 30, 1, false, false},       {1, 10.5f, 1, 0.5f, 1, false, true},
        {1, -0.5f, -1, 9.5f, -1, false, true}, {2, 10.5f, 1, 9.5f, -1, false, true},
        {2, -0.5f, -1, 0.5f, 1, false, true},  {2, 25, 1, 5, 1, false, true},
        {3, 99, 1, 99, 1, false, false},
    };
    for (const Case& c : cases)
    {
        CSequence* s = Sequence_Create();
        s->loopmode = c.mode;
        s->length = c.mode == 0 ? 60.0f : 10.0f;
        float head = c.head, dir = c.dir;
        // Finished starts as true so that a call which forgets to write it fails in the rows that
        // expect false.
        bool finished = true, changed = false;
        s->WrapHeadPosition(head, dir, finished, changed);
        EXPECT_FLOAT_EQ(head, c.wantHead) << c.mode << " " << c.head;
        EXPECT_EQ(dir, c.wantDir) << c.mode << " " << c.head;
        EXPECT_EQ(finished, c.finished) << c.mode << " " << c.head;
        EXPECT_EQ(changed, c.changed) << c.mode << " " << c.head;
    }
}

TEST_F(SequenceWorldTest, PlayOnceAdvancesByTheGameSpeedAndFinishesAtTheEnd)
{
    CSequence* s = NewSequence(60, LoopMode::Once);
    s->playbackSpeed = 30.0f;
    s->playbackSpeedType = 0; // frames per second
    CLayerSequenceElement* e = Place(s, 0, 0);
    CSequenceInstance* i = SequenceInstance_Get(e->instanceIndex);
    const double fps = g_FrameRateTimer.GetFPS();
    ASSERT_GT(fps, 0.0);
    Steps(1);
    // One step moves the head by sequence speed over game speed: at 60 frames per second, 30 / 60
    // = 0.5.
    EXPECT_FLOAT_EQ(i->headPosition, float(30.0 / fps));
    // The count covers the whole length, 60 / 0.5 = 120 steps at 60 frames per second. The 5 extra
    // make up for the truncation to int and show that the head stays put once it has arrived.
    Steps(int(60 / (30.0 / fps)) + 5);
    EXPECT_EQ(i->headPosition, 60.0f);
    EXPECT_TRUE(i->finished);
    // Backwards it stops at 0.
    i->finished = false;
    // The head stands at 60, so the same number of steps takes it through the full length again.
    i->headDirection = -1.0f;
    Steps(int(60 / (30.0 / fps)) + 5);
    EXPECT_EQ(i->headPosition, 0.0f);
    EXPECT_TRUE(i->finished);
}

TEST_F(SequenceWorldTest, ASequenceDrivesAGameInstanceThroughItsParameterTracks)
{
    const int32_t object = AddObject();
    CSequence* s = NewSequence(10, LoopMode::Once);
    CSequenceBaseTrack* track = AddKeyed(nullptr, s, TrackType::Instance);
    // The keyframe spans the whole length, so the instance is under the sequence's control until
    // the head reaches the end.
    AddKeyframe(track, 0, 10, false,
                [&](KeyChannelMap& m)
                {
                    auto* k = new CInstanceTrackKey();
                    k->channel = 0;
                    k->objectIndex = object;
                    m.Insert(0, k);
                });
    // x = 10 h, y = 5 h (linear between the keys at 0 and 10), a scale and a rotation held constant.
    Param(track, ParamId::Position, 1, {{0, 0, 0}, {10, 100, 50}});
    // A single key at 0 with length 1 is enough: the value is still expected at head 3, past the
    // key's own end.
    Param(track, ParamId::Scale, 0, {{0, 2, 3}});
    Param(track, ParamId::Rotation, 0, {{0, 30}});
    CLayerSequenceElement* e = Place(s, 5, 7);
    CSequenceInstance* si = SequenceInstance_Get(e->instanceIndex);
    ASSERT_NE(si, nullptr);

    // Three steps put the head at 3, which gives position (30, 15) on the linear track.
    Steps(3);
    ASSERT_EQ(si->instanceStates.size(), 1u);
    CInstance* inst = Instance_Find(si->instanceStates[0].instanceId);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->m_objectIndex, object);
    EXPECT_TRUE(inst->m_instanceFlags & INSTANCE_FLAG_IN_SEQUENCE);
    EXPECT_EQ(inst->m_pSequenceInstance, si);
    EXPECT_FLOAT_EQ(si->headPosition, 3.0f);

    // The node's local matrix against GLM: origin, scale, rotation (clockwise in these row-vector matrices), then
    // the position; the world is local x root (the element's translation).
    TrackEvalNode* node = si->rootNode;
    ASSERT_NE(node, nullptr);
    glm::mat4 local(1.0f);
    // GLM multiplies on the right, so the calls stand in reverse: a point is scaled first, then
    // rotated, then moved.
    local = glm::translate(local, glm::vec3(30.0f, 15.0f, 0.0f));
    local = glm::rotate(local, glm::radians(-30.0f), glm::vec3(0, 0, 1));
    local = glm::scale(local, glm::vec3(2.0f, 3.0f, 1.0f));
    const float* want = glm::value_ptr(local);
    // The 16 floats can be compared in memory order, because a column-major column-vector matrix
    // and a row-major row-vector one both keep the translation in elements 12 to 14.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(node->matrix[k], want[k], 1e-4) << k;
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 7.0f, 0.0f)) * local;
    // Column 3 holds the translation: 5 + 30 = 35 for x and 7 + 15 = 22 for y.
    EXPECT_NEAR(inst->m_x, world[3][0], 1e-3);
    EXPECT_NEAR(inst->m_y, world[3][1], 1e-3);
    EXPECT_NEAR(inst->m_imageAngle, 30.0f, 1e-3);
    EXPECT_NEAR(inst->m_imageXScale, 2.0f, 1e-4);
    EXPECT_NEAR(inst->m_imageYScale, 3.0f, 1e-4);

    // At the end the instance is detached; destroying the element destroys the instance the sequence made.
    Steps(10);
    // 3 + 10 steps would take the head to 13, past the length of 10, so play-once has stopped it.
    EXPECT_TRUE(si->finished);
    EXPECT_FALSE(inst->m_instanceFlags & INSTANCE_FLAG_IN_SEQUENCE);
    Layer_DeleteElement(room, e->id, false, false);
    EXPECT_TRUE(inst->m_instanceFlags & INSTANCE_FLAG_DESTROYED);
    EXPECT_EQ(SequenceInstance_Get(si->slotIndex), nullptr);
}

TEST_F(SequenceWorldTest, MirroredTransformsGiveNegativeScales)
{
    const int32_t object = AddObject();
    CSequence* s = NewSequence(10, LoopMode::Loop);
    CSequenceBaseTrack* track = AddKeyed(nullptr, s, TrackType::Instance);
    AddKeyframe(track, 0, 10, false,
                [&](KeyChannelMap& m)
                {
                    auto* k = new CInstanceTrackKey();
                    k->objectIndex = object;
                    m.Insert(0, k);
                });
    // Mirroring x alone turns the matrix's x axis to 180 degrees, the same direction a plain half
    // turn would give, so the angle alone can't tell the two apart.
    Param(track, ParamId::Scale, 0, {{0, -1, 1}});
    CLayerSequenceElement* e = Place(s, 0, 0);
    Steps(1);
    CSequenceInstance* si = SequenceInstance_Get(e->instanceIndex);
    CInstance* inst = Instance_Find(si->instanceStates[0].instanceId);
    ASSERT_NE(inst, nullptr);
    // The node's rotation (0) differs from the matrix's angle (180): x takes the sign and the angle turns back.
    EXPECT_NEAR(inst->m_imageXScale, -1.0f, 1e-5);
    EXPECT_NEAR(inst->m_imageYScale, 1.0f, 1e-5);
    // Adding 360 before the remainder makes -360, 0 and 360 all count as 0.
    EXPECT_NEAR(std::fmod(inst->m_imageAngle + 360.0f, 360.0f), 0.0f, 1e-3);
}

TEST_F(SequenceWorldTest, MessagesAndMomentsAreDeliveredInOrderOncePerPass)
{
    CSequence* s = NewSequence(6, LoopMode::Loop);
    // One zero-length keyframe carries all the texts in a single key, and their order in the list
    // is the expected order of delivery.
    auto addMessage = [&](float time, std::vector<const char*> texts)
    {
        KeyChannelMap map;
        map.Init(1);
        auto* k = new CMessageEventKey();
        k->channel = 0;
        k->SetEvents(texts.data(), int32_t(texts.size()));
        map.Insert(0, k);
        s->messageEventKeyframes->AddKeyframe(time, 0, false, false, map);
    };
    addMessage(2, {"a", "b"});
    addMessage(5, {"c"});
    KeyChannelMap map;
    map.Init(1);
    auto* moment = new CMomentEventKey();
    map.Insert(0, moment);
    s->momentKeyframes->AddKeyframe(3, 0, false, false, map);
    RValue receiver = MethodOf("seq_test_receiver", &Receiver);
    RValue momentFn = MethodOf("seq_test_moment", &Moment);
    RValue stepFn = MethodOf("seq_test_step", &Step);
    // The message and step methods belong to the sequence, while the moment's method sits on its
    // own key.
    s->SetMemberValue("event_broadcast_message", &receiver, 1);
    s->SetMemberValue("event_step", &stepFn, 1);
    moment->SetMemberValue("event", &momentFn, 1);
    // The local values are released before anything is played, so the stored members must stay
    // usable without them.
    receiver.Free();
    momentFn.Free();
    stepFn.Free();

    CLayerSequenceElement* e = Place(s, 0, 0);
    CSequenceInstance* si = SequenceInstance_Get(e->instanceIndex);
    // Twelve steps over a length of 6 make two passes, so each message and the moment are due
    // twice and the step method 12 times.
    for (int step = 0; step < 12; ++step)
    {
        // The update moves the head and queues what it crosses; the event call after it does the
        // delivery.
        CSequenceManager_Update(room);
        CSequenceManager_PerformEvent(room, 3, 0);
        EXPECT_EQ(g_EventData, -1); // only while a message is delivered
    }
    std::vector<std::string> messages;
    for (const Heard& h : g_Heard)
    {
        messages.push_back(h.message);
        EXPECT_EQ(h.type, "sequence event");
        EXPECT_EQ(h.element, double(e->id));
        EXPECT_EQ(h.self, si);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    int moments = 0, steps = 0;
    for (const auto& [what, self] : g_Called)
    {
        EXPECT_EQ(self, si);
        moments += what == "moment";
        steps += what == "step";
    }
    EXPECT_EQ(moments, 2);
    EXPECT_EQ(steps, 12);
    // A paused instance gets no step method and queues nothing.
    si->Pause();
    g_Called.clear();
    CSequenceManager_Update(room);
    CSequenceManager_PerformEvent(room, 3, 0);
    EXPECT_TRUE(g_Called.empty());
    si->Play();
    // No update comes before this call, so the head has crossed nothing new and the single entry
    // is the step method.
    CSequenceManager_PerformEvent(room, 3, 0);
    EXPECT_EQ(g_Called.size(), 1u);
}

TEST_F(SequenceWorldTest, ParameterRowsValuesAndIntegrals)
{
    // Constant keys: a real value holds to the key's end, a colour to one frame before; a stretched last key runs
    // to the sequence length + 1.
    CSequence* s = NewSequence(30, LoopMode::Once);
    CSequenceBaseTrack* parent = AddKeyed(nullptr, s, TrackType::Group);
    CSequenceBaseTrack* real = Param(parent, ParamId::Gain, 0, {});
    AddKeyframe(real, 0, 10, false, [](KeyChannelMap& m) { m.Insert(0, Real(0, 5)); });
    float v = 0;
    ASSERT_TRUE(ParameterTrack_GetChannelValue(real, 0, 3, 30, v));
    EXPECT_EQ(v, 5.0f);
    // A row is a flat list of position and value pairs: (0, 5) and (10, 5) here.
    EXPECT_EQ(real->cacheRows[0].points, (std::vector<float>{0, 5, 10, 5}));
    // A position before the first point takes the first point's value.
    EXPECT_TRUE(ParameterTrack_GetChannelValue(real, 0, -4, 30, v));
    EXPECT_EQ(v, 5.0f);
    AddKeyframe(real, 20, 1, true, [](KeyChannelMap& m) { m.Insert(0, Real(0, 8)); });
    ASSERT_TRUE(ParameterTrack_GetChannelValue(real, 0, 15, 30, v)); // rebuilt after the insertion
    EXPECT_EQ(v, 5.0f);
    // The stretched key ignores its own length of 1 and ends at 30 + 1 = 31. Position 15 lies in
    // the gap between the keys, where the constant row keeps 5.
    EXPECT_EQ(real->cacheRows[0].points, (std::vector<float>{0, 5, 10, 5, 20, 8, 31, 8}));
    real->interpolation = 1;
    ASSERT_TRUE(ParameterTrack_GetChannelValue(real, 0, 15, 30, v));
    // 15 is halfway between (10, 5) and (20, 8), hence 6.5.
    EXPECT_FLOAT_EQ(v, 6.5f);

    CSequenceBaseTrack* colour = AddKeyed(parent, nullptr, TrackType::Colour);
    KeyChannelMap map;
    map.Init(1);
    auto* ck = new CColorTrackKey();
    ck->colour = int32_t(0x80FF4020u);
    map.Insert(0, ck);
    colour->keyframeStore->AddKeyframe(0, 10, false, false, map);
    float value;
    uint32_t packed = 0;
    ASSERT_TRUE(ParameterTrack_Evaluate(colour, 0, 4, 30, value, packed));
    EXPECT_EQ(packed, 0x80FF4020u);
    // Channel 0 is the top byte as a fraction, 0x80 = 128 over 255, and the row ends at 0 + 10 - 1
    // = 9.
    EXPECT_EQ(colour->cacheRows[0].points, (std::vector<float>{0, 128 / 255.0f, 9, 128 / 255.0f}));

    // The integral of image speed: constant 1 over 0..10 is 10; a negative speed gives 0.
    CSequenceBaseTrack* speed = Param(parent, ParamId::ImageSpeed, 0, {{0, 1}, {10, 1}});
    // The value lookup comes first because it builds the cached rows; the integration call is
    // given no sequence length to build them with.
    ASSERT_TRUE(ParameterTrack_GetChannelValue(speed, 0, 0, 30, v));
    float area = 0;
    ASSERT_TRUE(ParameterTrack_IntegrateChannel(speed, 0, 0, 10, area));
    EXPECT_FLOAT_EQ(area, 10.0f);
    // This range lies beyond the last key, where the speed still holds at 1: 3 frames give 3.
    ASSERT_TRUE(ParameterTrack_IntegrateChannel(speed, 0, 12, 15, area));
    EXPECT_FLOAT_EQ(area, 3.0f);
    CSequenceBaseTrack* back = Param(parent, ParamId::ImageSpeed, 1, {{0, -2}, {10, -2}});
    ASSERT_TRUE(ParameterTrack_GetChannelValue(back, 0, 0, 30, v));
    ASSERT_TRUE(ParameterTrack_IntegrateChannel(back, 0, 0, 10, area));
    EXPECT_EQ(area, 0.0f);
    // Linear speed from 0 to 10 over 0..10: the area is 50, against fine numerical integration.
    CSequenceBaseTrack* ramp = Param(parent, ParamId::ImageSpeed, 1, {{0, 0}, {10, 10}});
    ASSERT_TRUE(ParameterTrack_GetChannelValue(ramp, 0, 0, 30, v));
    // The second range starts and ends between the keys, with an area of (49 - 6.25) / 2 = 21.375;
    // the third runs past the last key at 10.
    for (auto [a, b] : {std::pair{0.0f, 10.0f}, {2.5f, 7.0f}, {3.0f, 12.0f}})
    {
        double sum = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i)
        {
            // Each slice is sampled at its middle, which is exact for a straight line apart from
            // rounding.
            const float p = a + (b - a) * (float(i) + 0.5f) / float(n);
            float y = 0;
            ParameterTrack_GetChannelValue(ramp, 0, p, 30, y);
            sum += double(y) * double(b - a) / n;
        }
        ASSERT_TRUE(ParameterTrack_IntegrateChannel(ramp, 0, a, b, area));
        EXPECT_NEAR(area, sum, 1e-2) << a << ".." << b;
    }
}

TEST_F(SequenceWorldTest, ASequenceNestedInItselfIsSkipped)
{
    CSequence* s = NewSequence(10, LoopMode::Loop);
    CSequenceBaseTrack* nested = AddKeyed(nullptr, s, TrackType::Sequence);
    // The key covers the full length and names its own sequence, so all three steps meet the
    // self-reference.
    AddKeyframe(nested, 0, 10, false,
                [&](KeyChannelMap& m)
                {
                    auto* k = new CSequenceTrackKey();
                    k->sequenceIndex = s->index;
                    m.Insert(0, k);
                });
    Place(s, 0, 0);
    Steps(3); // ends: the nested copy of itself is not entered
    EXPECT_TRUE(Sequence_GetObjects(s).empty());
}
