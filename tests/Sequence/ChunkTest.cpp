// "SEQN" and "ACRV": files written by the writer library are read back and the loaded model, dumped, equals what the
// writer was given (lists in order, links to other tracks, curves in their slots); malformed records are refused.
#include "SequenceTestFixture.h"

#include "DataFile/DataFile.h"
#include "Sequence/Sequence_Chunks.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Resource/Sprite_Table.h"
#include "lib/GameDataWriter.h"

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace gamedata;

namespace
{

// Null prints without quotes, so a missing string and an empty one differ in a dump.
std::string Str(const char* s)
{
    return s ? std::string("\"") + s + "\"" : "null";
}
// Has to print an absent string just as the overload above prints a null pointer, since the two
// dumps are compared as text.
std::string Str(const std::optional<std::string>& s)
{
    return s ? "\"" + *s + "\"" : "null";
}

// ---- The same dump of a description and of a loaded model ----

void DumpCurve(std::ostringstream& o, const AnimCurveDesc& c)
{
    // Separators and field order have to match the overload for the loaded curve exactly: a field
    // added to one must be added to the other. Both print floats with the stream's default
    // precision, so smaller differences do not show.
    o << "curve " << Str(c.name) << "{";
    for (const CurveChannelDesc& ch : c.channels)
    {
        o << "ch " << Str(ch.name) << " " << ch.type << " " << ch.iterations << "[";
        for (const CurvePointDesc& p : ch.points)
            o << p.posx << "," << p.value << "," << p.inX << "," << p.inY << "," << p.outX << "," << p.outY << ";";
        o << "]";
    }
    o << "}";
}
void DumpCurve(std::ostringstream& o, const CAnimCurve* c)
{
    // A curve stored inside a track has no name after loading, while its description has an empty
    // one. Printing null as empty makes them equal.
    o << "curve " << Str(c->name ? c->name : "") << "{";
    for (const CAnimCurveChannel* ch : c->channels)
    {
        o << "ch " << Str(ch->name) << " " << ch->type << " " << ch->iterations << "[";
        for (const CCurvePoint* p : ch->points)
            o << p->posx << "," << p->value << "," << p->inHandleX << "," << p->inHandleY << "," << p->outHandleX << ","
              << p->outHandleY << ";";
        o << "]";
    }
    o << "}";
}

// A key description does not know its own kind, so the track type passed in decides which fields
// are printed. Fields that the kind does not use are left out, as they cannot survive the file.
void DumpKey(std::ostringstream& o, int32_t type, const TrackKeyDesc& k)
{
    o << "key " << k.channel << ":";
    switch (type)
    {
    case 2:
        o << k.index << "," << k.emitter << "," << k.playbackMode;
        break;
    // Real and colour keys differ in their value only and share the curve fields after it. The
    // colour is printed as a signed number to match the loaded key, so a colour with the top bit
    // set comes out negative.
    case 3:
    case 4:
        if (type == 3)
            o << k.value;
        else
            o << int32_t(k.colour);
        o << "," << k.curveIndex << ",";
        if (k.embeddedCurve) DumpCurve(o, *k.embeddedCurve);
        break;
    case 5:
        // Applies the loader's rule to the description: only the low byte counts, so 256 is false
        // and 3 is true.
        o << ((k.boolWord & 0xff) != 0);
        break;
    case 6:
        o << Str(k.text);
        break;
    case 17:
        // Only a wrap of 1 is true, so 2 prints as 0.
        o << Str(k.text) << "," << (k.wrap == 1) << "," << k.alignment << "," << k.fontIndex;
        break;
    default:
        o << k.index;
    }
    o << ";";
}
// Here the key's own class picks the fields instead of the track type. The text must equal what
// the overload above gives for the matching type.
void DumpKey(std::ostringstream& o, const CTrackKeyBase* key)
{
    o << "key " << key->channel << ":";
    switch (key->keyClass)
    {
    case KeyClass::Audio:
    {
        auto* k = static_cast<const CAudioTrackKey*>(key);
        o << k->soundIndex << "," << k->emitterIndex << "," << k->playbackMode;
        break;
    }
    case KeyClass::Real:
    case KeyClass::Colour:
    {
        // The curve fields sit in a base class that real and colour keys share; the value needs
        // the cast to the exact class.
        auto* k = static_cast<const CCurveKeyBase*>(key);
        if (key->keyClass == KeyClass::Real)
            o << static_cast<const CRealTrackKey*>(key)->value;
        else
            o << static_cast<const CColorTrackKey*>(key)->colour;
        o << "," << k->curveIndex << ",";
        if (k->hasEmbeddedCurve)
        {
            // An embedded curve belongs to its key and takes no slot in the curve table, which the
            // index -1 shows. The dump has no field for that, so it is checked here.
            EXPECT_EQ(k->embeddedCurve->index, -1);
            DumpCurve(o, k->embeddedCurve);
        }
        break;
    }
    case KeyClass::Bool:
        o << static_cast<const CBoolTrackKey*>(key)->value;
        break;
    case KeyClass::String:
        o << Str(static_cast<const CStringTrackKey*>(key)->value);
        break;
    case KeyClass::Text:
    {
        auto* k = static_cast<const CTextTrackKey*>(key);
        o << Str(k->text) << "," << k->wrap << "," << k->alignment << "," << k->fontIndex;
        break;
    }
    case KeyClass::Graphic:
        o << static_cast<const CGraphicTrackKey*>(key)->spriteIndex;
        break;
    case KeyClass::Sequence:
        o << static_cast<const CSequenceTrackKey*>(key)->sequenceIndex;
        break;
    case KeyClass::SpriteFrames:
        o << static_cast<const CSpriteFramesTrackKey*>(key)->imageIndex;
        break;
    case KeyClass::Instance:
        o << static_cast<const CInstanceTrackKey*>(key)->objectIndex;
        break;
    // No description prints this mark, so a key of an unexpected class fails the comparison.
    default:
        o << "?";
    }
    o << ";";
}

// ids turns the label of a linked track into the track id the loader should give it. An unknown
// label makes at() throw.
void DumpTrack(std::ostringstream& o, const TrackDesc& t, const std::map<std::string, int32_t>& ids)
{
    o << "track " << t.type << " " << Str(t.name) << " " << t.builtinName << " " << t.traits << " " << t.isCreationTrack
      << " tags[";
    // Tags outside 0 to 2 are left out, as the loaded side prints only those three. That side
    // prints them in rising order, so a description has to list its tags in that order as well.
    for (const TrackTagDesc& tag : t.tags)
        if (tag.type >= 0 && tag.type <= 2)
            o << tag.type << (tag.type == 0 ? "->" + std::to_string(ids.at(tag.linkLabel)) : "") << ",";
    o << "] owned[";
    for (const AnimCurveDesc& c : t.ownedCurves)
        DumpCurve(o, c);
    o << "] children[";
    for (const TrackDesc& c : t.children)
        DumpTrack(o, c, ids);
    o << "] interp " << t.interpolation << " keyframes[";
    // Keys of a linked track land in the linked track's store: the dump lists the store's own keyframes.
    bool linked = false;
    for (const TrackTagDesc& tag : t.tags)
        linked |= tag.type == 0;
    if (!linked)
        for (const KeyframeDesc& k : t.keyframes)
        {
            o << k.time << "," << k.length << "," << k.stretch << "," << k.disabled << "{";
            // Sorted in a copy, because the loaded keys come from a hash map whose order says
            // nothing about the channels. Both dumps therefore print them by channel.
            std::vector<TrackKeyDesc> keys = k.keys;
            std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.channel < b.channel; });
            for (const TrackKeyDesc& key : keys)
                DumpKey(o, t.type, key);
            o << "}";
        }
    o << "]";
}
void DumpTrack(std::ostringstream& o, CSequenceBaseTrack* t)
{
    o << "track " << t->type << " " << Str(t->name) << " " << t->builtinName << " " << t->traits << " "
      << t->isCreationTrack << " tags[";
    // A link prints the id of the track it leads to, so a link to the wrong track changes the
    // dump.
    for (int32_t type = 0; type <= 2; ++type)
        if (t->HasTag(type)) o << type << (type == 0 ? "->" + std::to_string(t->GetLinkedTrack()->trackId) : "") << ",";
    o << "] owned[";
    for (const CAnimCurve* c : t->ownedCurves)
        DumpCurve(o, c);
    o << "] children[";
    for (CSequenceBaseTrack* c = t->firstChild; c; c = c->next)
        DumpTrack(o, c);
    o << "] interp " << t->interpolation << " keyframes[";
    // A linked track would otherwise show keys that belong to the other track, and a track without
    // a store has none to show.
    if (!t->GetLinkedTrack() && t->keyframeStore)
        for (const Keyframe* k : t->keyframeStore->keyframes)
        {
            o << k->time << "," << k->length << "," << k->stretch << "," << k->disabled << "{";
            // An ordered map puts the keys in channel order.
            std::map<int32_t, const CTrackKeyBase*> keys;
            // The hash map is walked slot by slot, and a slot whose hash is 0 is empty.
            for (int32_t e = 0; e < k->channels.m_curSize; ++e)
                if (k->channels.m_elements[e].hash)
                    keys[k->channels.m_elements[e].key] = k->channels.m_elements[e].value;
            for (auto& [channel, key] : keys)
                DumpKey(o, key);
            o << "}";
        }
    o << "]";
}

