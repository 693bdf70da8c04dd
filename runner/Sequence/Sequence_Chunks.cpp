// Readers of "SEQN" and "ACRV": sequences with their tracks, keyframes and keys; curves with channels and points.
// Every read is bounded by the image; counts are checked against the bytes left before anything is sized by them.
#include "Sequence/Sequence_Chunks.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "DataFile/DataFile.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Sequence.h"
#include "VM/VM_FunctionTable.h"

#include <cstring>
#include <string_view>

namespace
{

// Sub-tracks nest at most this deep (each level is a recursion of the reader).
constexpr int32_t kMaxTrackDepth = 64;

struct ModelName
{
    const char* name;
    int32_t type;
};
// Names are stored without the two-character prefix that ReadTrackRecord drops before comparing.
// Type 0 means "not found" there, so no entry may map to 0.
constexpr ModelName kModels[] = {
    {"GraphicTrack", TrackType::Graphic},
    {"AudioTrack", TrackType::Audio},
    {"RealTrack", TrackType::Real},
    {"ColourTrack", TrackType::Colour},
    {"BoolTrack", TrackType::Bool},
    {"StringTrack", TrackType::String},
    {"SequenceTrack", TrackType::Sequence},
    {"ClipMaskTrack", TrackType::ClipMask},
    {"ClipMask_Mask", TrackType::ClipMaskMask},
    {"ClipMask_Subject", TrackType::ClipMaskSubject},
    {"GroupTrack", TrackType::Group},
    {"SpriteFramesTrack", TrackType::SpriteFrames},
    {"InstanceTrack", TrackType::Instance},
    {"TextTrack", TrackType::Text},
};

// The record being read, for error texts.
struct RecordReader
{
    // The reader holds the error state for the whole chunk. The loops below test r.Ok() so that
    // they stop at the first failure instead of working through the remaining counts.
    DataReader& r;
    std::string record;

