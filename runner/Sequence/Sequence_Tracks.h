// Tracks and tags: the track tree of a sequence, the global registry of tracks by id, the tags that link, hide or
// disable a track, and the link chains that let one track use another track's keyframes.
#pragma once

#include "Sequence/Sequence_Keyframes.h"

#include <cstdint>
#include <vector>

class CAnimCurve;

namespace TrackType
{
inline constexpr int32_t Graphic = 1;
inline constexpr int32_t Audio = 2;
inline constexpr int32_t Real = 3;
inline constexpr int32_t Colour = 4;
inline constexpr int32_t Bool = 5;
inline constexpr int32_t String = 6;
inline constexpr int32_t Sequence = 7;
inline constexpr int32_t ClipMask = 8;
inline constexpr int32_t ClipMaskMask = 9;
inline constexpr int32_t ClipMaskSubject = 10;
inline constexpr int32_t Group = 11;
inline constexpr int32_t SpriteFrames = 13;
inline constexpr int32_t Instance = 14;
inline constexpr int32_t Text = 17;
} // namespace TrackType

// The key class of a track type's store; false for the types without keyframes (clip masks, groups) and unknown ones.
bool TrackType_KeyClass(int32_t type, KeyClass& out);
// True for the types a track can have (1-11, 13, 14, 17).
bool TrackType_Valid(int32_t type);

namespace TagType
{
inline constexpr int32_t Link = 0;
inline constexpr int32_t Invisible = 1;
inline constexpr int32_t Disable = 2;
} // namespace TagType

class CSequenceBaseTrack;

// Not a script object. A link holds the linked track's id and, once resolved, the track.
struct TrackTag
{
    explicit TrackTag(int32_t t) : type(t) {}
    virtual ~TrackTag() = default;
    int32_t type;
};
struct TagLink : TrackTag
{
    explicit TagLink(int32_t id) : TrackTag(TagType::Link), linkedTrackId(id) {}
    int32_t linkedTrackId;
    CSequenceBaseTrack* linkedTrack = nullptr;
};

using TrackTagMap = CHashMap<int, TrackTag*>;

// Every track. Keyed types own a keyframe store of their key class; parameter tracks (real, colour) also keep
// curve-cache rows (Sequence_Parameters.h).
class CSequenceBaseTrack : public CSequenceBaseClass
{
  public:
    // Takes the next track id and enters the track in TrackMap; a keyed type gets an empty store of its key class.
    explicit CSequenceBaseTrack(int32_t trackType);
    ~CSequenceBaseTrack() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Takes the owned curves out of the curve table and the id out of TrackMap, then the base.
    void PreFree() override;

    CKeyFrameStore* GetKeyframeStore() const { return keyframeStore; }
    bool IsEnabled() const { return !HasTag(TagType::Disable); }
    bool IsVisible() const { return !HasTag(TagType::Invisible); }
    bool HasTag(int32_t type) const;
    // Adds (or replaces) a tag; the map is made on first use.
    void SetTag(TrackTag* tag);
    // The track the link tag names (looked up in TrackMap until found once), or null.
    CSequenceBaseTrack* GetLinkedTrack();
    // The store at the end of the link chain from this track; a chain that comes back to a track on it ends at
    // that track's own store.
    CSequenceBaseTrack* GetLinkEnd();
    CKeyFrameStore* GetLinkedKeyframeStore();
    // The store every user of the track's keyframes reads: the link end's when the link resolves (none when that
    // holds keys of another class), else its own.
    CKeyFrameStore* ActiveStore();
    int32_t GetKeyframeCount();
    // Appends a child at the head of the child list (as the readers do), with the barrier.
    void AddChildAtHead(CSequenceBaseTrack* child);
    // Appends a child at the tail.
    void AddChildAtTail(CSequenceBaseTrack* child);
    // Replaces the first child of the type (null removes it); inserts at the head when there is none.
    void SetChildOfType(CSequenceBaseTrack* child, int32_t childType);
    CSequenceBaseTrack* FirstChildOfType(int32_t childType) const;
    // Keeps a curve of the track (registered in the curve table), with the barrier.
    void AddOwnedCurve(CAnimCurve* curve);
    CAnimCurve* FindOwnedCurve(int32_t curveIndex) const;
    bool IsParameterTrack() const { return type == TrackType::Real || type == TrackType::Colour; }

    int32_t trackId;
    int32_t type;
    char* name = nullptr;
    int32_t builtinName = 0;
    int32_t traits = 0;
    bool isCreationTrack = false;
    std::vector<CAnimCurve*> ownedCurves;
    CSequenceBaseTrack* parent = nullptr;
    CSequenceBaseTrack* firstChild = nullptr;
    CSequenceBaseTrack* lastChild = nullptr;
    TrackTagMap* tags = nullptr;
    CSequenceBaseTrack* next = nullptr;
    CSequenceBaseTrack* prev = nullptr;
    CKeyFrameStore* keyframeStore = nullptr;

    // Parameter tracks: 0 step, other values linear; rows of (time, value) points per channel (count -1: a row
    // never built).
    int32_t interpolation = 0;
    struct CacheRow
    {
        int32_t count = -1;
        std::vector<float> points; // time, value pairs
    };
    std::vector<CacheRow> cacheRows;
};

// A new track of the type (its class's defaults).
CSequenceBaseTrack* Track_Create(int32_t trackType);

// The next track id (0 at start, never reset) and the registry of live tracks.
extern int32_t NextTrackId;
CSequenceBaseTrack* TrackMap_Find(int32_t trackId);
// Every live track, in no particular order.
std::vector<CSequenceBaseTrack*> TrackMap_All();
