// Script views of sequence instances, evaluation nodes, animation curves, curve channels and curve points.
#include "Sequence/Sequence_View.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "VM/VM_EventContext.h"
#include "Support/Async.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Instance.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"

#include <algorithm>

using namespace seqview;

namespace
{

// Both texts take the index first and the element count second, as ListRead fills them. Reads of
// activeTracks lists use this one; the channels and points lists of curves use the entry form
// below.
constexpr const char* kIndexRange = "trying to access index %d from an array with %d elements";
constexpr const char* kEntryRange = "Trying to access entry %d in an array with %d elements";

// Follows the sibling chain from the first node, so the order is chain order and children are not
// included. A null first node gives an empty list. The pointers are borrowed from the chain.
std::vector<QoObjectBase*> NodeList(TrackEvalNode* first)
{
    std::vector<QoObjectBase*> out;
    for (TrackEvalNode* n = first; n; n = n->next)
        out.push_back(n);
    return out;
}

// A vector of derived pointers does not convert to a vector of base pointers, so each pointer is
// converted into a new vector in the same order. Changing the result leaves the source list alone.
template <class T> std::vector<QoObjectBase*> Objects(const std::vector<T*>& list)
{
    return std::vector<QoObjectBase*>(list.begin(), list.end());
}

// ---- Sequence instance ----

CSequenceInstance* Inst(QoObjectBase* s)
{
    // The cast is unchecked. It is right because SequenceView_ApplyPlaying gives the kInstance
    // table to objects of the Instance kind, and a new table must keep that pairing.
    return static_cast<CSequenceInstance*>(s);
}

// The instance stores an index, not a pointer, so the sequence is looked up on each read. An index
// that finds no sequence is returned as the plain number.
RValue* InstSequenceGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (!Whole(ReadIndex(argc, args))) return r;
    if (CSequence* q = Sequence_Get(Inst(s)->sequenceIndex))
        Sequence_ObjectValue(q, *r);
    else
        r->SetReal(Inst(s)->sequenceIndex);
    return r;
}

// Takes either a sequence struct or a sequence index. The value is resolved to q before any field
// changes, so each rejected form prints its message and leaves the instance on its old sequence.
RValue* InstSequenceSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    const RValue& v = *args[0];
    CSequence* q = nullptr;
    if (v.Is(ValueKind::Object))
    {
        // An object value can carry a null pointer. It is caught first so that it gets its own
        // message instead of the one for an object of the wrong kind.
        if (!v.pObj)
        {
            g_MainConsole->Output("sequence property - invalid sequence specified\n");
            return r;
        }
        q = static_cast<CSequence*>(ObjectOfKind(v, SequenceKind::Sequence));
        if (!q)
        {
            g_MainConsole->Output("sequence property - specified object is not a sequence\n");
            return r;
        }
    }
    else if (!(q = Sequence_Get(v.ToInt32())))
    {
        g_MainConsole->Output("sequence property - specified sequence does not exist\n");
        return r;
    }
    // The index is taken from the resolved sequence, so both accepted forms of value end in the
    // same stored number.
    Inst(s)->sequenceIndex = q->index;
    // The field holds just a number, so the collector is told here that the instance now refers to
    // q.
    GC_WriteBarrier(s, q);
    g_MainConsole->Output("setting sequence ID %d!!!\n", v.Is(ValueKind::Object) ? q->index : v.ToInt32());
    return r;
}

// Keeps the head between 0 and the length of the sequence. With a length of 60, writing 75 stores
// 60 and writing -5 stores 0. If the index finds no sequence, only the lower bound applies.
RValue* InstHeadSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    float v = float(args[0]->ToReal());
    // Written as a negated test so that NaN, for which every comparison is false, also becomes 0.
    if (!(v > 0.0f)) v = 0.0f;
    if (CSequence* q = Sequence_Get(Inst(s)->sequenceIndex)) v = std::min(v, q->length);
    // The previous position moves along with the current one, so a jump made by script leaves no
    // distance between the two.
    Inst(s)->headPosition = Inst(s)->headPositionPrevious = v;
    return r;
}

