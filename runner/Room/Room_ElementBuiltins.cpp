// The background, sprite and sequence element built-ins of the layer family.
#include "Sequence/Sequence_SpriteFrames.h"
#include "Platform/Console.h"
#include "Room/Room_LayerBuiltinsCommon.h"
#include "Room/Room_Main.h"
#include "Sequence/Sequence_Instance.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

using namespace LayerBuiltins;

namespace
{

// The value itself when n <= 0 or it already lies in 0..n, else the positive floating remainder.
float FModPositive(float value, float n)
{
    // The test on n also keeps fmod from a zero divisor, so a frame count of 0 leaves the value
    // unwrapped. The upper bound is exclusive: with n = 4, 3.5 passes through, while 4 goes on and
    // becomes 0.
    if (n <= 0.0f || (value >= 0.0f && value < n)) return value;
    const float r = std::fmod(value, n);
    // fmod keeps the sign of the value: -1.5 with n = 4 leaves -1.5, and adding n gives 2.5.
    return r < 0.0f ? r + n : r;
}

// Steps 1 to 5 of the setters and getters: the result, the count, the getter's fallback, the element of the kind.
template <class T>
T* FamilyElement(RValue& result, int argc, RValue* args, int count, const char* name, LayerElementKind kind,
                 double initial, bool getter, double fallback)
{
    // The result is written before anything can fail. A wrong argument count leaves the initial
    // value, while a getter with a good count moves on to its fallback before the lookup. So
    // layer_background_get_visible gives -1 for a bad count but 1 for a missing element.
    SetNumber(result, initial);
    if (!CountIs(argc, count, name)) return nullptr;
    if (getter) SetNumber(result, fallback);
    // T has to be the element type that belongs to the kind, since callers use the returned
    // pointer as a T without a further check.
    return ElementOf<T>(Layer_GetTargetRoom(), args, 0, kind);
}

LayerBackgroundSettings* BackgroundOf(RValue& result, int argc, RValue* args, int count, const char* name, bool getter,
                                      double fallback)
{
    auto* e = FamilyElement<CLayerBackgroundElement>(result, argc, args, count, name, LayerElementKind::Background, -1,
                                                     getter, fallback);
    // An element with null settings counts as missing, so code that makes a background element
    // must also allocate its settings.
    return e ? e->settings.get() : nullptr;
}

CLayerSpriteElement* SpriteOf(RValue& result, int argc, RValue* args, int count, const char* name, bool getter,
                              double fallback)
{
    // A setter's fallback of 0 is never written, because FamilyElement uses it for getters alone.
    // A setter therefore leaves -1 as its result even when it succeeds.
    return FamilyElement<CLayerSpriteElement>(result, argc, args, count, name, LayerElementKind::Sprite, -1, getter,
                                              fallback);
}

// The first element of the layer with the id, when it is of the kind (the exists built-ins).
void ExistsOfKind(RValue& result, int argc, RValue* args, const char* name, LayerElementKind kind)
{
    SetNumber(result, 0);
    if (!CountIs(argc, 2, name)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const int32_t id = QoGetInt32(args, 1);
    // The search stays on the given layer, so an element that lives on another layer of the room
    // gives 0.
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->id == id)
        {
            // The first match on id settles the answer: an element of another kind gives 0 and the
            // search ends.
            SetNumber(result, e->kind == kind ? 1 : 0);
            return;
        }
}

void DestroyElement(RValue& result, int argc, RValue* args, const char* name)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, name)) return;
    // The name serves the count error alone; the element is chosen by id, with no test of its kind
    // here. The result stays -1 whether or not anything was deleted.
    if (CRoom* room = Layer_GetTargetRoom()) Layer_DeleteElement(room, QoGetInt32(args, 0), true, false);
}

// The first element of the layer whose name equals the text (no regard to case): its id when it is of the kind.
void IdByName(RValue& result, CLayer* layer, const char* name, LayerElementKind kind)
{
    // Nothing is written on a null layer, a null name or a failed search, so the caller must have
    // set its -1 beforehand.
    if (!layer || !name) return;
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->name && strcasecmp(e->name, name) == 0)
        {
            // A first match of another kind ends the search without a result, even if a later
            // element has the same name and the right kind.
            if (e->kind == kind) SetNumber(result, e->id);
            return;
        }
}

} // namespace