    bool Fail(const std::string& message) { return r.Fail(record + ": " + message); }
    // The count is plausible: at least `minBytes` per item remain at the cursor.
    bool CountFits(DataCursor& c, int32_t count, uint64_t minBytes, const char* what)
    {
        // The product is taken in 64 bits, so a large count cannot wrap. Three items of 16 bytes
        // need 48 bytes: with 47 left the check fails, with 48 it passes. A count of 0 passes even
        // at the end of the file.
        if (count < 0 || uint64_t(count) * minBytes > c.Remaining())
            return Fail(std::string("the ") + what + " count " + std::to_string(count) + " does not fit in the file");
        return true;
    }
};

// Moves a time lying just before the end onto the end itself. With length 60, 59.9999 becomes 60,
// while 59.5 and times at or past 60 are returned unchanged.
float SnapToEnd(float time, float length)
{
    return (length > time && time > length - 0.0002f) ? length : time;
}

// Returns the curve even when reading fails, holding whatever channels were read; the failure
// shows only in the reader. The 16-byte minimum is a channel's name, type, iterations and point
// count, and a point's 24 bytes are its six floats.
CAnimCurve* ReadCurveChannels(RecordReader& rr, DataCursor& c, CAnimCurve* curve)
{
    const int32_t count = c.I32();
    if (!rr.CountFits(c, count, 16, "curve channel")) return curve;
    std::vector<CAnimCurveChannel*> channels;
    channels.reserve(size_t(count));
    for (int32_t i = 0; i < count && rr.r.Ok(); ++i)
    {
        CAnimCurveChannel* ch = new CAnimCurveChannel();
        ch->name = Sequence_CopyText(c.Text());
        ch->type = c.I32();
        ch->iterations = AnimCurve_ClampIterations(c.I32());
        const int32_t pointCount = c.I32();
        if (!rr.CountFits(c, pointCount, 24, "curve point"))
        {
            // The channel joins the list without points, so the curve still receives it in
            // SetChannels instead of it being lost.
            channels.push_back(ch);
            break;
        }
        std::vector<CCurvePoint*> points;
        points.reserve(size_t(pointCount));
        for (int32_t p = 0; p < pointCount; ++p)
        {
            CCurvePoint* pt = new CCurvePoint();
            pt->posx = c.F32();
            pt->value = c.F32();
            pt->inHandleX = c.F32();
            pt->inHandleY = c.F32();
            pt->outHandleX = c.F32();
            pt->outHandleY = c.F32();
            // The constructor stamped the point before its values were read, so a new stamp is
            // taken once they are in place.
            pt->MarkChanged();
            points.push_back(pt);
        }
        ch->SetPoints(std::move(points));
        ch->MarkChanged();
        channels.push_back(ch);
    }
    curve->SetChannels(std::move(channels));
    return curve;
}

// A curve body at the cursor: registered curves take a slot of the curve table.
CAnimCurve* ReadAnimCurveBody(RecordReader& rr, DataCursor& c, bool registered)
{
    // A registered curve can fail for want of a free slot; an unregistered one belongs to the key
    // that embeds it and never enters the table.
    CAnimCurve* curve = registered ? AnimCurve_Create() : new CAnimCurve();
    if (!curve)
    {
        rr.Fail("the curve table is full");
        return nullptr;
    }
    // This word is read past and not kept; without the read, the channel count would be taken from
    // the wrong word.
    c.U32();
    return ReadCurveChannels(rr, c, curve);
}

struct KeyframeHeader
{
    float time, length;
    bool stretch, disabled;
    int32_t channels;
};

// Five words in file order, 20 bytes in all, which is the minimum size per keyframe that the
// callers pass to CountFits.
KeyframeHeader ReadKeyframeHeader(DataCursor& c)
{
    KeyframeHeader h;
    h.time = c.F32();
    h.length = c.F32();
    h.stretch = c.U32() != 0;
    h.disabled = c.U32() != 0;
    h.channels = c.I32();
    return h;
}

// Message-event or moment keyframes of a sequence.
void ReadEventKeyframes(RecordReader& rr, DataCursor& c, CSequence* s, bool moments)
{
    const int32_t count = c.I32();
    if (!rr.CountFits(c, count, 20, moments ? "moment keyframe" : "message keyframe")) return;
    for (int32_t i = 0; i < count && rr.r.Ok(); ++i)
    {
        const KeyframeHeader h = ReadKeyframeHeader(c);
        // Eight bytes cover the channel number and the message or function count that open each
        // entry.
        if (!rr.CountFits(c, h.channels, 8, "channel")) return;
        KeyChannelMap map;
        map.Init(1);
        for (int32_t k = 0; k < h.channels && rr.r.Ok(); ++k)
        {
            const int32_t channel = c.I32();
            const int32_t m = c.I32();
            CTrackKeyBase* key;
            if (moments)
            {
                if (m < 0 || m > 1)
                {
                    rr.Fail("a moment names " + std::to_string(m) + " functions (one at most)");
                    break;
                }
                auto* moment = new CMomentEventKey();
                if (m > 0) moment->scriptName = Sequence_CopyText(c.Text());
                key = moment;
            }
            else
            {
                // This check comes before the vector is sized: a negative count cast to size_t
                // would ask for an enormous array.
                if (!rr.CountFits(c, m, 4, "message")) break;
                std::vector<const char*> texts(static_cast<size_t>(m));
                for (const char*& t : texts)
                    t = c.Text();
                auto* message = new CMessageEventKey();
                message->SetEvents(texts.data(), m);
                key = message;
            }
            key->channel = channel;
            map.Insert(channel, key);
        }
        CKeyFrameStore* store = moments ? s->momentKeyframes : s->messageEventKeyframes;
        // Event keyframes are stored with length 0, whatever length the header held, and their
        // time is snapped to the sequence end, so s->length must already be read. The store takes
        // over the keys only when AddKeyframe succeeds; otherwise they are freed here.
        if (!rr.r.Ok() || !store->AddKeyframe(SnapToEnd(h.time, s->length), 0.0f, h.stretch, h.disabled, map))
            map.FreeElements();
    }
}

// Reads the channel, then the fields of the key's class. A key is returned even when a read fails,
// so the caller can put it in the map and free it with the others.
CTrackKeyBase* ReadKey(RecordReader& rr, DataCursor& c, KeyClass keyClass)
{
    CTrackKeyBase* key = TrackKey_Create(keyClass);
    key->channel = c.I32();
    switch (keyClass)
    {
    case KeyClass::Graphic:
        static_cast<CGraphicTrackKey*>(key)->spriteIndex = c.I32();
        break;
    case KeyClass::Audio:
    {
        auto* k = static_cast<CAudioTrackKey*>(key);
        k->soundIndex = c.I32();
        k->emitterIndex = c.I32();
        k->playbackMode = c.I32();
        break;
    }
    case KeyClass::Real:
    case KeyClass::Colour:
    {
        auto* k = static_cast<CCurveKeyBase*>(key);
        if (keyClass == KeyClass::Real)
            static_cast<CRealTrackKey*>(key)->value = c.F32();
        else
            static_cast<CColorTrackKey*>(key)->colour = c.I32();
        // Both words are present in every real or colour key; a curve body follows only when the
        // first is nonzero.
        k->hasEmbeddedCurve = c.I32();
        k->curveIndex = c.I32();
        if (k->hasEmbeddedCurve)
        {
            k->embeddedCurve = ReadAnimCurveBody(rr, c, false);
            // Tells the collector that the key now refers to the curve, which has no slot in the
            // curve table to be found through.
            GC_WriteBarrier(k, k->embeddedCurve);
        }
        break;
    }
    case KeyClass::Bool:
        // Only the low byte counts: 0x100 reads as false, 0x101 as true.
        static_cast<CBoolTrackKey*>(key)->value = (c.U32() & 0xff) != 0;
        break;
    case KeyClass::String:
        static_cast<CStringTrackKey*>(key)->value = Sequence_CopyText(c.Text());
        break;
    case KeyClass::Sequence:
        static_cast<CSequenceTrackKey*>(key)->sequenceIndex = c.I32();
        break;
    case KeyClass::SpriteFrames:
        static_cast<CSpriteFramesTrackKey*>(key)->imageIndex = c.I32();
        break;
    case KeyClass::Instance:
        static_cast<CInstanceTrackKey*>(key)->objectIndex = c.I32();
        break;
    case KeyClass::Text:
    {
        auto* k = static_cast<CTextTrackKey*>(key);
        k->text = Sequence_CopyText(c.Text());
        // Only the value 1 turns wrapping on; 2 or -1 leaves it off.
        k->wrap = c.I32() == 1;
        k->alignment = c.I32();
        k->fontIndex = c.I32();
        break;
    }
    // Keys of these classes are read by ReadEventKeyframes, so nothing after the channel is read
    // for them here.
    case KeyClass::MessageEvent:
    case KeyClass::Moment:
        break;
    }
    return key;
}

void ReadTrackKeyframes(RecordReader& rr, DataCursor& c, CSequenceBaseTrack* track, KeyClass keyClass)
{
    // Keyframe data starts on a 4-byte boundary. At position 10 the remainder is 2, so 2 bytes are
    // skipped to reach 12; at 12 nothing is skipped.
    const uint64_t misalign = c.Position() % 4;
    if (misalign) c.Skip(4 - misalign);
    // A linked track puts its keyframes into the store of the track it links to. That store must
    // be of the same key class, since code using it casts the keys to that class.
    CKeyFrameStore* store = track->GetLinkedTrack() ? track->GetLinkedKeyframeStore() : track->keyframeStore;
    if (!store || store->keyClass != keyClass)
    {
        rr.Fail("track " + std::to_string(track->trackId) + " is linked to a track of another kind");
        return;
    }
    // The interpolation word exists only in parameter-track records, so reading it for other
    // tracks would shift the keyframe count.
    if (track->IsParameterTrack()) track->interpolation = c.I32();
    const int32_t count = c.I32();
    if (!rr.CountFits(c, count, 20, "keyframe")) return;
    for (int32_t i = 0; i < count && rr.r.Ok(); ++i)
    {
        const KeyframeHeader h = ReadKeyframeHeader(c);
        if (!rr.CountFits(c, h.channels, 8, "key")) return;
        KeyChannelMap map;
        map.Init(1);
        for (int32_t k = 0; k < h.channels && rr.r.Ok(); ++k)
        {
            CTrackKeyBase* key = ReadKey(rr, c, keyClass);
            map.Insert(key->channel, key);
        }
        // A keyframe the store refuses is dropped and reading goes on with the next; after a read
        // error the loop condition ends the loop. Unlike event keyframes, time and length are
        // stored as read.
        if (!rr.r.Ok() || !store->AddKeyframe(h.time, h.length, h.stretch, h.disabled, map))
        {
            map.FreeElements();
            continue;
        }
        // The store keeps the curve assets its real keys name.
        if (keyClass == KeyClass::Real)
            for (Keyframe* k : store->keyframes)
                if (k->time == h.time)
                    for (int32_t e = 0; e < k->channels.m_curSize; ++e)
                        if (k->channels.m_elements[e].hash)
                            GC_WriteBarrier(
                                store, AnimCurve_Get(
                                           static_cast<CCurveKeyBase*>(k->channels.m_elements[e].value)->curveIndex));
    }
}

// Reads one track and, by recursion, its sub-tracks. It returns null while the head is unread or
// invalid; once the track exists it is returned even after an error, so the caller can attach the
// partly filled track. Depth starts at 0, so depth 64 is accepted and 65 fails.
CSequenceBaseTrack* ReadTrackRecord(RecordReader& rr, DataCursor& c, int32_t depth)
{
    if (depth > kMaxTrackDepth)
    {
        rr.Fail("tracks nest deeper than " + std::to_string(kMaxTrackDepth));
        return nullptr;
    }
    const char* model = c.Text();
    int32_t type = 0;
    // The first two characters are dropped without being checked, and a name of two characters or
    // fewer matches nothing.
    if (model && std::strlen(model) > 2)
        for (const ModelName& m : kModels)
            if (std::strcmp(model + 2, m.name) == 0) type = m.type;
    // A failed read leaves here, before the missing name could be reported as an unknown model.
    if (!rr.r.Ok()) return nullptr;
    if (type == 0)
    {
        rr.Fail(std::string("unknown track model \"") + (model ? model : "") + "\"");
        return nullptr;
    }
    const char* name = c.Text();
    const int32_t builtinName = c.I32();
    const int32_t traits = c.I32();
    const bool creation = c.U32() != 0;
    // The three counts stand together in the head, but each is checked only when its list is
    // reached, against the bytes left at that point.
    const int32_t tagCount = c.I32();
    const int32_t resourceCount = c.I32();
    const int32_t subCount = c.I32();
    if (!rr.r.Ok()) return nullptr;

    CSequenceBaseTrack* track = Track_Create(type);
    track->name = Sequence_CopyText(name);
    track->builtinName = builtinName;
    track->traits = traits;
    track->isCreationTrack = creation;

    if (!rr.CountFits(c, tagCount, 4, "tag")) return track;
    for (int32_t i = 0; i < tagCount && rr.r.Ok(); ++i)
    {
        // A link tag carries one more word, its target; the invisible and disable tags are the
        // type word alone.
        const int32_t tagType = c.I32();
        if (tagType == TagType::Link)
            track->SetTag(new TagLink(c.I32()));
        else if (tagType == TagType::Invisible || tagType == TagType::Disable)
            track->SetTag(new TrackTag(tagType));
    }
    if (!rr.CountFits(c, resourceCount, 4, "owned resource")) return track;
    for (int32_t i = 0; i < resourceCount && rr.r.Ok(); ++i)
    {
        const char* typeName = c.Text();
        // Owned curves are read as registered ones, so each needs a free slot in the curve table.
        if (typeName && std::strcmp(typeName, "PWAnimCurve") == 0) track->AddOwnedCurve(ReadAnimCurveBody(rr, c, true));
    }
    // The 32 bytes are the eight head words: model, name, built-in name, traits, creation flag and
    // the three counts.
    if (!rr.CountFits(c, subCount, 32, "sub-track")) return track;
    for (int32_t i = 0; i < subCount && rr.r.Ok(); ++i)
        if (CSequenceBaseTrack* child = ReadTrackRecord(rr, c, depth + 1)) track->AddChildAtHead(child);
    KeyClass keyClass;
    // Track types without a key class have no keyframe block, and keyClass is set only when
    // TrackType_KeyClass returns true.
    if (rr.r.Ok() && TrackType_KeyClass(type, keyClass)) ReadTrackKeyframes(rr, c, track, keyClass);
    return track;
}

} // namespace