std::string Dump(const SequenceDesc& s, const std::map<std::string, int32_t>& ids)
{
    std::ostringstream o;
    o << "seq " << Str(s.name) << " " << s.loopmode << " " << s.playbackSpeed << " " << s.playbackSpeedType << " "
      << s.length << " " << s.xorigin << " " << s.yorigin << " " << s.volume << " tracks[";
    for (const TrackDesc& t : s.tracks)
        DumpTrack(o, t, ids);
    o << "]";
    return o.str();
}
std::string Dump(const CSequence* s)
{
    std::ostringstream o;
    o << "seq " << Str(s->name) << " " << s->loopmode << " " << s->playbackSpeed << " " << s->playbackSpeedType << " "
      << s->length << " " << s->xorigin << " " << s->yorigin << " " << s->volume << " tracks[";
    for (CSequenceBaseTrack* t = s->firstTrack; t; t = t->next)
        DumpTrack(o, t);
    o << "]";
    return o.str();
}

// Labels to the ids the runner gives (the writer's numbering).
void Number(const std::vector<TrackDesc>& tracks, int32_t& next, std::map<std::string, int32_t>& ids)
{
    // Runs from the last track to the first, and a track takes its number before its children. For
    // tracks A and B, where B has a child C, starting at 10: B is 10, C is 11 and A is 12. The
    // links in the tests depend on this order.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
    {
        const int32_t id = next++;
        // A track without a label still uses up a number; leaving it out would shift the ids that
        // follow.
        if (!it->label.empty()) ids[it->label] = id;
        Number(it->children, next, ids);
    }
}