// Only the sign of the written number counts: 2.5 stores 1 and -0.1 stores -1. Zero and NaN match
// neither branch and keep the present direction.
RValue* InstDirectionSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    const double v = args[0]->ToReal();
    if (v > 0)
        Inst(s)->headDirection = 1;
    else if (v < 0)
        Inst(s)->headDirection = -1;
    return r;
}

// Negative values and NaN become 0. There is no upper limit here, so 1.5 is stored as written.
RValue* InstVolumeSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    const float v = float(args[0]->ToReal());
    Inst(s)->volume = v > 0.0f ? v : 0.0f;
    return r;
}

// Lists the root node and its siblings only. Deeper nodes are reached through the activeTracks
// property of each node.
RValue* InstActiveTracksGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    TrackEvalNode* root = Inst(s)->rootNode;
    ListRead(*r, ReadIndex(argc, args), NodeList(root), kIndexRange);
    return r;
}

// The kind must be tested before the cast, because only sequence elements have an instanceIndex. A
// null element is accepted and gives false, which lets the caller pass a lookup result straight
// in.
bool PlaysInstance(const CLayerElement* e, const CSequenceInstance* instance)
{
    return e && e->kind == LayerElementKind::Sequence &&
           static_cast<const CLayerSequenceElement*>(e)->instanceIndex == instance->slotIndex;
}

// elementId works as a cache. It is used only after checking that the element with that id in the
// current room still plays this instance; otherwise the layers are searched and the cache is
// renewed, so this getter can write to the object.
RValue* InstElementGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (!Whole(ReadIndex(argc, args))) return r;
    CSequenceInstance* i = Inst(s);
    CRoom* room = Room_Current;
    if (room && i->elementId != -1 && PlaysInstance(Layer_FindElement(room, i->elementId, nullptr), i))
    {
        r->SetReal(i->elementId);
        return r;
    }
    // Clearing the stale id first gives the right answer when the search finds nothing or there is
    // no room. The outer loop also relies on it, since it runs only while the id is -1.
    i->elementId = -1;
    for (CLayer* layer = room ? room->layersHead : nullptr; layer && i->elementId == -1; layer = layer->next)
        for (CLayerElement* e = layer->elementsHead; e; e = e->next)
            if (PlaysInstance(e, i))
            {
                i->elementId = e->id;
                // Leaves the element loop only. The layer loop then ends by its own test of
                // elementId, so the first match in layer order wins.
                break;
            }
    r->SetReal(i->elementId);
    return r;
}

// The variable is a template argument and is read at the time of the call. The object plays no
// part, so all instances give the same value.
template <int32_t* Variable> RValue* GlobalGet(QoObjectBase*, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetReal(*Variable);
    return r;
}

// Each row holds a name, a getter and a setter, and a null setter means the property has none.
// Properties whose writes need limits or a lookup have their own setters, while speedScale is
// stored as it comes.
const BuiltinClassProperty kInstance[] = {
    {"sequence", &InstSequenceGet, &InstSequenceSet},
    {"headPosition", &GetNumber<CSequenceInstance, &CSequenceInstance::headPosition>, &InstHeadSet},
    {"headDirection", &GetNumber<CSequenceInstance, &CSequenceInstance::headDirection>, &InstDirectionSet},
    {"speedScale", &GetNumber<CSequenceInstance, &CSequenceInstance::speedScale>,
     &SetReal<CSequenceInstance, &CSequenceInstance::speedScale>},
    {"volume", &GetNumber<CSequenceInstance, &CSequenceInstance::volume>, &InstVolumeSet},
    {"paused", &GetNumber<CSequenceInstance, &CSequenceInstance::paused>, nullptr},
    {"finished", &GetNumber<CSequenceInstance, &CSequenceInstance::finished>, nullptr},
    {"activeTracks", &InstActiveTracksGet, nullptr},
    {"elementID", &InstElementGet, nullptr},
    {"async_load", &GlobalGet<&g_AsyncMapIndex>, nullptr},
    {"event_data", &GlobalGet<&g_EventData>, nullptr},
};