// ---- Background elements ----

void F_layer_background_create(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_background_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    // The layer is tested before an element is allocated, so a failed call leaves no unplaced
    // element behind.
    if (!layer)
    {
        Error_Report("layer_background_create() - could not find specified layer in current room");
        return;
    }
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
    // BackgroundOf hands out this object, and without it the setters and getters would treat the
    // element as missing.
    e->settings = std::make_unique<LayerBackgroundSettings>();
    LayerBackgroundSettings& s = *e->settings;
    s.visible = 1;
    s.spriteIndex = QoGetInt32(args, 1);
    s.blend = 0xFFFFFFFFu;
    s.alpha = 1.0f;
    s.imageSpeed = 1.0f;
    // The element joins the layer after its settings are filled in, and the value returned by
    // AddNewElement becomes the script's result.
    SetNumber(result, AddNewElement(room, layer, e));
}

void F_layer_background_destroy(PW_BUILTIN_ARGS)
{
    DestroyElement(result, argc, args, "layer_background_destroy");
}

void F_layer_background_exists(PW_BUILTIN_ARGS)
{
    ExistsOfKind(result, argc, args, "layer_background_exists", LayerElementKind::Background);
}

void F_layer_background_get_id(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_background_get_id")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    // The layer's own name is the search text, so a background is found only while its element
    // carries the same name as its layer.
    if (layer) IdByName(result, layer, layer->name, LayerElementKind::Background);
}

// Each use defines one complete built-in. The statement may refer to s and args, which exist only
// inside the generated function, and #name supplies the text for the count error. Commas in the
// statement must stay within parentheses, or the preprocessor would split it into more arguments.
#define PW_BACKGROUND_SETTER(name, statement)                                                                          \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (LayerBackgroundSettings* s = BackgroundOf(result, argc, args, 2, #name, false, 0)) statement;              \
    }
// The expression is evaluated only when the element exists, so it may use s freely; otherwise the
// fallback is already in the result.
#define PW_BACKGROUND_GETTER(name, expr, fallback)                                                                     \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (LayerBackgroundSettings* s = BackgroundOf(result, argc, args, 1, #name, true, fallback))                   \
            SetNumber(result, double(expr));                                                                           \
    }

// These store the converted argument as given. The exception is layer_background_index, which
// drops the fraction and wraps by the frame count of the sprite set at that moment: with 4 frames,
// 6.9 becomes 2 and -1 becomes 3. Changing the sprite later does not wrap the stored index again.
PW_BACKGROUND_SETTER(layer_background_visible, s->visible = QoGetBool(args, 1))
PW_BACKGROUND_SETTER(layer_background_htiled, s->htiled = QoGetBool(args, 1))
PW_BACKGROUND_SETTER(layer_background_vtiled, s->vtiled = QoGetBool(args, 1))
PW_BACKGROUND_SETTER(layer_background_stretch, s->stretch = QoGetBool(args, 1))
PW_BACKGROUND_SETTER(layer_background_xscale, s->xscale = QoGetFloat(args, 1))
PW_BACKGROUND_SETTER(layer_background_yscale, s->yscale = QoGetFloat(args, 1))
PW_BACKGROUND_SETTER(layer_background_blend, s->blend = uint32_t(QoGetInt32(args, 1)))
PW_BACKGROUND_SETTER(layer_background_alpha, s->alpha = QoGetFloat(args, 1))
PW_BACKGROUND_SETTER(layer_background_speed, s->imageSpeed = QoGetFloat(args, 1))
// Also registered as layer_background_change (its count error names layer_background_sprite).
PW_BACKGROUND_SETTER(layer_background_sprite, s->spriteIndex = QoGetInt32(args, 1))
PW_BACKGROUND_SETTER(layer_background_index, s->imageIndex = FModPositive(std::trunc(QoGetFloat(args, 1)),
                                                                          float(Sprite_GetFrameCount(s->spriteIndex))))