TrackDesc Track(int32_t type, std::string name, std::vector<KeyframeDesc> keyframes = {},
                std::vector<TrackDesc> children = {})
{
    TrackDesc t;
    t.type = type;
    t.name = std::move(name);
    t.keyframes = std::move(keyframes);
    t.children = std::move(children);
    return t;
}

TrackKeyDesc Key(int32_t channel, int32_t index)
{
    TrackKeyDesc k;
    k.channel = channel;
    k.index = index;
    return k;
}

// Builds a curve whose channels differ from each other, so swapped or repeated channels show in
// the dump. With three channels the types are 0, 1, 2 and the iterations 8, 9, 10. The two points
// use different handles for the same reason.
AnimCurveDesc Curve(std::string name, int channels)
{
    AnimCurveDesc c;
    c.name = std::move(name);
    for (int i = 0; i < channels; ++i)
        c.channels.push_back(
            {"ch" + std::to_string(i), i % 3, 8 + i, {{0, 1, 0, 0, 0.1f, 0.2f}, {1, 2, -0.1f, 0, 0, 0}}});
    return c;
}

} // namespace

// Writes a description to a file in memory and loads it through the real chunk readers, so the
// tests compare what went in with what the tables hold afterwards.
class SequenceChunkTest : public SequenceTest
{
  protected:
    // Builds the file and reads "SPRT" (with the sprites' embedded sequences), "ACRV" then "SEQN" as the second pass
    // does.
    bool Load(GameDataWriter& w, void (*patch)(std::vector<uint8_t>&, uint64_t seqn) = nullptr)
    {
        // Kept in a member because the image is made over this buffer. Nothing may resize it while
        // the chunks are being read.
        m_file = w.Build();
        DataImage image(m_file.data(), m_file.size());
        DataContainer container;
        DataError error;
        EXPECT_TRUE(DataFile_ReadContainer(image, container, error)) << error.Text();
        const DataChunk* sprites = container.Find(DataTag("SPRT"));
        const DataChunk* curves = container.Find(DataTag("ACRV"));
        const DataChunk* sequences = container.Find(DataTag("SEQN"));
        // The damage is done in place, after the container is read and before any chunk is. The
        // container is therefore sound, and a refusal comes from the chunk reader.
        if (patch && sequences) patch(m_file, sequences->Payload());
        m_error.clear();
        // The sprite table is read before the sequences inside it. This whole step comes before
        // "SEQN", so the sprites' tracks get the first numbers and later tracks can link to them.
        if (sprites &&
            !(Sprite_ReadChunk(image, *sprites, true, error) && Sequence_ReadSpriteSequences(image, *sprites, error)))
        {
            m_error = error.Text();
            return false;
        }
        // The curves come before the sequences, because a curve owned by a track takes the first
        // free slot, and which slots are free is known only once the table's own curves are in.
        if (curves && !ReadAnimCurveChunk(image, *curves, error))
        {
            m_error = error.Text();
            return false;
        }
        if (sequences && !ReadSequenceChunk(image, *sequences, error))
        {
            m_error = error.Text();
            return false;
        }
        return true;
    }
    std::vector<uint8_t> m_file;
    // The message of the reader that failed, or empty after a load that succeeded.
    std::string m_error;
};