// ---- Evaluation node ----

TrackEvalNode* Node(QoObjectBase* s)
{
    // Unchecked like Inst: valid only for objects that received the kNode table.
    return static_cast<TrackEvalNode*>(s);
}

// A node without a track gives -1, so the typed accessors below can compare the result without
// testing the track for null themselves.
int32_t NodeTrackType(const TrackEvalNode* n)
{
    return n->track ? n->track->type : -1;
}

// The matrix is set to identity before the local transform is built. Elements 0, 5, 10 and 15, the
// multiples of 5, lie on the diagonal and get 1. This way no earlier content, such as values
// written through the matrix property, is left in elements the builder does not write.
void RebuildMatrix(TrackEvalNode* n)
{
    for (int i = 0; i < 16; ++i)
        n->matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    TrackEvalNode_BuildLocalMatrix(n->matrix, n->posx, n->posy, n->scalex, n->scaley, n->rotation, n->xorigin,
                                   n->yorigin);
}

// A transform value: stored, the flag bits set, the matrix rebuilt from the seven values.
template <auto M, uint8_t Flags> RValue* TransformSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    Node(s)->*M = float(args[0]->ToReal());
    // Position, rotation and scale pass 0, which changes no bit. Only the two origins record that
    // a script has set them.
    Node(s)->extraFlags |= Flags;
    // Rebuilding at once lets a read of matrix right after the write see the new value. It also
    // replaces a matrix the script wrote by hand.
    RebuildMatrix(Node(s));
    return r;
}

// For values that are not inputs of the matrix: the number and its flag bit are stored and no
// rebuild is needed.
template <auto M, uint8_t Flag> RValue* FlaggedSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    Node(s)->*M = float(args[0]->ToReal());
    Node(s)->extraFlags |= Flag;
    return r;
}

// One bit for each transform parameter, at the position given by its id. They are combined because
// a matrix carries rotation, position and scale together.
constexpr uint32_t kMatrixBits = 1u << ParamId::Rotation | 1u << ParamId::Position | 1u << ParamId::Scale;

// A whole read makes a new array, so changing that array in script does not change the node. An
// index outside 0 to 15 is reported and the result value is left as it was.
RValue* MatrixGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    const int64_t index = ReadIndex(argc, args);
    if (index == ARRAY_INDEX_NONE)
        NumberArray(*r, Node(s)->matrix, 16);
    else if (index >= 0 && index < 16)
        r->SetReal(Node(s)->matrix[index]);
    else
        Error_Report("trying to access index %d from an array with 16 elements", int32_t(index));
    return r;
}

// Accepts one element by index or a whole array of 16. Values go straight into the matrix; the
// separate position, scale, rotation and origin fields are not updated from it.
RValue* MatrixSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    TrackEvalNode* n = Node(s);
    const int64_t index = WriteIndex(args);
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= 16)
        {
            Error_Report("Trying to access index %d from an array with 16 elements", int32_t(index));
            return r;
        }
        n->matrix[index] = float(args[0]->ToReal());
    }
    else
    {
        RefDynamicArrayOfRValue* a = args[0]->Is(ValueKind::Array) ? args[0]->pArray : nullptr;
        // The length must be exactly 16 and the storage present. This is checked before the first
        // element is copied, so a refused array leaves the matrix unchanged.
        if (!a || a->m_length != 16 || !a->m_Array)
        {
            Error_Report("Invalid array passed to matrix property");
            return r;
        }
        for (int i = 0; i < 16; ++i)
            n->matrix[i] = float(a->m_Array[i].ToReal());
    }
    // Reached by indexed and whole writes alike, but not after a report, since those paths return
    // earlier.
    n->paramFlags |= kMatrixBits;
    return r;
}