PW_BACKGROUND_GETTER(layer_background_get_visible, s->visible ? 1 : 0, 1)
PW_BACKGROUND_GETTER(layer_background_get_sprite, s->spriteIndex, -1)
PW_BACKGROUND_GETTER(layer_background_get_htiled, s->htiled ? 1 : 0, 0)
PW_BACKGROUND_GETTER(layer_background_get_vtiled, s->vtiled ? 1 : 0, 0)
PW_BACKGROUND_GETTER(layer_background_get_xscale, s->xscale, 1)
PW_BACKGROUND_GETTER(layer_background_get_yscale, s->yscale, 1)
PW_BACKGROUND_GETTER(layer_background_get_stretch, s->stretch ? 1 : 0, 0)
PW_BACKGROUND_GETTER(layer_background_get_blend, s->blend, 0)
PW_BACKGROUND_GETTER(layer_background_get_alpha, s->alpha, 0)
PW_BACKGROUND_GETTER(layer_background_get_index, s->imageIndex, -1)
PW_BACKGROUND_GETTER(layer_background_get_speed, s->imageSpeed, 0)

// ---- Sprite elements ----

void F_layer_sprite_create(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 4, "layer_sprite_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    // As with backgrounds, the failure path returns before the allocation.
    if (!layer)
    {
        Error_Report("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    auto* e = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LayerElementKind::Sprite));
    // Script order is layer, x, y, sprite, so the sprite comes from the last argument. Fields not
    // set here keep what Layer_AllocElement gave them.
    e->spriteIndex = QoGetInt32(args, 3);
    e->x = QoGetFloat(args, 1);
    e->y = QoGetFloat(args, 2);
    SetNumber(result, AddNewElement(room, layer, e));
}

void F_layer_sprite_destroy(PW_BUILTIN_ARGS)
{
    DestroyElement(result, argc, args, "layer_sprite_destroy");
}

void F_layer_sprite_exists(PW_BUILTIN_ARGS)
{
    ExistsOfKind(result, argc, args, "layer_sprite_exists", LayerElementKind::Sprite);
}

void F_layer_sprite_get_id(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_sprite_get_id")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    // Unlike layer_background_get_id, the name to look for comes from the script; a null string
    // leaves -1.
    if (layer) IdByName(result, layer, QoGetString(args, 1), LayerElementKind::Sprite);
}

void F_layer_sprite_index(PW_BUILTIN_ARGS)
{
    // The initial value is 0, so this setter returns 0 on every path, where the other sprite
    // setters return -1.
    auto* e = FamilyElement<CLayerSpriteElement>(result, argc, args, 2, "layer_sprite_index", LayerElementKind::Sprite,
                                                 0, false, 0);
    if (!e) return;
    float x = QoGetFloat(args, 1);
    SpriteFrameTrackView track;
    // A frame track maps frame numbers to keyframes that can differ in length, so the sequence
    // head has to move along with the image index. Without a usable track the index is stored as
    // given, with no wrapping.
    if (Sequence_SpriteFrameTrack(e->spriteIndex, track) && track.isFrameTrack && track.count > 0 && track.keys)
    {
        x = FModPositive(x, float(track.count));
        // A tiny negative index can round up to exactly count when FModPositive adds n, so the
        // clamp keeps k a valid key.
        const int32_t k = std::clamp(int32_t(x), int32_t(0), track.count - 1);
        const SequenceKeyframeView& key = track.keys[k];
        // The fraction of the index becomes the same fraction of the key's length. With 4 keys,
        // index 5.25 wraps to 1.25; if key 1 starts at 10 and lasts 8, the head goes to 10 + 0.25
        // * 8 = 12.
        e->sequenceHeadPosition = key.key + (x - std::floor(x)) * key.length;
    }
    // Stores the wrapped value when a track was used, fraction included, so layer_sprite_get_index
    // may differ from what the script passed.
    e->imageIndex = x;
}

// Same pattern as the background setters, but s is the element itself and not a separate settings
// object.
#define PW_SPRITE_SETTER(name, statement)                                                                              \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CLayerSpriteElement* s = SpriteOf(result, argc, args, 2, #name, false, 0)) statement;                      \
    }
#define PW_SPRITE_GETTER(name, expr, fallback)                                                                         \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CLayerSpriteElement* s = SpriteOf(result, argc, args, 1, #name, true, fallback))                           \
            SetNumber(result, double(expr));                                                                           \
    }

