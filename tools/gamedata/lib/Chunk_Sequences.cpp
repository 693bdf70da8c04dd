// Sequence and animation-curve chunk writers: "ACRV" curves, "SEQN" sequences, and the sequence record sprites embed.
// Track lists are written last first, since the runner's reader puts each track it reads at the head of its list.
#include "lib/ChunkWriters.h"

#include <stdexcept>

namespace gamedata::detail
{

namespace
{

const char* ModelName(int32_t type)
{
    switch (type)
    {
    case 1:
        return "GraphicTrack";
    case 2:
        return "AudioTrack";
    case 3:
        return "RealTrack";
    case 4:
        return "ColourTrack";
    case 5:
        return "BoolTrack";
    case 6:
        return "StringTrack";
    case 7:
        return "SequenceTrack";
    case 8:
        return "ClipMaskTrack";
    case 9:
        return "ClipMask_Mask";
    case 10:
        return "ClipMask_Subject";
    case 11:
        return "GroupTrack";
    case 13:
        return "SpriteFramesTrack";
    case 14:
        return "InstanceTrack";
    case 17:
        return "TextTrack";
    default:
        return nullptr;
    }
}

bool Keyed(int32_t type)
{
    return (type >= 1 && type <= 7) || type == 13 || type == 14 || type == 17;
}

void OptText(ChunkBuilder& c, const std::optional<std::string>& text)
{
    c.OptionalText(text);
}

void WriteCurveChannels(ChunkBuilder& c, const AnimCurveDesc& curve)
{
    c.I32(int32_t(curve.channels.size()));
    for (const CurveChannelDesc& ch : curve.channels)
    {
        c.Text(ch.name);
        c.I32(ch.type);
        c.I32(ch.iterations);
        c.I32(int32_t(ch.points.size()));
        for (const CurvePointDesc& p : ch.points)
        {
            c.F32(p.posx);
            c.F32(p.value);
            c.F32(p.inX);
            c.F32(p.inY);
            c.F32(p.outX);
            c.F32(p.outY);
        }
    }
}

void WriteCurveBody(ChunkBuilder& c, const AnimCurveDesc& curve)
{
    c.U32(0);
    WriteCurveChannels(c, curve);
}

void NumberTracks(const std::vector<TrackDesc>& tracks, TrackNumbering& n)
{
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
    {
        const int32_t id = n.next++;
        if (!it->label.empty()) n.labels[it->label] = id;
        NumberTracks(it->children, n);
    }
}

void WriteKeyframeHeader(ChunkBuilder& c, float time, float length, bool stretch, bool disabled, size_t channels)
{
    c.F32(time);
    c.F32(length);
    c.Bool32(stretch);
    c.Bool32(disabled);
    c.I32(int32_t(channels));
}

void WriteKey(ChunkBuilder& c, int32_t type, const TrackKeyDesc& k)
{
    c.I32(k.channel);
    switch (type)
    {
    case 2:
        c.I32(k.index);
        c.I32(k.emitter);
        c.I32(k.playbackMode);
        break;
    case 3:
    case 4:
        if (type == 3)
            c.F32(k.value);
        else
            c.U32(k.colour);
        c.I32(k.embeddedCurve ? 1 : 0);
        c.I32(k.curveIndex);
        if (k.embeddedCurve) WriteCurveBody(c, *k.embeddedCurve);
        break;
    case 5:
        c.I32(k.boolWord);
        break;
    case 6:
        OptText(c, k.text);
        break;
    case 17:
        OptText(c, k.text);
        c.I32(k.wrap);
        c.I32(k.alignment);
        c.I32(k.fontIndex);
        break;
    default: // graphic, sequence, sprite frames, instance
        c.I32(k.index);
        break;
    }
}

void WriteTrack(ChunkBuilder& c, const TrackDesc& t, TrackNumbering& n)
{
    const char* model = ModelName(t.type);
    if (t.modelName)
        c.Text(*t.modelName);
    else if (model)
        c.Text(std::string("PW") + model);
    else
        throw std::invalid_argument("SEQN: a track of unknown type " + std::to_string(t.type));
    OptText(c, t.name);
    c.I32(t.builtinName);
    c.I32(t.traits);
    c.Bool32(t.isCreationTrack);
    c.I32(int32_t(t.tags.size()));
    c.I32(int32_t(t.ownedCurves.size() + t.otherResources.size()));
    c.I32(int32_t(t.children.size()));
    for (const TrackTagDesc& tag : t.tags)
    {
        c.I32(tag.type);
        if (tag.type != 0) continue;
        if (tag.linkLabel.empty())
            c.I32(tag.linkId);
        else
        {
            auto it = n.labels.find(tag.linkLabel);
            if (it == n.labels.end()) throw std::invalid_argument("SEQN: no track is labelled " + tag.linkLabel);
            c.I32(it->second);
        }
    }
    for (const AnimCurveDesc& curve : t.ownedCurves)
    {
        c.Text("PWAnimCurve");
        WriteCurveBody(c, curve);
    }
    for (const std::string& other : t.otherResources)
        c.Text(other);
    for (auto it = t.children.rbegin(); it != t.children.rend(); ++it)
        WriteTrack(c, *it, n);
    if (!Keyed(t.type)) return;
    c.Align(4);
    if (t.type == 3 || t.type == 4) c.I32(t.interpolation);
    c.I32(int32_t(t.keyframes.size()));
    for (const KeyframeDesc& k : t.keyframes)
    {
        WriteKeyframeHeader(c, k.time, k.length, k.stretch, k.disabled, k.keys.size());
        for (const TrackKeyDesc& key : k.keys)
            WriteKey(c, t.type, key);
    }
}

} // namespace

void WriteSequenceRecord(ChunkBuilder& c, const SequenceDesc& s, TrackNumbering& n)
{
    NumberTracks(s.tracks, n);
    OptText(c, s.name);
    c.I32(s.loopmode);
    c.F32(s.playbackSpeed);
    c.I32(s.playbackSpeedType);
    c.F32(s.length);
    c.I32(s.xorigin);
    c.I32(s.yorigin);
    c.F32(s.volume);
    c.I32(int32_t(s.messages.size()));
    for (const MessageKeyframeDesc& k : s.messages)
    {
        WriteKeyframeHeader(c, k.time, k.length, k.stretch, k.disabled, k.channels.size());
        for (const MessageChannelDesc& ch : k.channels)
        {
            c.I32(ch.channel);
            c.I32(int32_t(ch.messages.size()));
            for (const std::optional<std::string>& m : ch.messages)
                OptText(c, m);
        }
    }
    c.I32(int32_t(s.tracks.size()));
    for (auto it = s.tracks.rbegin(); it != s.tracks.rend(); ++it)
        WriteTrack(c, *it, n);
    c.I32(int32_t(s.eventFunctions.size()));
    for (const EventFunctionDesc& e : s.eventFunctions)
    {
        c.I32(e.event);
        OptText(c, e.function);
    }
    c.I32(int32_t(s.moments.size()));
    for (const MomentKeyframeDesc& k : s.moments)
    {
        WriteKeyframeHeader(c, k.time, k.length, k.stretch, k.disabled, k.channels.size());
        for (const MomentChannelDesc& ch : k.channels)
        {
            c.I32(ch.channel);
            const int32_t count = ch.countWord ? *ch.countWord : (ch.function ? 1 : 0);
            c.I32(count);
            if (count > 0) OptText(c, ch.function);
        }
    }
}

void WriteSequences(DataFileBuilder& out, const std::vector<std::optional<SequenceDesc>>& sequences,
                    TrackNumbering& numbering)
{
    ChunkBuilder& c = out.Chunk(MakeTag("SEQN"));
    c.U32(1);
    std::vector<Label> entries = EntryTable(out, c, sequences);
    for (size_t i = 0; i < sequences.size(); ++i)
    {
        if (!sequences[i]) continue;
        c.Place(entries[i]);
        WriteSequenceRecord(c, *sequences[i], numbering);
    }
}

void WriteAnimCurves(DataFileBuilder& out, const std::vector<std::optional<AnimCurveDesc>>& curves)
{
    ChunkBuilder& c = out.Chunk(MakeTag("ACRV"));
    c.U32(1);
    std::vector<Label> entries = EntryTable(out, c, curves);
    for (size_t i = 0; i < curves.size(); ++i)
    {
        if (!curves[i]) continue;
        c.Place(entries[i]);
        c.Text(curves[i]->name);
        WriteCurveBody(c, *curves[i]);
    }
}

} // namespace gamedata::detail