// Colours of a node are stored red, green, blue, alpha; whole reads give alpha first.
template <auto M> RValue* NodeColourGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    const float* c = Node(s)->*M;
    const int64_t index = ReadIndex(argc, args);
    if (index == ARRAY_INDEX_NONE)
    {
        // Moves alpha to the front: stored values 0.2, 0.4, 0.6 and 1.0 are returned as 1.0, 0.2,
        // 0.4 and 0.6.
        const float argb[4] = {c[3], c[0], c[1], c[2]};
        NumberArray(*r, argb, 4);
    }
    else if (index >= 0 && index < 4)
        r->SetReal(c[index]);
    else
        Error_Report("trying to access index %d from an array with 4 elements", int32_t(index));
    return r;
}

// A write takes one of three forms: a single component by index, an array of four numbers, or one
// packed colour number. One template serves both colours of a node, with M choosing the field and
// Bit its parameter.
template <auto M, int32_t Bit> RValue* NodeColourSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    float* c = Node(s)->*M;
    const int64_t index = WriteIndex(args);
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= 4)
            Error_Report("Trying to access index %d from an array with 4 elements", int32_t(index));
        else
            c[index] = float(args[0]->ToReal());
        return r;
    }
    if (args[0]->Is(ValueKind::Array))
    {
        RefDynamicArrayOfRValue* a = args[0]->pArray;
        if (!a || a->m_length != 4 || !a->m_Array)
        {
            // Bit also picks the report text. Both spellings of a property share this setter, so
            // the report names the color form for either.
            Error_Report(Bit == ParamId::BlendMultiply ? "Invalid array passed to colorMultiply property"
                                                       : "Invalid array passed to colorAdd property");
            return r;
        }
        for (int i = 0; i < 4; ++i)
            c[i] = float(a->m_Array[i].ToReal());
    }
    else
    {
        // The lowest byte goes to the first component and each byte is scaled from 0..255 to 0..1.
        // For 0x40FF8000 the bytes are 0, 128, 255 and 64, which store 0, about 0.502, 1 and about
        // 0.251.
        const uint32_t packed = uint32_t(args[0]->ToInt32());
        for (int i = 0; i < 4; ++i)
            c[i] = float(packed >> (8 * i) & 255) / 255.0f;
    }
    Node(s)->paramFlags |= 1u << Bit;
    return r;
}

// A value only nodes of one track type hold: -1 (or the given default) for any other.
template <int32_t Type, auto M, int32_t Missing = -1>
RValue* TypedGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    // The track type is tested on each read, so the field is used only where it has a meaning.
    // instanceID passes -4 as its default, while the other typed properties keep -1.
    if (Whole(ReadIndex(argc, args)))
        r->SetReal(NodeTrackType(Node(s)) == Type ? double(Node(s)->*M) : double(Missing));
    return r;
}

RValue* NodeSequenceGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (!Whole(ReadIndex(argc, args))) return r;
    // A track of another type is turned into a null pointer, so that case and a missing nested
    // sequence both come out as -1.
    ObjectOrMinusOne(NodeTrackType(Node(s)) == TrackType::Sequence ? Node(s)->nestedSequence : nullptr, *r);
    return r;
}

// Text-track spacing values: stored with their flag bit on text tracks only; -1 elsewhere.
template <int32_t Bit> float* TextValue(TrackEvalNode* n)
{
    switch (Bit)
    {
    case ParamId::CharacterSpacing:
        return &n->characterSpacing;
    case ParamId::LineSpacing:
        return &n->lineSpacing;
    case ParamId::ParagraphSpacing:
        return &n->paragraphSpacing;
    default:
        // TextGet and TextSet dereference the result without a test, so a new spacing property
        // needs its own case above before it gets a row in kNode.
        return nullptr;
    }
}

// Element matters only for the frame size, which holds two numbers, 0 for X and 1 for Y. The
// spacing properties are single values and pass 0.
template <int32_t Bit, int Element> float* TextSlot(TrackEvalNode* n)
{
    if constexpr (Bit == ParamId::FrameSize)
        return &n->frameSize[Element];
    else
        return TextValue<Bit>(n);
}