// Changing the sprite sets the sprite index alone; the image index and the sequence head position
// stay as they were. None of these setters limits its value.
PW_SPRITE_SETTER(layer_sprite_change, s->spriteIndex = QoGetInt32(args, 1))
PW_SPRITE_SETTER(layer_sprite_speed, s->imageSpeed = QoGetFloat(args, 1))
PW_SPRITE_SETTER(layer_sprite_xscale, s->xscale = QoGetFloat(args, 1))
PW_SPRITE_SETTER(layer_sprite_yscale, s->yscale = QoGetFloat(args, 1))
PW_SPRITE_SETTER(layer_sprite_angle, s->angle = QoGetFloat(args, 1))
PW_SPRITE_SETTER(layer_sprite_blend, s->blend = uint32_t(QoGetInt32(args, 1)))
PW_SPRITE_SETTER(layer_sprite_alpha, s->alpha = QoGetFloat(args, 1))
PW_SPRITE_SETTER(layer_sprite_x, s->x = QoGetFloat(args, 1))
PW_SPRITE_SETTER(layer_sprite_y, s->y = QoGetFloat(args, 1))
PW_SPRITE_GETTER(layer_sprite_get_sprite, s->spriteIndex, -1)
PW_SPRITE_GETTER(layer_sprite_get_index, s->imageIndex, -1)
PW_SPRITE_GETTER(layer_sprite_get_speed, s->imageSpeed, 0)
PW_SPRITE_GETTER(layer_sprite_get_xscale, s->xscale, 1)
PW_SPRITE_GETTER(layer_sprite_get_yscale, s->yscale, 1)
PW_SPRITE_GETTER(layer_sprite_get_angle, s->angle, 0)
PW_SPRITE_GETTER(layer_sprite_get_blend, s->blend, 0)
PW_SPRITE_GETTER(layer_sprite_get_alpha, s->alpha, 0)
PW_SPRITE_GETTER(layer_sprite_get_x, s->x, 0)
PW_SPRITE_GETTER(layer_sprite_get_y, s->y, 0)

// ---- Sequence elements ----

namespace
{

CLayerSequenceElement* SequenceArg(RValue& result, int argc, RValue* args, int count, const char* name, double initial)
{
    // There is no separate fallback here: a bad count and a missing element both leave the initial
    // value.
    SetNumber(result, initial);
    if (!CountIs(argc, count, name)) return nullptr;
    return ElementOf<CLayerSequenceElement>(Layer_GetTargetRoom(), args, 0, LayerElementKind::Sequence);
}

CSequenceInstance* InstanceArg(RValue& result, int argc, RValue* args, int count, const char* name, double initial = -1,
                               int32_t* instanceIndex = nullptr)
{
    CLayerSequenceElement* e = SequenceArg(result, argc, args, count, name, initial);
    if (!e) return nullptr;
    // The index is passed out before the instance is looked up, so it can be set even when this
    // function returns null.
    if (instanceIndex) *instanceIndex = e->instanceIndex;
    // An element can exist without a live instance. Callers see null for that just as for a
    // missing element, and the initial value stays in the result.
    return SequenceInstance_Get(e->instanceIndex);
}

void Place(RValue& result, int argc, RValue* args, const char* name, float CLayerSequenceElement::*field,
           uint32_t overrideBit)
{
    // The result remains -1 after a successful change too, so a script cannot tell success from
    // failure by it.
    SetNumber(result, -1);
    if (!CountIs(argc, 2, name)) return;
    auto* e = ElementOf<CLayerSequenceElement>(Layer_GetTargetRoom(), args, 0, LayerElementKind::Sequence);
    // The element alone is needed, so placement also works while the sequence has no live
    // instance.
    if (!e)
    {
        g_DebugConsole->Output("%s() - invalid sequence element specified", name);
        return;
    }
    // The field arrives as a pointer to member, which lets one function serve x, y, both scales
    // and the angle.
    e->*field = QoGetFloat(args, 1);
    // Bits are added and never cleared here, so earlier overrides stay marked.
    e->overrideMask |= overrideBit;
}

} // namespace

