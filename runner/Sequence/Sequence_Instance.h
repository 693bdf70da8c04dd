// Sequence instances (the playing copies of sequences on room layers), their evaluation nodes, the instance table,
// the per-frame sequences phase, parameter tracks, and sequence events and broadcast messages.
#pragma once

#include "Sequence/Sequence_Sequence.h"

#include <cstdint>
#include <vector>

class CRoom;
class CInstance;
struct CLayerSequenceElement;

// Parameter ids of real and colour tracks (a track's builtinName).
namespace ParamId
{
inline constexpr int32_t Gain = 5;
inline constexpr int32_t Pitch = 6;
inline constexpr int32_t Falloff = 7;
inline constexpr int32_t Rotation = 8;
inline constexpr int32_t BlendAdd = 9;
inline constexpr int32_t BlendMultiply = 10;
inline constexpr int32_t Mask = 12;
inline constexpr int32_t Subject = 13;
inline constexpr int32_t Position = 14;
inline constexpr int32_t Scale = 15;
inline constexpr int32_t Origin = 16;
inline constexpr int32_t ImageSpeed = 17;
inline constexpr int32_t ImageIndex = 18;
inline constexpr int32_t FrameSize = 20;
inline constexpr int32_t CharacterSpacing = 21;
inline constexpr int32_t LineSpacing = 22;
inline constexpr int32_t ParagraphSpacing = 23;
} // namespace ParamId

// The parameter id of a track name (compared without regard to case); 0 when none.
int32_t Sequence_ParameterIdFromName(const char* name);

// Node flag bits (extraFlags).
inline constexpr uint8_t NODE_XORIGIN_SET = 0x1;
inline constexpr uint8_t NODE_YORIGIN_SET = 0x2;
inline constexpr uint8_t NODE_IMAGE_SPEED_EVALUATED = 0x4;
inline constexpr uint8_t NODE_IMAGE_INDEX_EVALUATED = 0x8;

// One evaluated drawable track: its parameters and local transform, and its place in the instance's node tree.
class TrackEvalNode : public CSequenceBaseClass
{
  public:
    TrackEvalNode();
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Resets the evaluated state to the initial values.
    void ResetState();

    CSequenceBaseTrack* track = nullptr;
    float matrix[16] = {}; // local transform, row vectors
    float headPosition = -1.0f;
    uint8_t extraFlags = 0;
    uint32_t creationMask = 0;
    uint32_t paramFlags = 0;
    float posx = 0, posy = 0, rotation = 0, scalex = 1, scaley = 1;
    float colourMultiply[4] = {1, 1, 1, 1}; // r, g, b, a
    float colourAdd[4] = {0, 0, 0, 0};
    float xorigin = 0, yorigin = 0;
    float gain = 1, pitch = 1, falloff = 0;
    float imageIndex = 0, imageSpeed = 1;
    float speedImageIndex = -1; // the image index the image speed gives, -1 when none
    // By track type: graphic sprite, audio emitter and voice, sequence nested sequence and id, instance id, text
    // frame size and spacings.
    int32_t spriteIndex = -1;
    int32_t emitterIndex = -1;
    int32_t soundIndex = -1;
    int32_t voice = -1;
    CSequence* nestedSequence = nullptr;
    int32_t sequenceId = -1;
    int32_t instanceId = -1;
    float frameSize[2] = {0, 0};
    float characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;

    TrackEvalNode* next = nullptr;
    TrackEvalNode* parent = nullptr;
    TrackEvalNode* firstChild = nullptr;
};

// matrix = matrix x O x S x R x T (origin, scale, rotation in degrees, translation; row vectors).
void TrackEvalNode_BuildLocalMatrix(float matrix[16], float posx, float posy, float scalex, float scaley,
                                    float rotation, float xorigin, float yorigin);

struct SequenceAudioState
{
    uint32_t hash;
    SequencePathCopy path;
    int32_t voice = -1;
    int32_t direction = 1;
    int32_t emitter = -1;
};
struct SequenceInstanceState
{
    uint32_t hash;
    SequencePathCopy path;
    CInstanceTrackKey* key = nullptr;
    int32_t objectIndex = -1; // to be created
    int32_t instanceId = -1;
    bool owned = false;
};

class CSequenceInstance : public CSequenceBaseClass
{
  public:
    CSequenceInstance();
    ~CSequenceInstance() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Voices stopped, emitters freed, the audio states released; then the base.
    void PreFree() override;

    void SetUpAudio(CSequenceBaseTrack* first);
    // overrideObject -1: normal set-up on the layer (-1: depth 0); else the keys of that object (or all for -3)
    // take overrideValue (an object index below 100000, else an instance id).
    void SetUpInstances(CSequenceBaseTrack* first, int32_t overrideObject, int32_t overrideValue, int32_t layerId);
    void ReleaseInstances();
    void SetInstancesAttached(bool attach);
    void StopVoices();
    void Pause();
    void Play();
    SequenceAudioState* FindAudio(const SequencePathCopy& path, uint32_t hash);
    SequenceInstanceState* FindInstanceState(const SequencePathCopy& path, uint32_t hash);