// The slot is dereferenced only on a text track; other nodes give -1 without touching the field.
template <int32_t Bit, int Element> RValue* TextGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args)))
        r->SetReal(NodeTrackType(Node(s)) == TrackType::Text ? double(*TextSlot<Bit, Element>(Node(s))) : -1.0);
    return r;
}

template <int32_t Bit, int Element> RValue* TextSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // The index test comes first, so an indexed write is reported on a node of any type. A whole
    // write to a node that is not on a text track is ignored without a message.
    if (!Whole(WriteIndex(args)) || NodeTrackType(Node(s)) != TrackType::Text) return r;
    *TextSlot<Bit, Element>(Node(s)) = float(args[0]->ToReal());
    // frameSizeX and frameSizeY share one bit, so writing either marks the frame size as a whole.
    Node(s)->paramFlags |= 1u << Bit;
    return r;
}

RValue* NodeTrackGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) ObjectOrMinusOne(Node(s)->track, *r);
    return r;
}

// A node with a null parent gives -1, which a script can use to stop when walking upwards.
RValue* NodeParentGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) ObjectOrMinusOne(Node(s)->parent, *r);
    return r;
}

// Gives the direct children only, in sibling order. A node without children gives an empty array
// on a whole read.
RValue* NodeChildrenGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ListRead(*r, ReadIndex(argc, args), NodeList(Node(s)->firstChild), kIndexRange);
    return r;
}

using N = TrackEvalNode;
// The two spellings of each colour property use the same accessors and so the same field. gain,
// pitch and falloff use the plain setter: they set no flag and leave the matrix alone.
const BuiltinClassProperty kNode[] = {
    {"posx", &GetNumber<N, &N::posx>, &TransformSet<&N::posx, 0>},
    {"posy", &GetNumber<N, &N::posy>, &TransformSet<&N::posy, 0>},
    {"rotation", &GetNumber<N, &N::rotation>, &TransformSet<&N::rotation, 0>},
    {"scalex", &GetNumber<N, &N::scalex>, &TransformSet<&N::scalex, 0>},
    {"scaley", &GetNumber<N, &N::scaley>, &TransformSet<&N::scaley, 0>},
    {"xorigin", &GetNumber<N, &N::xorigin>, &TransformSet<&N::xorigin, NODE_XORIGIN_SET>},
    {"yorigin", &GetNumber<N, &N::yorigin>, &TransformSet<&N::yorigin, NODE_YORIGIN_SET>},
    {"gain", &GetNumber<N, &N::gain>, &SetReal<N, &N::gain>},
    {"pitch", &GetNumber<N, &N::pitch>, &SetReal<N, &N::pitch>},
    {"falloff", &GetNumber<N, &N::falloff>, &SetReal<N, &N::falloff>},
    {"imageindex", &GetNumber<N, &N::imageIndex>, &FlaggedSet<&N::imageIndex, NODE_IMAGE_INDEX_EVALUATED>},
    {"imagespeed", &GetNumber<N, &N::imageSpeed>, &FlaggedSet<&N::imageSpeed, NODE_IMAGE_SPEED_EVALUATED>},
    {"matrix", &MatrixGet, &MatrixSet},
    {"colormultiply", &NodeColourGet<&N::colourMultiply>, &NodeColourSet<&N::colourMultiply, ParamId::BlendMultiply>},
    {"colourmultiply", &NodeColourGet<&N::colourMultiply>, &NodeColourSet<&N::colourMultiply, ParamId::BlendMultiply>},
    {"coloradd", &NodeColourGet<&N::colourAdd>, &NodeColourSet<&N::colourAdd, ParamId::BlendAdd>},
    {"colouradd", &NodeColourGet<&N::colourAdd>, &NodeColourSet<&N::colourAdd, ParamId::BlendAdd>},
    {"spriteIndex", &TypedGet<TrackType::Graphic, &N::spriteIndex>, nullptr},
    {"emitterIndex", &TypedGet<TrackType::Audio, &N::emitterIndex>, nullptr},
    {"soundIndex", &TypedGet<TrackType::Audio, &N::soundIndex>, nullptr},
    {"instanceID", &TypedGet<TrackType::Instance, &N::instanceId, -4>, nullptr},
    {"sequenceID", &TypedGet<TrackType::Sequence, &N::sequenceId>, nullptr},
    {"sequence", &NodeSequenceGet, nullptr},
    {"frameSizeX", &TextGet<ParamId::FrameSize, 0>, &TextSet<ParamId::FrameSize, 0>},
    {"frameSizeY", &TextGet<ParamId::FrameSize, 1>, &TextSet<ParamId::FrameSize, 1>},
    {"characterSpacing", &TextGet<ParamId::CharacterSpacing, 0>, &TextSet<ParamId::CharacterSpacing, 0>},
    {"lineSpacing", &TextGet<ParamId::LineSpacing, 0>, &TextSet<ParamId::LineSpacing, 0>},
    {"paragraphSpacing", &TextGet<ParamId::ParagraphSpacing, 0>, &TextSet<ParamId::ParagraphSpacing, 0>},
    {"track", &NodeTrackGet, nullptr},
    {"parent", &NodeParentGet, nullptr},
    {"activeTracks", &NodeChildrenGet, nullptr},
};

