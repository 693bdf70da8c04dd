// Sequences embedded in sprites and what instances and layer sprites read of them.
#include "Sequence/Sequence_SpriteFrames.h"

#include "Collector/Object_Kinds.h"
#include "Sequence/Sequence_Chunks.h"
#include "Sequence/Sequence_Instance.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include <string>
#include <vector>

namespace
{

// Per sprite index: the record it was read for (a replaced record has none), the sequence and the frame track's
// keyframes as the lookups read them, rebuilt when the keyframes change.
struct SpriteSequence
{
    // Identity of the record the sequence was set for, compared on lookup and not read through.
    const CSprite* sprite = nullptr;
    CSequence* sequence = nullptr;
    std::vector<SequenceKeyframeView> keys;
    // The store's change stamp at the last rebuild of keys; -1 before the first one.
    int32_t keysStamp = -1;
};
std::vector<SpriteSequence> g_spriteSequences;

// Null without a sequence, or when the sprite index now has another record, so a replaced sprite
// does not inherit the old sequence. The pointer leads into the vector and must not be kept across
// Sequence_SetSpriteSequence, which may resize it.
SpriteSequence* Find(int32_t sprite)
{
    if (sprite < 0 || size_t(sprite) >= g_spriteSequences.size()) return nullptr;
    SpriteSequence& s = g_spriteSequences[size_t(sprite)];
    if (!s.sequence || s.sprite != Sprite_Get(sprite)) return nullptr;
    return &s;
}

// Copies the first track's keyframes into flat views, and only when the store reports a change
// since the last copy. Without a store the list ends up empty.
void BuildKeys(SpriteSequence& s)
{
    CSequenceBaseTrack* track = s.sequence->firstTrack;
    CKeyFrameStore* store = track ? track->ActiveStore() : nullptr;
    if (store && !store->HasChangedSince(s.keysStamp)) return;
    s.keys.clear();
    s.keysStamp = store ? store->changeStamp : -1;
    if (!store) return;
    for (const Keyframe* k : store->keyframes)
    {
        SequenceKeyframeView v;
        v.key = k->time;
        v.length = k->length;
        v.stretch = k->stretch;
        // A keyframe without a frame key still gets a view, with hasChannel left as it was, so
        // view positions match keyframe positions.
        if (const auto* key = dynamic_cast<const CSpriteFramesTrackKey*>(k->FirstKey()))
        {
            v.hasChannel = true;
            v.frame = float(key->imageIndex);
        }
        s.keys.push_back(v);
    }
}

} // namespace

// Walks the sprite table until the end or the first reader error. After an error the sequences set
// so far stay in place, including the one being read.
bool Sequence_ReadSpriteSequences(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    DataReader r = chunk.Reader(image);
    for (int32_t i = 0; i < Sprite_TableSize() && r.Ok(); ++i)
    {
        const CSprite* s = Sprite_Get(i);
        if (!s || !s->m_sequenceData) continue;
        CSequence* q = new CSequence();
        // Set before the record is read, so the sequence is already in the collector's container
        // while reading fills it.
        Sequence_SetSpriteSequence(i, q);
        Sequence_ReadRecord(q, r, uint64_t(s->m_sequenceData - image.Base()), "sprite " + std::to_string(i));
    }
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}

// Releases the old sequence first, then starts from a blank entry so that no keys or stamp of it
// survive. A null sequence stops there; a negative sprite index does nothing.
void Sequence_SetSpriteSequence(int32_t sprite, CSequence* sequence)
{
    if (sprite < 0) return;
    if (size_t(sprite) >= g_spriteSequences.size()) g_spriteSequences.resize(size_t(sprite) + 1);
    SpriteSequence& s = g_spriteSequences[size_t(sprite)];
    if (s.sequence) GC_RemoveFromCurrentContainer(s.sequence);
    s = SpriteSequence{};
    if (!sequence) return;
    s.sprite = Sprite_Get(sprite);
    s.sequence = sequence;
    // -1 because the sequence has no slot in the sequence table.
    sequence->index = -1;
    sequence->fromGameData = true;
    GC_AddToCurrentContainer(sequence);
}

CSequence* Sequence_SpriteSequence(int32_t sprite)
{
    SpriteSequence* s = Find(sprite);
    return s ? s->sequence : nullptr;
}

void Sequence_FreeSpriteSequences()
{
    for (SpriteSequence& s : g_spriteSequences)
        if (s.sequence) GC_RemoveFromCurrentContainer(s.sequence);
    g_spriteSequences.clear();
    g_spriteSequences.shrink_to_fit();
}

// Also false when the sequence has no track. A true result does not promise a frame track: check
// isFrameTrack. The keys point into this table's own copy.
bool Sequence_SpriteFrameTrack(int32_t sprite, SpriteFrameTrackView& out)
{
    out = SpriteFrameTrackView{};
    SpriteSequence* s = Find(sprite);
    if (!s || !s->sequence->firstTrack) return false;
    BuildKeys(*s);
    out.isFrameTrack = s->sequence->firstTrack->type == TrackType::SpriteFrames;
    out.keys = s->keys.data();
    out.count = int32_t(s->keys.size());
    out.sequenceLength = s->sequence->length;
    return true;
}

// Leaves head and direction alone when the sprite has no sequence.
void Sequence_WrapSpriteHead(int32_t sprite, float& head, float& direction)
{
    const SpriteSequence* s = Find(sprite);
    if (!s) return;
    // WrapHeadPosition sets finished itself but only ever raises changed, so changed needs a start
    // value. Neither is passed on.
    bool finished, changed = false;
    s->sequence->WrapHeadPosition(head, direction, finished, changed);
}

void Sequence_QueueSpriteFrameMessages(int32_t sprite, int32_t elementId, double rate, float playbackSpeed,
                                       float oldHead, float direction, float newHead)
{
    // The callee takes direction before the two heads, unlike this function; all are floats, so a
    // mix-up would compile.
    if (const SpriteSequence* s = Find(sprite))
        CSequence_QueueSpriteMessages(s->sequence, elementId, rate, playbackSpeed, direction, oldHead, newHead);
}