// Reads the parts in file order: head, message keyframes, tracks, event functions, moments. Each
// part starts where the previous one ended, so after an error nothing further is read. Offset 0 is
// an empty slot and leaves the sequence as it was created.
bool Sequence_ReadRecord(CSequence* s, DataReader& r, uint64_t offset, const std::string& record)
{
    if (!s || offset == 0) return r.Ok();
    RecordReader rr{r, record};
    DataCursor c = r.Cursor(offset);
    Sequence_FreeText(s->name);
    s->name = Sequence_CopyText(c.Text());
    s->loopmode = c.I32();
    s->playbackSpeed = c.F32();
    s->playbackSpeedType = c.I32();
    s->length = c.F32();
    s->xorigin = float(c.I32());
    s->yorigin = float(c.I32());
    s->volume = c.F32();
    if (r.Ok()) ReadEventKeyframes(rr, c, s, false);

    const int32_t trackCount = r.Ok() ? c.I32() : 0;
    if (r.Ok() && rr.CountFits(c, trackCount, 32, "track"))
        for (int32_t i = 0; i < trackCount && r.Ok(); ++i)
            if (CSequenceBaseTrack* t = ReadTrackRecord(rr, c, 0)) s->AddTrackAtHead(t);

    const int32_t functionCount = r.Ok() ? c.I32() : 0;
    if (r.Ok() && rr.CountFits(c, functionCount, 8, "event function"))
        for (int32_t i = 0; i < functionCount && r.Ok(); ++i)
        {
            const int32_t event = c.I32();
            const char* function = c.Text();
            // An entry without a function name is passed over before its event index is checked,
            // and it is not counted.
            if (!function || !*function) continue;
            if (event < -1 || event >= SEQUENCE_EVENT_KIND_COUNT)
            {
                rr.Fail("event index " + std::to_string(event) + " is none of -1 to 6");
                break;
            }
            // Every named function counts, even with event -1 or a name that does not resolve, so
            // the count can exceed the map size. Named entries for events -1, 2 and 2 give a count
            // of 3 but at most one map entry.
            ++s->eventFunctionCount;
            int32_t id = -1;
            if (event != -1 && Builtin_Resolve(function, &id) && id != -1)
            {
                // When two functions name the same event, the later one replaces the earlier.
                if (auto* e = s->eventFunctions.Find(event))
                    e->value = id;
                else
                    s->eventFunctions.Insert(event, id);
            }
        }
    if (r.Ok()) ReadEventKeyframes(rr, c, s, true);
    return r.Ok();
}