// ---- Curves, channels, points ----

void CurveChanged(CAnimCurve* c)
{
    c->HasChangedSince(c->changeStamp);
    c->MarkChanged();
}

// Does what the shared SetText does and then also marks the curve changed, which is why the name
// has its own setter.
RValue* CurveNameSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    ReplaceText(static_cast<CAnimCurve*>(s)->name, args[0]);
    CurveChanged(static_cast<CAnimCurve*>(s));
    return r;
}

RValue* CurveChannelsGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ListRead(*r, ReadIndex(argc, args), Objects(static_cast<CAnimCurve*>(s)->channels), kEntryRange);
    return r;
}

// The elements are first gathered in a separate list, and SetChannels runs only when all of them
// are curve channels. One wrong element therefore leaves the curve with its old channels. An empty
// array is accepted and gives a curve without channels.
RValue* CurveChannelsSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    std::vector<CAnimCurveChannel*> list;
    if (!ElementsOfKind(*args[0], WriteIndex(args), SequenceKind::CurveChannel, "channels",
                        "Entry %d in array passed to channels property is not an animation curve channel", list))
        return r;
    static_cast<CAnimCurve*>(s)->SetChannels(std::move(list));
    CurveChanged(static_cast<CAnimCurve*>(s));
    return r;
}

const BuiltinClassProperty kCurve[] = {
    {"name", &GetText<CAnimCurve, &CAnimCurve::name>, &CurveNameSet},
    {"channels", &CurveChannelsGet, &CurveChannelsSet},
};

CAnimCurveChannel* Channel(QoObjectBase* s)
{
    return static_cast<CAnimCurveChannel*>(s);
}

// Unlike the setters for type, iterations and points, a new name does not empty the cache. A
// rebuild that is already due is done before the channel is marked changed.
RValue* ChannelNameSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    ReplaceText(Channel(s)->name, args[0]);
    if (Channel(s)->NeedsRebuild()) Channel(s)->RebuildCache();
    Channel(s)->MarkChanged();
    return r;
}

// The cache is emptied and the channel marked changed after a change of what it is built from.
void Invalidate(CAnimCurveChannel* c)
{
    c->cache.clear();
    c->MarkChanged();
}

// The type is stored before the cache is emptied, so values built from then on use the new type.
RValue* ChannelTypeSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    Channel(s)->type = args[0]->ToInt32();
    Invalidate(Channel(s));
    return r;
}

RValue* ChannelIterationsSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    // The count sizes the cache: kept within what a curve can use.
    Channel(s)->iterations = AnimCurve_ClampIterations(args[0]->ToInt32());
    // The clamped count is already in place here. A script that reads iterations back sees the
    // clamped number, which can differ from the one it wrote.
    Invalidate(Channel(s));
    return r;
}