TEST_F(SequenceChunkTest, ReadsBackWhatTheWriterWasGiven)
{
    GameDataWriter w;
    // The id counter is global and earlier loads may have moved it on. The writer has to number
    // from the same start, or the links in the file would point at other tracks.
    w.firstTrackId = NextTrackId;
    // The middle entry is empty on purpose, leaving slot 1 free for the curve owned by a track.
    w.animCurves = {Curve("fade", 2), std::nullopt, Curve("bounce", 3)};

    SequenceDesc s;
    s.name = "intro";
    s.loopmode = 2;
    s.playbackSpeed = 60.0f;
    s.playbackSpeedType = 1;
    s.length = 90.0f;
    s.xorigin = -4;
    s.yorigin = 12;
    s.volume = 0.5f;

    // The second keyframe has stretch and disabled set, so both flags are tested in both states.
    TrackDesc graphic = Track(1, "hero", {{0, 10, false, false, {Key(0, 3)}}, {10, 20, true, true, {Key(0, 4)}}});
    graphic.label = "hero";
    graphic.traits = 1;
    TrackDesc position = Track(3, "position");
    position.builtinName = 14;
    position.isCreationTrack = true;
    position.interpolation = 1;
    TrackKeyDesc px = Key(0, -1), py = Key(1, -1);
    px.value = 5.5f;
    py.value = -2.0f;
    // Slot 2 is the "bounce" curve. The other position key has no curve, and the key after it
    // brings its own.
    py.curveIndex = 2;
    TrackKeyDesc embedded = Key(0, -1);
    embedded.embeddedCurve = Curve("", 1);
    position.keyframes = {{0, 30, false, false, {px, py}}, {30, 1, false, false, {embedded}}};
    position.ownedCurves = {Curve("", 1)};
    // A resource of a kind that is not a curve. The dump does not print it, so what is tested is
    // that the reader gets past it without losing its place.
    position.otherResources = {"PWSomethingElse"};
    TrackDesc colour = Track(4, "blend_multiply");
    TrackKeyDesc ck = Key(0, -1);
    // The top bit is set, so a loader that lost or mangled the sign would change the dump.
    ck.colour = 0x80FF4020u;
    colour.keyframes = {{5, 5, false, false, {ck}}};
    graphic.children = {position, colour};

    TrackDesc audio = Track(2, "sfx");
    TrackKeyDesc ak = Key(0, 7);
    ak.emitter = 2;
    ak.playbackMode = 1;
    audio.keyframes = {{0, 90, false, false, {ak}}};
    TrackDesc text = Track(17, "caption");
    TrackKeyDesc tk = Key(0, -1);
    tk.text = "Hello";
    tk.wrap = 2; // only 1 wraps
    tk.alignment = 0x0102;
    tk.fontIndex = 3;
    TrackKeyDesc tk2 = tk;
    tk2.wrap = 1;
    // The second text key has no text at all, which must come back as null and not as an empty
    // string.
    tk2.text.reset();
    text.keyframes = {{0, 1, false, false, {tk}}, {1, 1, false, false, {tk2}}};
    TrackDesc boolean = Track(5, "flag");
    TrackKeyDesc bk = Key(0, -1);
    bk.boolWord = 256; // only the low byte is read
    TrackKeyDesc bk2 = Key(1, -1);
    bk2.boolWord = 3;
    boolean.keyframes = {{0, 1, false, false, {bk, bk2}}};
    TrackDesc str = Track(6, "label");
    TrackKeyDesc sk = Key(0, -1);
    sk.text = "tag";
    str.keyframes = {{0, 1, false, false, {sk}}};
    TrackDesc nested = Track(7, "inner", {{0, 45, false, false, {Key(0, 1)}}});
    TrackDesc frames = Track(13, "frames", {{0, 1, false, false, {Key(0, 2)}}});
    TrackDesc instance = Track(14, "spawn", {{0, 1, false, false, {Key(0, 6)}}});
    // Tracks nested three deep, which tests both the recursion in the reader and the numbering of
    // children.
    TrackDesc group = Track(11, "group", {}, {Track(8, "clip", {}, {Track(9, "mask"), Track(10, "subject")})});
    // A link to a track read earlier: its keys go to the hero track's store.
    TrackDesc linked = Track(1, "copy", {{50, 5, false, false, {Key(0, 9)}}});
    linked.tags = {{0, "hero", -1}, {1, "", -1}, {2, "", -1}, {5, "", -1}};
    // The linked track is first in the list but read after the hero track, since tracks are read
    // from the last to the first. A link can only lead to a track that was read already.
    s.tracks = {linked, graphic, audio, text, boolean, str, nested, frames, instance, group};
    // Two of these four count: the unknown name and the one at -1. The missing name and the empty
    // one do not, and none of them ends up bound to a function.
    s.eventFunctions = {{3, "no_such_function"}, {-1, "named_but_unbound"}, {4, std::nullopt}, {5, ""}};
    // 89.9999 is close enough to the length of 90 to be moved onto it, while 89.9 below stays
    // where it is. Both are given a length of 7 that must come back as 0.
    MessageKeyframeDesc message{89.9999f, 7, false, false, {{0, {"a", std::nullopt, "c"}}, {0, {"second"}}}};
    MessageKeyframeDesc early{89.9f, 7, true, false, {{1, {"early"}}}};
    s.messages = {early, message};
    s.moments = {{10, 3, false, false, {{0, "moment_fn", std::nullopt}, {1, std::nullopt, std::nullopt}}}};
    SequenceDesc other;
    other.name = "other";
    w.sequences = {s, std::nullopt, other};

    // Taken before the load, which moves the counter on.
    int32_t next = NextTrackId;
    std::map<std::string, int32_t> ids;
    Number(s.tracks, next, ids);
    ASSERT_TRUE(Load(w)) << m_error;

    // Curves: in their slots, the owned one in the first free slot after them.
    ASSERT_NE(AnimCurve_Get(1), nullptr); // the owned curve (a body has no name)
    // The null name tells the owned curve from the named curves of the table around it.
    EXPECT_EQ(AnimCurve_Get(1)->name, nullptr);
    EXPECT_FALSE(AnimCurve_Get(1)->fromGameData);
    for (int i : {0, 2})
    {
        std::ostringstream want, got;
        DumpCurve(want, *w.animCurves[size_t(i)]);
        DumpCurve(got, AnimCurve_Get(i));
        EXPECT_EQ(got.str(), want.str());
        EXPECT_TRUE(AnimCurve_Get(i)->fromGameData);
        EXPECT_EQ(AnimCurve_Get(i)->index, i);
    }

    const CSequence* read = Sequence_Get(0);
    ASSERT_NE(read, nullptr);
    SequenceDesc expected = s;
    // Track 1 is the hero. The key at 50 goes after its own at 0 and 10, and the copy's dump shows
    // no keyframes on either side.
    expected.tracks[1].keyframes.push_back(linked.keyframes[0]); // the linked track's keys are in the hero's store
    EXPECT_EQ(Dump(read), Dump(expected, ids));
    EXPECT_TRUE(read->fromGameData);
    EXPECT_EQ(Sequence_Get(1)->name, nullptr); // an empty entry: a sequence with the defaults
    EXPECT_EQ(Sequence_Get(1)->playbackSpeed, 30.0f);
    EXPECT_EQ(Sequence_FindIndex("other"), 2);

    // The linked track's keys went into the hero track's store.
    CSequenceBaseTrack* hero = read->firstTrack->next;
    ASSERT_EQ(hero->keyframeStore->GetKeyframeCount(), 3);
    // Asking the linked track follows the link and counts the hero's three keyframes; its own
    // store, read directly on the next line, stays empty.
    EXPECT_EQ(read->firstTrack->GetKeyframeCount(), 3);
    EXPECT_EQ(read->firstTrack->keyframeStore->GetKeyframeCount(), 0);
    EXPECT_FALSE(read->firstTrack->IsEnabled());
    EXPECT_FALSE(read->firstTrack->IsVisible());

    // Events: empty names are not counted, -1 counts and binds nothing, unknown names bind nothing.
    EXPECT_EQ(read->eventFunctionCount, 2);
    EXPECT_EQ(read->eventFunctions.m_numUsed, 0);

    // Messages: near the end snapped to it, lengths 0, a repeated channel keeps the later key.
    const CKeyFrameStore* messages = read->messageEventKeyframes;
    ASSERT_EQ(messages->GetKeyframeCount(), 2);
    EXPECT_EQ(messages->At(0)->time, 89.9f);
    EXPECT_EQ(messages->At(1)->time, 90.0f);
    EXPECT_EQ(messages->At(1)->length, 0.0f);
    EXPECT_TRUE(messages->At(0)->stretch);
    auto* m = static_cast<CMessageEventKey*>(messages->At(1)->Key(0));
    // The first entry on channel 0 had three events. One event left shows that the later entry
    // replaced it and was not merged with it.
    ASSERT_EQ(m->eventCount, 1);
    EXPECT_STREQ(m->events[0], "second");
    auto* moment = static_cast<CMomentEventKey*>(read->momentKeyframes->At(0)->Key(0));
    EXPECT_STREQ(moment->scriptName, "moment_fn");
    // A moment without a function name still gets a key on its channel, with a null name.
    EXPECT_EQ(static_cast<CMomentEventKey*>(read->momentKeyframes->At(0)->Key(1))->scriptName, nullptr);
    EXPECT_EQ(read->momentKeyframes->At(0)->length, 0.0f);
}