// Sequences read before a failure are not removed here; the caller gets false and the reader's
// error. On success `error` is left untouched.
bool ReadSequenceChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList table = r.PayloadListAt(4);
    for (uint32_t i = 0; i < table.Count() && r.Ok(); ++i)
    {
        // A sequence is made even for a zero offset, so that later sequences keep the index of
        // their place in the list.
        CSequence* s = Sequence_Create();
        if (!s) break;
        Sequence_ReadRecord(s, r, table[i], "sequence " + std::to_string(i));
        s->index = int32_t(i);
        s->fromGameData = true;
    }
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}

// Real keys look up their curves through AnimCurve_Get while tracks are read, so this chunk has to
// be read before the sequences that name its curves.
bool ReadAnimCurveChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList table = r.PayloadListAt(4);
    for (uint32_t i = 0; i < table.Count() && r.Ok(); ++i)
    {
        // An empty slot makes no curve, but the following curves keep their numbers because
        // CreateAt is given the list position: offsets {a, 0, b} fill slots 0 and 2.
        if (table[i] == 0) continue;
        RecordReader rr{r, "curve " + std::to_string(i)};
        CAnimCurve* curve = AnimCurve_CreateAt(int32_t(i));
        if (!curve)
        {
            rr.Fail("its slot of the curve table is taken");
            break;
        }
        DataCursor c = r.Cursor(table[i]);
        curve->name = Sequence_CopyText(c.Text());
        c.U32();
        ReadCurveChannels(rr, c, curve);
        curve->fromGameData = true;
    }
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}