void F_layer_sequence_create(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Error_Report("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // The sequence is resolved before allocation, so an unknown one costs no element. Index 0 is
    // valid; only negative values are refused.
    const int32_t sequence = Sequence_FromValue(args[3]);
    if (sequence < 0)
    {
        Error_Report("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    CLayerSequenceElement* e = Layer_AllocSequenceElement();
    e->x = float(QoGetReal(args, 1));
    e->y = float(QoGetReal(args, 2));
    e->sequenceIndex = sequence;
    // Position and sequence index are in place before the element joins the layer.
    SetNumber(result, AddNewElement(room, layer, e));
}

void F_layer_sequence_destroy(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_sequence_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    // Read before the event is performed, so the deletion relies on neither the arguments nor the
    // element pointer afterwards.
    const int32_t id = QoGetInt32(args, 0);
    auto* e = ElementOf<CLayerSequenceElement>(room, args, 0, LayerElementKind::Sequence);
    // The event needs a live instance and has to come before the deletion, while the element still
    // holds its instance index. Without an instance the element is deleted with no event.
    if (e && SequenceInstance_Get(e->instanceIndex)) SequenceInstance_PerformEventIndex(e->instanceIndex, 1);
    Layer_DeleteElement(room, id, true, false);
}

void F_layer_sequence_exists(PW_BUILTIN_ARGS)
{
    ExistsOfKind(result, argc, args, "layer_sequence_exists", LayerElementKind::Sequence);
}

void F_layer_sequence_x(PW_BUILTIN_ARGS)
{
    // x and y pass the same bit, so setting one marks both; the mask cannot tell which was set.
    // The two scales share a bit in the same way, while the angle has its own.
    Place(result, argc, args, "layer_sequence_x", &CLayerSequenceElement::x, 0x4000);
}
void F_layer_sequence_y(PW_BUILTIN_ARGS)
{
    Place(result, argc, args, "layer_sequence_y", &CLayerSequenceElement::y, 0x4000);
}
void F_layer_sequence_xscale(PW_BUILTIN_ARGS)
{
    Place(result, argc, args, "layer_sequence_xscale", &CLayerSequenceElement::xscale, 0x8000);
}
void F_layer_sequence_yscale(PW_BUILTIN_ARGS)
{
    Place(result, argc, args, "layer_sequence_yscale", &CLayerSequenceElement::yscale, 0x8000);
}
void F_layer_sequence_angle(PW_BUILTIN_ARGS)
{
    Place(result, argc, args, "layer_sequence_angle", &CLayerSequenceElement::angle, 0x100);
}

void F_layer_sequence_headpos(PW_BUILTIN_ARGS)
{
    CSequenceInstance* s = InstanceArg(result, argc, args, 2, "layer_sequence_headpos");
    if (!s) return;
    float p = QoGetFloat(args, 1);
    // Written as a negated test so that NaN becomes 0 as well as negative values.
    if (!(p > 0.0f)) p = 0.0f;
    // The position may equal the length: with length 60, 75 becomes 60. If the sequence is not
    // found there is no upper limit.
    if (const CSequence* q = Sequence_Get(s->sequenceIndex); q && p >= q->length) p = q->length;
    // Both positions are set together, so the jump is not left as a distance between the previous
    // and the current one.
    s->headPosition = s->headPositionPrevious = p;
}

void F_layer_sequence_headdir(PW_BUILTIN_ARGS)
{
    CSequenceInstance* s = InstanceArg(result, argc, args, 2, "layer_sequence_headdir");
    if (!s) return;
    const float d = QoGetFloat(args, 1);
    // Only the sign counts: 2.5 gives 1 and -0.1 gives -1. Zero and NaN fail both tests and keep
    // the present direction.
    if (d > 0.0f) s->headDirection = 1.0f;
    if (d < 0.0f) s->headDirection = -1.0f;
}

void F_layer_sequence_pause(PW_BUILTIN_ARGS)
{
    int32_t index = -1;
    // A non-null result proves that the index has an instance, so the second lookup is used
    // without a test.
    if (InstanceArg(result, argc, args, 1, "layer_sequence_pause", -1, &index)) SequenceInstance_Get(index)->Pause();
}

void F_layer_sequence_play(PW_BUILTIN_ARGS)
{
    int32_t index = -1;
    CSequenceInstance* s = InstanceArg(result, argc, args, 1, "layer_sequence_play", -1, &index);
    if (!s) return;
    s->Play();
    // An instance that is not finished carries on from its present position; the rest is the
    // restart of a finished one.
    if (!s->finished) return;
    if (s->headDirection < 0.0f)
    {
        // Backward play restarts one unit before the end: with length 60 the head goes to 59.
        // Forward play restarts at 0. If the sequence is missing the head stays, but the finished
        // flag is still cleared.
        if (const CSequence* q = Sequence_Get(s->sequenceIndex))
            s->headPosition = s->headPositionPrevious = q->length - 1.0f;
    }
    else
        s->headPosition = s->headPositionPrevious = 0.0f;
    s->finished = false;
}

void F_layer_sequence_speedscale(PW_BUILTIN_ARGS)
{
    // The factor is stored without limits, so zero and negative values are kept as given.
    if (CSequenceInstance* s = InstanceArg(result, argc, args, 2, "layer_sequence_speedscale"))
        s->speedScale = QoGetFloat(args, 1);
}

// Reads the element's own field and so works without a live instance. On failure the result is -1,
// which can also be a genuine coordinate, scale or angle.
#define PW_SEQUENCE_ELEMENT_GETTER(name, field)                                                                        \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CLayerSequenceElement* e = SequenceArg(result, argc, args, 1, #name, -1)) SetNumber(result, e->field);     \
    }
// These read playback state and so need a live instance; without one the result is the initial
// value.
#define PW_SEQUENCE_INSTANCE_GETTER(name, expr, initial)                                                               \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CSequenceInstance* s = InstanceArg(result, argc, args, 1, #name, initial))                                 \
            SetNumber(result, double(expr));                                                                           \
    }

// The headdir getter starts from 1, so a missing instance reads as forward play. The paused and
// finished getters have three answers: 1, 0, or -1 when there is no instance, so a script must not
// treat every non-zero value as true.
PW_SEQUENCE_ELEMENT_GETTER(layer_sequence_get_x, x)
PW_SEQUENCE_ELEMENT_GETTER(layer_sequence_get_y, y)
PW_SEQUENCE_ELEMENT_GETTER(layer_sequence_get_angle, angle)
PW_SEQUENCE_ELEMENT_GETTER(layer_sequence_get_xscale, xscale)
PW_SEQUENCE_ELEMENT_GETTER(layer_sequence_get_yscale, yscale)
PW_SEQUENCE_INSTANCE_GETTER(layer_sequence_get_headpos, s->headPosition, -1)
PW_SEQUENCE_INSTANCE_GETTER(layer_sequence_get_headdir, s->headDirection, 1)
PW_SEQUENCE_INSTANCE_GETTER(layer_sequence_get_speedscale, s->speedScale, -1)
PW_SEQUENCE_INSTANCE_GETTER(layer_sequence_is_paused, s->paused ? 1 : 0, -1)
PW_SEQUENCE_INSTANCE_GETTER(layer_sequence_is_finished, s->finished ? 1 : 0, -1)

void F_layer_sequence_get_length(PW_BUILTIN_ARGS)
{
    CSequenceInstance* s = InstanceArg(result, argc, args, 1, "layer_sequence_get_length");
    // Two lookups have to succeed, the instance and then its sequence; if either fails the -1 from
    // InstanceArg stands.
    if (const CSequence* q = s ? Sequence_Get(s->sequenceIndex) : nullptr) SetNumber(result, q->length);
}

void F_layer_sequence_get_sequence(PW_BUILTIN_ARGS)
{
    CSequenceInstance* s = InstanceArg(result, argc, args, 1, "layer_sequence_get_sequence");
    // Sequence_ObjectValue receives the result to fill with the sequence's object value; until
    // then it holds the number -1, which is what a script gets on failure.
    if (CSequence* q = s ? Sequence_Get(s->sequenceIndex) : nullptr) Sequence_ObjectValue(q, result);
}

void F_layer_sequence_get_instance(PW_BUILTIN_ARGS)
{
    int32_t index = -1;
    // Gives the object of the playing instance, where layer_sequence_get_sequence gives that of
    // the sequence it plays.
    if (InstanceArg(result, argc, args, 1, "layer_sequence_get_instance", -1, &index))
        if (CSequenceInstance* instance = SequenceInstance_Get(index)) Sequence_ObjectValue(instance, result);
}