// The cases start from the same small valid sequence and spoil one thing, so the refusal can only
// come from that change.
TEST_F(SequenceChunkTest, MalformedRecordsStopTheLoadNamingTheRecord)
{
    struct Case
    {
        const char* what;
        void (*edit)(SequenceDesc&);
        // A part of the message that is particular to this fault. The place, chunk and sequence,
        // is checked for all the cases in the loop.
        const char* message;
    } cases[] = {
        {"unknown model", [](SequenceDesc& s) { s.tracks[0].modelName = "PWWobbleTrack"; }, "unknown track model"},
        {"short model", [](SequenceDesc& s) { s.tracks[0].modelName = "PW"; }, "unknown track model"},
        {"two moment names",
         [](SequenceDesc& s) {
             // The good sequence above leaves this third field empty; a 2 here makes the record
             // invalid.
             s.moments = {{1, 0, false, false, {{0, "f", 2}}}};
         },
         "functions"},
        {"event index 7",
         [](SequenceDesc& s) {
             s.eventFunctions = {{7, "f"}};
         },
         "event index 7"},
        {"event index -2",
         [](SequenceDesc& s) {
             // -1 is accepted in the test above and binds nothing, so the lower limit lies exactly
             // between the two.
             s.eventFunctions = {{-2, "f"}};
         },
         "event index -2"},
        {"link to another kind",
         [](SequenceDesc& s)
         {
             // The label lets the audio track name the original track, whose keys are of a
             // different kind and could not share a store with audio keys.
             s.tracks[0].label = "g";
             TrackDesc audio;
             audio.type = 2;
             audio.tags = {{0, "g", -1}};
             s.tracks.insert(s.tracks.begin(), audio); // read after the track it links to
         },
         "another kind"},
    };
    for (const Case& c : cases)
    {
        GameDataWriter w;
        w.firstTrackId = NextTrackId;
        SequenceDesc s;
        TrackDesc t;
        t.keyframes = {{0, 1, false, false, {Key(0, 1)}}};
        s.tracks = {t};
        c.edit(s);
        // The broken sequence comes second, behind a valid one, so the number in the message has
        // to be the record's own and cannot be a 0 that happens to fit.
        w.sequences = {SequenceDesc{}, s};
        EXPECT_FALSE(Load(w)) << c.what;
        EXPECT_NE(m_error.find("SEQN"), std::string::npos) << c.what << ": " << m_error;
        EXPECT_NE(m_error.find("sequence 1"), std::string::npos) << c.what << ": " << m_error;
        EXPECT_NE(m_error.find(c.message), std::string::npos) << c.what << ": " << m_error;
        // Sequence 0 may have been loaded before the failure, so the table is emptied for the next
        // case.
        Sequence_FreeAll();
    }
}