// Points come in the stored order, which after a write through ChannelPointsSet is ascending posx
// and not the order of the script's array.
RValue* ChannelPointsGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ListRead(*r, ReadIndex(argc, args), Objects(Channel(s)->points), kEntryRange);
    return r;
}

// All elements are checked before the channel is touched, so a refused array keeps the old points.
// Sorting works on the gathered list and leaves the script's array as it was.
RValue* ChannelPointsSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    std::vector<CCurvePoint*> list;
    if (!ElementsOfKind(*args[0], WriteIndex(args), SequenceKind::CurvePoint, "points",
                        "Entry %d in array passed to points property is not a point", list))
        return r;
    // Evaluation walks the points in position order.
    std::stable_sort(list.begin(), list.end(),
                     [](const CCurvePoint* a, const CCurvePoint* b) { return a->posx < b->posx; });
    // The sort is stable: points A at 0.5, B at 0 and C at 0.5 arrive here as B, A, C, so points
    // that share a position keep the order the script gave them.
    Channel(s)->SetPoints(std::move(list));
    Invalidate(Channel(s));
    return r;
}

const BuiltinClassProperty kChannel[] = {
    {"name", &GetText<CAnimCurveChannel, &CAnimCurveChannel::name>, &ChannelNameSet},
    {"type", &GetNumber<CAnimCurveChannel, &CAnimCurveChannel::type>, &ChannelTypeSet},
    {"iterations", &GetNumber<CAnimCurveChannel, &CAnimCurveChannel::iterations>, &ChannelIterationsSet},
    {"points", &ChannelPointsGet, &ChannelPointsSet},
};

// Stores the number as a float and marks the point itself as changed, which the shared SetReal
// would not do.
template <auto M> RValue* PointSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    static_cast<CCurvePoint*>(s)->*M = float(args[0]->ToReal());
    static_cast<CCurvePoint*>(s)->MarkChanged();
    return r;
}

const BuiltinClassProperty kPoint[] = {
    {"posx", &GetNumber<CCurvePoint, &CCurvePoint::posx>, &PointSet<&CCurvePoint::posx>},
    {"value", &GetNumber<CCurvePoint, &CCurvePoint::value>, &PointSet<&CCurvePoint::value>},
};

// These objects are not const, because each one holds the prototype shared by all objects of its
// class and fills it on first use. The row count comes from the array size, so a new property
// needs only a new row.
ClassTable g_instance = Table("SequenceInstance", "SequenceInstancePrototype", kInstance);
ClassTable g_node = Table("SequenceEvalNode", "SequenceEvalNodePrototype", kNode);
ClassTable g_curve = Table("AnimationCurve", "AnimationCurvePrototype", kCurve);
ClassTable g_channel = Table("AnimationCurveChannel", "AnimationCurveChannelPrototype", kChannel);
ClassTable g_point = Table("CurvePoint", "CurvePointPrototype", kPoint);

} // namespace

// Picks the table by the object's kind and applies it. The object must not be null.
bool SequenceView_ApplyPlaying(CSequenceBaseClass* object)
{
    ClassTable* c = nullptr;
    // This pairing of kind and table is what makes the unchecked casts in the accessors valid. A
    // case that names the wrong table would let them read the object as another class.
    switch (object->KindIndex())
    {
    case SequenceKind::Instance:
        c = &g_instance;
        break;
    case SequenceKind::EvalNode:
        c = &g_node;
        break;
    case SequenceKind::AnimCurve:
        c = &g_curve;
        break;
    case SequenceKind::CurveChannel:
        c = &g_channel;
        break;
    case SequenceKind::CurvePoint:
        c = &g_point;
        break;
    default:
        // The object is left untouched here, and false tells the caller that the kind has no table
        // on the playing side.
        return false;
    }
    c->ApplyTo(object);
    return true;
}
