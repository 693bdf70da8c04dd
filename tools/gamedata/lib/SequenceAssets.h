// Sequence and animation-curve descriptions for the "SEQN" and "ACRV" chunks and the sequence record sprites embed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gamedata
{

struct CurvePointDesc
{
    float posx = 0.0f;
    float value = 0.0f;
    float inX = 0.0f, inY = 0.0f;   // handle of the segment ending here, relative to the point
    float outX = 0.0f, outY = 0.0f; // handle of the segment starting here
};

struct CurveChannelDesc
{
    std::string name;
    int32_t type = 0; // 0 linear, 1 catmull-rom, 2 bezier
    int32_t iterations = 16;
    std::vector<CurvePointDesc> points;
};

struct AnimCurveDesc
{
    std::string name;
    std::vector<CurveChannelDesc> channels;
};

// One key of a track keyframe; the fields its track type reads are written, the others ignored.
struct TrackKeyDesc
{
    int32_t channel = 0;
    int32_t index = -1;   // graphic: sprite, audio: sound, sequence: sequence, instance: object, sprite frames: image
    int32_t emitter = -1; // audio
    int32_t playbackMode = 0;                   // audio
    float value = 0.0f;                         // real
    uint32_t colour = 0xFFFFFFFFu;              // colour: red in the low byte, alpha in the high byte
    int32_t curveIndex = -1;                    // real, colour: a curve asset
    std::optional<AnimCurveDesc> embeddedCurve; // real, colour: a curve of the key's own
    int32_t boolWord = 0;                       // bool: the stored word (low byte read)
    std::optional<std::string> text;            // string value, text
    int32_t wrap = 0;                           // text: 1 wraps
    int32_t alignment = 0;                      // text: horizontal in the low 8 bits, vertical above
    int32_t fontIndex = -1;                     // text
};

// A key naming an asset or index (sprite, sound, sequence, object, image) on a channel.
inline TrackKeyDesc IndexKey(int32_t channel, int32_t index)
{
    TrackKeyDesc k;
    k.channel = channel;
    k.index = index;
    return k;
}

struct KeyframeDesc
{
    float time = 0.0f;
    float length = 1.0f;
    bool stretch = false;
    bool disabled = false;
    std::vector<TrackKeyDesc> keys;
};

// A tag: 0 link (to the track with the label, or to a raw id), 1 invisible, 2 disable; other types are written as
// the type word alone.
struct TrackTagDesc
{
    int32_t type = 0;
    std::string linkLabel;
    int32_t linkId = -1; // used when linkLabel is empty
};

struct TrackDesc
{
    int32_t type = 1;                     // track type (1 graphic ... 17 text)
    std::optional<std::string> modelName; // default: "PW" followed by the type's model name
    std::string label;                    // names the track for links (not written)
    std::optional<std::string> name;
    int32_t builtinName = 0;
    int32_t traits = 0;
    bool isCreationTrack = false;
    std::vector<TrackTagDesc> tags;
    std::vector<AnimCurveDesc> ownedCurves;
    std::vector<std::string> otherResources; // owned resources of other types (the type word alone)
    std::vector<TrackDesc> children;         // in the order the runner lists them
    int32_t interpolation = 0;               // real, colour
    std::vector<KeyframeDesc> keyframes;
};

struct MessageChannelDesc
{
    int32_t channel = 0;
    std::vector<std::optional<std::string>> messages;
};
struct MessageKeyframeDesc
{
    float time = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    std::vector<MessageChannelDesc> channels;
};
struct MomentChannelDesc
{
    int32_t channel = 0;
    std::optional<std::string> function;
    std::optional<int32_t> countWord; // the stored count (default: 1 with a function, else 0)
};
struct MomentKeyframeDesc
{
    float time = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    std::vector<MomentChannelDesc> channels;
};
struct EventFunctionDesc
{
    int32_t event = -1; // 0 create ... 6 async system, -1 none
    std::optional<std::string> function;
};

struct SequenceDesc
{
    std::optional<std::string> name;
    int32_t loopmode = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    float length = 60.0f;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    float volume = 1.0f;
    std::vector<MessageKeyframeDesc> messages;
    std::vector<TrackDesc> tracks; // in the order the runner lists them
    std::vector<EventFunctionDesc> eventFunctions;
    std::vector<MomentKeyframeDesc> moments;
};

// Numbers tracks as the runner's reader does: depth first, parent first, in file order, over the whole file (sprites'
// embedded sequences before "SEQN"). next starts at the id the runner will give the first track read.
struct TrackNumbering
{
    int32_t next = 0;
    std::map<std::string, int32_t> labels; // ids of the labelled tracks numbered so far
};

} // namespace gamedata