TEST_F(SequenceChunkTest, CountsBeyondTheFileAreRefused)
{
    GameDataWriter w;
    SequenceDesc s;
    s.tracks = {Track(1, "t", {{0, 1, false, false, {Key(0, 1)}}})};
    w.sequences = {s};
    // The track count (after the header and the empty message block) becomes huge.
    EXPECT_FALSE(Load(w,
                      [](std::vector<uint8_t>& file, uint64_t payload)
                      {
                          uint32_t record;
                          // The word 8 bytes into the chunk is the first entry of its table, the
                          // offset of the record from the start of the file. It is read with
                          // memcpy, as a byte buffer promises no alignment.
                          std::memcpy(&record, file.data() + payload + 8, 4);
                          // The largest positive 32-bit number, so it cannot be turned away for
                          // being negative: the reader has to compare the count with the space
                          // that is left.
                          const uint32_t huge = 0x7fffffff;
                          // The record starts with eight words, from the name to the volume, which
                          // is 32 bytes. The empty message block is one more word, its count of 0,
                          // so the track count is at 36.
                          std::memcpy(file.data() + record + 36, &huge, 4);
                      }));
    EXPECT_NE(m_error.find("does not fit"), std::string::npos) << m_error;
}

TEST_F(SequenceChunkTest, SpritesEmbedFrameSequencesWhoseTracksAreNumberedFirst)
{
    GameDataWriter w;
    w.firstTrackId = NextTrackId;
    // A layered, extended sprite whose frames come from a sequence: images 2, 0, 1 on keyframes at 0, 1 and 3.
    SequenceDesc frames;
    frames.length = 5;
    frames.loopmode = 1;
    TrackDesc track;
    track.type = 13;
    track.label = "frames";
    // Pairs of start time and image. The images are out of order, so a reader that used the
    // keyframe's position as the image would give 0, 1, 2 and fail.
    for (const auto& [time, image] : std::vector<std::pair<float, int32_t>>{{0, 2}, {1, 0}, {3, 1}})
    {
        KeyframeDesc k;
        k.time = time;
        // The keyframe at 1 lasts until the next one at 3; the other two last for 1.
        k.length = time == 1 ? 2.0f : 1.0f;
        k.keys = {IndexKey(0, image)};
        track.keyframes.push_back(k);
    }
    frames.tracks = {track};
    SpriteDesc sprite;
    sprite.name = "spr_waves";
    sprite.extended = true;
    sprite.version = 2;
    sprite.frameSequence = frames;
    // The first entry is empty, so the sprite has index 1 and the lookup for index 0 must find
    // nothing.
    w.sprites = {std::nullopt, sprite};
    // A sequence of the table whose track links to the sprite's track (an earlier track of the file).
    SequenceDesc linked;
    TrackDesc user;
    user.type = 13;
    // The label belongs to a track inside the sprite, so the link crosses from one chunk to
    // another.
    user.tags = {{0, "frames"}};
    linked.tracks = {user};
    w.sequences = {linked};
    // The id the first track will get, saved before the load uses it up.
    const int32_t first = NextTrackId;
    ASSERT_TRUE(Load(w)) << m_error;

    CSequence* embedded = Sequence_SpriteSequence(1);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(Sequence_SpriteSequence(0), nullptr);
    ASSERT_NE(embedded->firstTrack, nullptr);
    // The sprite's track takes the first number and the table's track the one after it, which
    // fixes the order in which the two chunks are read.
    EXPECT_EQ(embedded->firstTrack->trackId, first);
    SpriteFrameTrackView view;
    ASSERT_TRUE(Sequence_SpriteFrameTrack(1, view));
    EXPECT_TRUE(view.isFrameTrack);
    EXPECT_EQ(view.sequenceLength, 5);
    ASSERT_EQ(view.count, 3);
    std::vector<float> seen;
    for (int32_t k = 0; k < view.count; ++k)
        seen.insert(seen.end(), {view.keys[k].key, view.keys[k].length, view.keys[k].frame});
    // Three numbers for a key: start, length and image. The middle key is 1, 2, 0: it starts at 1,
    // lasts 2 and shows image 0.
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 1, 2, 0, 3, 1, 1}));
    // The loop mode wraps heads.
    float head = 6.5f, direction = 1;
    // The head is changed in place. The sequence is 5 long, so 6.5 goes round once and becomes
    // 1.5.
    Sequence_WrapSpriteHead(1, head, direction);
    EXPECT_FLOAT_EQ(head, 1.5f);

    CSequence* table = Sequence_Get(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->firstTrack->trackId, first + 1);
    EXPECT_EQ(table->firstTrack->GetLinkedTrack(), embedded->firstTrack);
    // This test has filled the sprite table, so it empties it itself before the next test runs.
    Sprite_Reset();
}
