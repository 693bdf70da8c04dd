// Sequences built by hand for the room renderer tests: a text track of one key, and an instance shown as a sequence
// element of its own layer.
#pragma once

#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Matrix.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_Keys.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sequence/Sequence_Tracks.h"

namespace seqscene
{

// Adds a text track whose one key shows `text` (wrapped or not) from frame 0 for 10 frames; false when the key is
// refused.
inline bool AddTextTrack(CSequence* sequence, const char* text, bool wrap)
{
    CSequenceBaseTrack* track = Track_Create(TrackType::Text);
    sequence->AddTrackAtTail(track);
    KeyChannelMap map;
    map.Init(1);
    auto* key = new CTextTrackKey();
    key->channel = 0;
    key->text = Sequence_CopyText(text);
    key->wrap = wrap;
    map.Insert(0, key);
    return track->keyframeStore->AddKeyframe(0, 10, false, false, map);
}

struct TextScene
{
    CSequence* sequence = nullptr;
    CSequenceInstance* instance = nullptr;
    TrackEvalNode* node = nullptr; // the instance's root node, with the identity matrix
};

// A sequence 10 frames long of one wrapped text track showing `text`, and an instance of it under one node; false
// when the key is refused.
inline bool MakeWrappedTextScene(const char* text, TextScene& out)
{
    out.sequence = Sequence_Create();
    out.sequence->length = 10;
    if (!AddTextTrack(out.sequence, text, true)) return false;
    out.instance = SequenceInstance_Create();
    out.instance->sequenceIndex = out.sequence->index;
    out.node = new TrackEvalNode();
    Matrix_Identity(out.node->matrix);
    out.instance->rootNode = out.node;
    return true;
}

// Shows the instance as a sequence element of a new layer "Seq" at depth 0; the element.
inline CLayerSequenceElement* ShowOnNewLayer(CRoom* room, CSequenceInstance* instance)
{
    CLayer* layer = Layer_Create(room, 0, "Seq");
    auto* element = static_cast<CLayerSequenceElement*>(Layer_AllocElement(LayerElementKind::Sequence));
    element->instanceIndex = instance->slotIndex;
    Layer_AddElement(room, layer, element, false);
    return element;
}

} // namespace seqscene