    int32_t slotIndex = -1;
    TrackEvalNode* rootNode = nullptr;
    int32_t sequenceIndex = -1;
    float headPosition = 0, headPositionPrevious = 0, headDirection = 1, speedScale = 1, volume = 1;
    bool paused = false, finished = false, tracksSetUp = false, wrapped = false;
    int32_t elementId = -1;
    std::vector<SequenceAudioState> audioStates;
    std::vector<SequenceInstanceState> instanceStates;
};

// Path hash: h ^= rotr(low 32 bits of pointer i, (i + 7) mod 32), masked to 31 bits.
uint32_t SequencePath_Hash(const SequencePathCopy& path);
bool SequencePath_Equal(const SequencePathCopy& a, const SequencePathCopy& b);

// ---- Instance table ----
// A new instance in the first empty slot (doubling from 1); null when none.
CSequenceInstance* SequenceInstance_Create();
CSequenceInstance* SequenceInstance_Get(int32_t index);
// Releases its game instances and voices, empties its slot and hands it to the collector.
void SequenceInstance_Destroy(CSequenceInstance* instance);
void SequenceInstance_FreeTable();
// The layer element's new instance: the sequence, head position and (for an existing sequence) speed scale.
// Returns the slot index, -1 when none can be made.
int32_t SequenceInstance_CreateForElement(int32_t sequenceIndex, float headPosition, float speedScale);
void SequenceInstance_DestroyIndex(int32_t index);

// ---- The sequences phase ----
// Advance, wrap and evaluate every sequence element of the room, queue and deliver messages and moments.
void CSequenceManager_Update(CRoom* room);
void Sequence_EvaluateTrackList(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                TrackEvalNode** slot, TrackEvalNode* parent, float world[16],
                                CSequenceBaseTrack* owningTrack, CSequenceBaseTrack* first, float head, float previous,
                                float direction, bool force);
void CSequenceBaseTrack_EvaluateParameters(CSequenceBaseTrack* track, float head, float length, TrackEvalNode* node,
                                           uint32_t inheritedMask);
// Room records with a sequence list: a "Sequence" layer at depth 0 with an element per existing sequence.
void Sequence_AddRoomSequences(CRoom* room, const std::vector<int32_t>& sequences);
// The object indices of instance keys, depth first (a sequence already on the walk is not entered again).
std::vector<int32_t> Sequence_GetObjects(CSequence* sequence);
// Binds the sequences' event functions and moment functions (game preparation).
void Sequence_BindEventFunctions();

// ---- Parameter tracks ----
bool ParameterTrack_GetChannelValue(CSequenceBaseTrack* track, int32_t row, float position, float length, float& out);
// Real tracks: the channel's value; colour tracks: a packed colour (as bits in out).
bool ParameterTrack_Evaluate(CSequenceBaseTrack* track, int32_t channel, float position, float length, float& value,
                             uint32_t& colour);
bool ParameterTrack_EvaluateThroughLinks(CSequenceBaseTrack* track, int32_t channel, float position, float length,
                                         float& value, uint32_t& colour);
bool ParameterTrack_IntegrateChannel(CSequenceBaseTrack* track, int32_t row, float from, float to, float& out);
void ParameterTrack_BuildChannelCurve(CSequenceBaseTrack* track, int32_t row, float length);
// Image index of a sprite-frames track at a position; -1 when none.
float SpriteFramesTrack_GetImageIndexAt(CSequenceBaseTrack* track, float position);

// ---- Events and messages ----
// Runs "event_<kind>" of the instance's sequence with the instance as self (create 0, destroy 1, clean up 12,
// step 3/0..2).
void CSequenceManager_PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
void SequenceInstance_PerformEventIndex(int32_t index, int32_t type);
// Every playing sequence instance of the room's elements (step kinds, async system 7/75, broadcast 7/76).
void CSequenceManager_PerformEvent(CRoom* room, int32_t type, int32_t subtype);
void Sequence_QueueMessages(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double gameSpeed);
void Sequence_QueueMoments(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double gameSpeed);
void CSequence_QueueSpriteMessages(CSequence* frames, int32_t ownerId, double divisor, float multiplier,
                                   float direction, float from, float to);
void Sequence_ClearPending();
void Sequence_DeliverMessages();
void Sequence_PerformMoments();
void Sequence_DeliverSpriteMessages();
void Sequence_ClearSpriteMessages();
// Sprite messages queued and not yet delivered.
int32_t Sequence_PendingSpriteMessageCount();

// ---- Values ----
struct RValue;
// A sequence struct (of the table), a name or an index to the sequence's index; -1 when none.
int32_t Sequence_FromValue(const RValue& value);
// The object as a struct value (undefined for null).
void Sequence_ObjectValue(QoObjectBase* object, RValue& out);
