// Layer and element drawing, and the walks of the draw-type events.
#include "RoomRender/Room_DrawLayers.h"

#include "Drawing/Draw_State.h"
#include "Effect/Effect_Instance.h"
#include "Drawing/Draw_Window.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Drawing/Draw_Shaders.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Instance/Instance.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Draw.h"
#include "Room/Room_Builtins.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawSequence.h"
#include "RoomRender/Room_Tilemap.h"
#include "VM/VM_EventContext.h"
#include "Instance/Instance_Dispatch.h"
#include "Script/Script_Main.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Conversions.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kDrawableMask = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_VISIBLE |
                                   INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
constexpr uint32_t kOwnedBySequence = INSTANCE_FLAG_SEQUENCE_MADE_2 | INSTANCE_FLAG_DRAWN_BY_SEQUENCE;

// The current event globals set for a layer's script or effect method, put back on every way out.
class LayerEventScope
{
  public:
    LayerEventScope(int32_t layerId, int32_t type, int32_t subtype) : m_saved(g_CurrentEvent)
    {
        g_CurrentEvent.object = layerId;
        g_CurrentEvent.type = type;
        g_CurrentEvent.number = subtype;
    }
    ~LayerEventScope()
    {
        g_CurrentEvent.object = m_saved.object;
        g_CurrentEvent.type = m_saved.type;
        g_CurrentEvent.number = m_saved.number;
    }
    LayerEventScope(const LayerEventScope&) = delete;
    LayerEventScope& operator=(const LayerEventScope&) = delete;

  private:
    RunEventContext m_saved;
};

// The script instance carries the layer while a layer script runs.
class ScriptInstanceOnLayer
{
  public:
    ScriptInstanceOnLayer(CInstance* instance, int32_t layerId) : m_instance(instance)
    {
        m_instance->m_instanceFlags |= INSTANCE_FLAG_ON_LAYER;
        m_instance->m_layerId = layerId;
    }
    ~ScriptInstanceOnLayer()
    {
        m_instance->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
        m_instance->m_layerId = -1;
    }
    ScriptInstanceOnLayer(const ScriptInstanceOnLayer&) = delete;
    ScriptInstanceOnLayer& operator=(const ScriptInstanceOnLayer&) = delete;

  private:
    CInstance* m_instance;
};

float LayerDrawDepth(const CLayer* layer)
{
    return Layer_ForceDrawDepth ? Layer_ForcedDepth : float(layer->depth);
}

void OpenLayer(CLayer* layer, int32_t type, int32_t subtype)
{
    Layer_CallEffectMethod(layer, "layer_begin", type, subtype);
    Layer_SetShader(layer->shader);
    Layer_RunScript(layer->id, layer->beginScript, type, subtype);
}

void CloseLayer(CLayer* layer, int32_t type, int32_t subtype)
{
    Layer_RunScript(layer->id, layer->endScript, type, subtype);
    Layer_ResetShader(layer->shader);
    Layer_CallEffectMethod(layer, "layer_end", type, subtype);
}

// The instance's object and its handler for the event, looked up once for the test and the run; a null handler
// when the object has none.
struct Handler
{
    const CObject* object = nullptr;
    const CEvent* event = nullptr;
    explicit operator bool() const { return event != nullptr; }
};
Handler HandlerOf(const CInstance* instance, int32_t type, int32_t subtype)
{
    const CObject* object = Object_Get(instance->m_objectIndex);
    return {object, object ? object->GetEvent(uint32_t(type), subtype) : nullptr};
}
// The handlers of one draw-type pass: each object's is found the first time one of its instances is met, and found
// again only once an object's handlers or the objects' lists have changed under the pass.
class PassHandlers
{
  public:
    PassHandlers(int32_t type, int32_t subtype) : m_type(uint32_t(type)), m_subtype(subtype) { Renew(); }
    PassHandlers(const PassHandlers&) = delete;
    PassHandlers& operator=(const PassHandlers&) = delete;

    Handler Of(const CInstance* instance)
    {
        if (m_generation != g_ObjectPeopledGeneration) Renew();
        const uint32_t index = uint32_t(instance->m_objectIndex);
        if (index >= s_slots.size()) return Find(instance->m_objectIndex);
        Slot& slot = s_slots[index];
        if (slot.stamp != m_stamp) slot = {m_stamp, Find(int32_t(index))};
        return slot.handler;
    }

  private:
    struct Slot
    {
        uint64_t stamp = 0;
        Handler handler;
    };
    Handler Find(int32_t objectIndex) const
    {
        const CObject* object = Object_Get(objectIndex);
        return {object, object ? object->GetEvent(m_type, m_subtype) : nullptr};
    }
    // A stamp no pass has used: what the slots hold from before is found again.
    void Renew()
    {
        m_stamp = ++s_stamps;
        m_generation = g_ObjectPeopledGeneration;
        if (s_slots.size() < size_t(Object_Count())) s_slots.resize(size_t(Object_Count()));
    }

    // Shared by every pass (a nested one takes stamps of its own).
    static inline std::vector<Slot> s_slots;
    static inline uint64_t s_stamps = 0;
    uint32_t m_type;
    int32_t m_subtype;
    uint64_t m_stamp = 0;
    uint64_t m_generation = 0;
};

// Whether opening or closing the layer runs code (its scripts, its effect's methods), which may make, move or change
// instances.
bool LayerScriptSet(const RValue& script)
{
    if (script.Is(ValueKind::Undefined) || script.Is(ValueKind::Unset)) return false;
    if (script.Is(ValueKind::Object)) return true;
    RValue copy = script;
    const int32_t index = QoGetInt32(&copy, 0);
    copy.Free();
    return index != -1;
}
bool LayerRunsCode(const CLayer* layer)
{
    return LayerScriptSet(layer->beginScript) || LayerScriptSet(layer->endScript) ||
           (layer->effectEnabledNow && EffectInstance_GetHost(layer->effect));
}

// The layers of a draw-type walk that may hold an instance whose object has a handler for the event: the layer each
// such instance names and the layer of its element. Found again once code has run since (a handler, a layer's
// script or effect); with many such instances, or on many layers, every layer is walked.
class HandlerLayers
{
  public:
    HandlerLayers(CRoom* room, uint32_t type, int32_t subtype) : m_room(room), m_type(type), m_subtype(subtype) {}
    HandlerLayers(const HandlerLayers&) = delete;
    HandlerLayers& operator=(const HandlerLayers&) = delete;

    bool MayHold(const CLayer* layer)
    {
        if (m_stale) Gather();
        return m_every || std::find(m_ids, m_ids + m_count, layer->id) != m_ids + m_count;
    }
    void CodeRan() { m_stale = true; }

  private:
    static constexpr int32_t kMostInstances = 256;
    static constexpr int32_t kMostLayers = 32;

    void Gather()
    {
        m_stale = false;
        m_count = 0;
        const EventListPeopledSpan peopled = EventList_Peopled(m_type, m_subtype);
        int32_t instances = 0;
        for (int32_t k = 0; k < peopled.count; ++k)
            instances += peopled.entries[k].object->ownInstances.Count();
        m_every = instances > kMostInstances;
        for (int32_t k = 0; k < peopled.count && !m_every; ++k)
            for (const CInstance* i : peopled.entries[k].object->ownInstances.Instances())
            {
                if (i->m_instanceFlags & INSTANCE_FLAG_ON_LAYER) Add(i->m_layerId);
                const auto* mapped = m_room->instanceElementMap.Find(i->m_id);
                if (mapped && mapped->value && mapped->value->layer) Add(mapped->value->layer->id);
                if (m_every) break;
            }
    }
    void Add(int32_t id)
    {
        if (std::find(m_ids, m_ids + m_count, id) != m_ids + m_count) return;
        if (m_count == kMostLayers)
            m_every = true;
        else
            m_ids[m_count++] = id;
    }

    CRoom* m_room;
    uint32_t m_type;
    int32_t m_subtype;
    bool m_stale = true;
    bool m_every = false;
    int32_t m_count = 0;
    int32_t m_ids[kMostLayers];
};

// Runs the handler found on the instance (PerformEventForInstance without a second lookup).
void RunFound(CInstance* instance, const Handler& handler, int32_t type, int32_t subtype)
{
    PerformListedEvent(instance, handler.object, handler.event, type, subtype);
}

// A legacy tile (old tile layers and tile elements), drawn with the layer offset and culled where it is drawn.
void DrawLegacyTile(const CLayer* layer, float x, float y, int32_t sprite, int32_t left, int32_t top, int32_t width,
                    int32_t height, float xscale, float yscale, uint32_t blend, float alpha)
{
    x += layer->x;
    y += layer->y;
    const float x2 = x + float(width) * xscale, y2 = y + float(height) * yscale;
    const float l = std::min(x, x2), r = std::max(x, x2), t = std::min(y, y2), b = std::max(y, y2);
    const RoomViewRect& v = CurrentViewRect;
    if (r < v.left || l > v.right || b < v.top || t > v.bottom) return;
    if (CSprite* s = Sprite_Get(sprite))
        s->DrawPart(0, float(left), float(top), float(width), float(height), x, y, xscale, yscale, int32_t(blend),
                    alpha);
}

// Draws the layer's elements for the Draw event; a deactivated instance ends the walk.
void DrawElements(const RoomViewRect& view, CLayer* layer)
{
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
    {
        switch (e->kind)
        {
        case LayerElementKind::Background:
            Layer_DrawBackgroundElement(view, layer, static_cast<CLayerBackgroundElement*>(e));
            break;
        case LayerElementKind::Instance:
        {
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (!i) break;
            if (i->HasFlag(INSTANCE_FLAG_DEACTIVATED)) return;
            if (Instance_IsDrawable(i) && (i->m_instanceFlags & kOwnedBySequence) != kOwnedBySequence)
            {
                Room_DrawInstance(i);
            }
            break;
        }
        case LayerElementKind::OldTilemap:
        {
            const auto* old = static_cast<CLayerOldTilemapElement*>(e);
            for (const LayerTileBlock* block = old->blocksHead; block; block = block->next)
                for (int32_t k = 0; k < block->used && k < LayerTileBlock::kSlots; ++k)
                {
                    const LayerRuntimeTile& t = block->tiles[k];
                    if (t.visible)
                        DrawLegacyTile(layer, t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.xscale,
                                       t.yscale, t.blend, t.alpha);
                }
            break;
        }
        case LayerElementKind::Sprite:
        {
            const auto* s = static_cast<CLayerSpriteElement*>(e);
            if (CSprite* sprite = Sprite_Get(s->spriteIndex))
                sprite->Draw(s->imageIndex, s->x + layer->x, s->y + layer->y, s->xscale, s->yscale, s->angle,
                             int32_t(s->blend), s->alpha);
            break;
        }
        case LayerElementKind::Tilemap:
            Tilemap_Draw(view, layer, *static_cast<CLayerTilemapElement*>(e), 0.0f, 0.0f, 0.0f);
            break;
        case LayerElementKind::ParticleSystem:
            ParticleSystem_DrawIfAuto(static_cast<CLayerParticleSystemElement*>(e)->systemIndex);
            break;
        case LayerElementKind::Tile:
        {
            const auto* t = static_cast<CLayerTileElement*>(e);
            if (t->visible)
                DrawLegacyTile(layer, t->x, t->y, t->backgroundIndex, t->left, t->top, t->width, t->height, t->xscale,
                               t->yscale, t->blend, t->alpha);
            break;
        }
        case LayerElementKind::Sequence:
            Layer_DrawSequenceElement(view, layer, static_cast<CLayerSequenceElement*>(e));
            break;
        default:
            break;
        }
    }
}

// Rooms without layers: the drawable instances with a handler, from the last of the active list to the first.
bool PerformByDepth(CRoom* room, int32_t type, int32_t subtype, bool preDraw, bool clear)
{
    bool cleared = false;
    PassHandlers handlers(type, subtype);
    for (CInstance* i = room->activeInstances.last; i;)
    {
        CInstance* previous = i->m_pPrev;
        if (Instance_IsDrawable(i))
            if (const Handler handler = handlers.Of(i))
            {
                if (preDraw && clear && !cleared)
                {
                    Draw_Clear(0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu));
                    cleared = true;
                }
                RunFound(i, handler, type, subtype);
            }
        i = previous;
    }
    return cleared;
}

bool PerformEvent(const RoomViewRect& view, int32_t type, int32_t subtype, bool preDraw, bool clear)
{
    RoomRender_SetViewRect(view);
    CRoom* room = Room_Current;
    if (!room) return false;
    if (!room->layersHead) return PerformByDepth(room, type, subtype, preDraw, clear);
    bool cleared = false;
    PassHandlers handlers(type, subtype);
    // The handler of a drawable instance, null when it is not drawable or its object has none.
    auto drawable = [&](const CInstance* i) { return Instance_IsDrawable(i) ? handlers.Of(i) : Handler{}; };
    auto perform = [&](CInstance* i, const Handler& handler)
    {
        if (preDraw && clear && !cleared)
        {
            Draw_Clear(0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu));
            cleared = true;
        }
        RunFound(i, handler, type, subtype);
    };

    if (!Layer_GetScriptInstance())
    {
        const int32_t count = EventList_Count(uint32_t(type), subtype);
        if (count == 0) return false;
        // Only the listed objects that have instances.
        const EventListPeopledSpan peopled = EventList_Peopled(uint32_t(type), subtype);
        CInstance* candidate = nullptr;
        bool anyLive = false;
        for (int32_t k = 0; k < peopled.count; ++k)
        {
            const CObject* object = peopled.entries[k].object;
            CInstance* head = object->ownInstances.First();
            if (!head) continue;
            if (head->m_instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK)) continue;
            anyLive = true;
            if (count == 1 && object->ownInstances.Count() == 1) candidate = head;
        }
        if (!anyLive) return false;
        if (candidate)
        {
            CLayer* layer = Layer_FindById(room, candidate->m_layerId);
            if (!layer || !layer->visible) return false;
            OpenLayer(layer, type, subtype);
            if (const Handler handler = drawable(candidate))
            {
                if (!preDraw) Draw_SetDepth(LayerDrawDepth(layer));
                perform(candidate, handler);
            }
            CloseLayer(layer, type, subtype);
            return cleared;
        }
    }

    // Only the layers that may hold an instance with a handler have their elements walked; every visible layer is
    // opened and closed.
    HandlerLayers layers(room, uint32_t(type), subtype);
    for (CLayer* layer = room->layersTail; layer; layer = layer->prev)
    {
        if (!layer->visible) continue;
        if (LayerRunsCode(layer)) layers.CodeRan();
        OpenLayer(layer, type, subtype);
        if (LayerRunsCode(layer)) layers.CodeRan();
        if (!preDraw) Draw_SetDepth(LayerDrawDepth(layer));
        if (layers.MayHold(layer))
            for (CLayerElement* e = layer->elementsHead; e && e->kind == LayerElementKind::Instance; e = e->next)
            {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (!i) continue;
                if (i->HasFlag(INSTANCE_FLAG_DEACTIVATED)) break;
                if (const Handler handler = drawable(i))
                {
                    perform(i, handler);
                    layers.CodeRan();
                }
            }
        if (LayerRunsCode(layer)) layers.CodeRan();
        CloseLayer(layer, type, subtype);
        if (LayerRunsCode(layer)) layers.CodeRan();
    }
    return cleared;
}

} // namespace

bool Instance_IsDrawable(const CInstance* instance)
{
    return (instance->m_instanceFlags & kDrawableMask) == INSTANCE_FLAG_VISIBLE;
}

namespace
{

void DrawInstanceAsOwner(CInstance* instance)
{
    if (const Handler handler = HandlerOf(instance, EVENT_TYPE_DRAW, EVENT_DRAW))
    {
        CurrentDrawInstance = instance;
        RunFound(instance, handler, EVENT_TYPE_DRAW, EVENT_DRAW);
        CurrentDrawInstance = nullptr;
        return;
    }
    CSprite* sprite = Sprite_Get(instance->m_spriteIndex);
    if (!sprite) return;
    if (instance->HasFlag(INSTANCE_FLAG_UNTRANSFORMED))
        sprite->DrawInstanceUntransformed(instance);
    else
        sprite->DrawInstance(instance);
}

} // namespace

void Room_DrawInstance(CInstance* instance)
{
    // The instance owns what is drawn meanwhile: a skeleton sprite poses (and so animates) the instance's own
    // skeleton at its image_index.
    SpriteOwnerInstance = instance;
    DrawInstanceAsOwner(instance);
    SpriteOwnerInstance = nullptr;
}

void Room_DrawLayers(const RoomViewRect& view)
{
    CRoom* room = Room_Current;
    if (!room || !room->layersHead) return;
    for (CLayer* layer = room->layersTail; layer; layer = layer->prev)
    {
        if (!layer->visible) continue;
        Draw_SetDepth(LayerDrawDepth(layer));
        OpenLayer(layer, EVENT_TYPE_DRAW, EVENT_DRAW);
        DrawElements(view, layer);
        CloseLayer(layer, EVENT_TYPE_DRAW, EVENT_DRAW);
    }
    VertexBuilder_Flush();
}

void Room_PerformDrawEvent(const RoomViewRect& view, int32_t type, int32_t subtype)
{
    PerformEvent(view, type, subtype, false, false);
}

bool Room_PerformPreDrawEvent(const RoomViewRect& view, int32_t type, int32_t subtype, bool clear)
{
    return PerformEvent(view, type, subtype, true, clear);
}

void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype)
{
    if (script.Is(ValueKind::Undefined) || script.Is(ValueKind::Unset)) return;
    LayerEventScope scope(layerId, type, subtype);
    RValue result;
    if (script.Is(ValueKind::Object))
    {
        Method_CallValue(g_CameraManager.GetScriptInstance(), &result, script, 0, nullptr);
        result.Free();
        return;
    }
    RValue copy = script;
    const int32_t index = QoGetInt32(&copy, 0);
    copy.Free();
    if (index == -1) return;
    Layer_EnsureScriptInstance();
    CInstance* self = Layer_GetScriptInstance();
    {
        ScriptInstanceOnLayer onLayer(self, layerId);
        Script_Execute(index, self, self, 0, &result, nullptr);
    }
    result.Free();
}

void Layer_CallEffectMethod(CLayer* layer, const char* method, int32_t type, int32_t subtype)
{
    if (!layer->effectEnabledNow) return;
    QoObjectBase* host = EffectInstance_GetHost(layer->effect);
    if (!host) return;
    LayerEventScope scope(layer->id, type, subtype);
    RValue id;
    id.SetInt32(layer->id);
    Effect_CallMethod(host, method, 1, &id);
}

void Layer_SetShader(int32_t shader)
{
    if (shader == -1) return;
    ShaderRecord* record = shader >= 0 && shader < Shader_Count() ? Shader_Get(shader) : nullptr;
    if (!record) return;
    if (record != Shader_Pending()) Shader_SetPending(record);
    Shader_CommitIfChanged();
}

void Layer_ResetShader(int32_t shader)
{
    if (shader == -1) return;
    VertexBuilder_Flush();
    if (Shader_Pending()) Shader_SetPending(nullptr);
    Shader_CommitIfChanged();
}

namespace
{

// Whether a whole-target fill of this alpha leaves the same pixels as a clear: opaque, no shader, ordinary alpha
// blending (or none), every channel written as solid faces, no depth, stencil or alpha test, and a viewport over the
// whole target (a clear ignores the viewport and the scissor).
bool FillIsClear(uint32_t alpha)
{
    using RSM = RenderStateManager;
    if (alpha != 255 || Shader_Pending() || Shader_Current()) return false;
    if (RSM::GetRenderState(RS_ALPHABLENDENABLE) != 0)
    {
        const bool colourFactors = RSM::GetRenderState(RS_SRCBLEND) == 5 && RSM::GetRenderState(RS_DESTBLEND) == 6;
        const bool alphaFactors =
            RSM::GetRenderState(RS_SEPARATEALPHABLENDENABLE) == 0 ||
            (RSM::GetRenderState(RS_SRCBLENDALPHA) == 5 && RSM::GetRenderState(RS_DESTBLENDALPHA) == 6);
        if (!colourFactors || !alphaFactors) return false;
    }
    if (RSM::GetRenderState(RS_COLORWRITEENABLE) != 15 || RSM::GetRenderState(RS_FILLMODE) != 3 ||
        RSM::GetRenderState(RS_ZENABLE) != 0 || RSM::GetRenderState(RS_STENCILENABLE) != 0 ||
        RSM::GetRenderState(RS_ALPHATESTENABLE) != 0)
        return false;
    int32_t width = 0, height = 0;
    GR_CurrentTargetSize(width, height);
    const int32_t* vp = g_Graphics.viewport;
    return vp[0] == 0 && vp[1] == 0 && vp[2] == width && vp[3] == height;
}

} // namespace

void Layer_DrawBackgroundElement(const RoomViewRect& view, CLayer* layer, CLayerBackgroundElement* element)
{
    const LayerBackgroundSettings* s = element->settings.get();
    if (!s || !s->visible) return;
    if (CSprite* sprite = Sprite_Get(s->spriteIndex))
    {
        float xs = s->xscale, ys = s->yscale;
        if (s->stretch && Room_Current && sprite->m_width > 0 && sprite->m_height > 0)
        {
            xs = float(Room_Current->width) / float(sprite->m_width);
            ys = float(Room_Current->height) / float(sprite->m_height);
        }
        // A background tiles from the layer's corner: the sprite's origin does not apply.
        const int32_t ox = sprite->m_xOrigin, oy = sprite->m_yOrigin;
        sprite->m_xOrigin = sprite->m_yOrigin = 0;
        sprite->DrawTiled(int32_t(s->imageIndex), layer->x, layer->y, xs, ys, s->htiled, s->vtiled, view.left, view.top,
                          view.right - view.left, view.bottom - view.top, int32_t(s->blend), s->alpha);
        sprite->m_xOrigin = ox;
        sprite->m_yOrigin = oy;
        return;
    }
    // No sprite: the whole target is filled with the blend colour.
    const float a = s->alpha * 255.0f;
    const uint32_t alpha = a >= 255.0f ? 255u : (a > 0.0f ? uint32_t(a) : 0u);
    const uint32_t colour = (s->blend & 0xFFFFFFu) | alpha << 24;
    if (FillIsClear(alpha))
    {
        // An opaque fill that nothing masks or blends into writes exactly what a clear of the colour writes; the
        // device clears without shading a pixel.
        VertexBuilder_Flush();
        GR_D3D_Clear(colour, 1.0f, 0, 1);
        return;
    }
    float world[16], viewMatrix[16], projection[16], identity[16];
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, viewMatrix);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_Identity(identity);
    GR_SetMatrices(identity, identity, identity);
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
    GRTexture* white = GR_WhiteTexture();
    if (Shader_Pending() && white)
    {
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, white, 24, 4));
        if (v)
        {
            v[0] = {0, 0, colour, -1, -1, 1};
            v[1] = {0, 1, colour, -1, 1, 1};
            v[2] = {1, 0, colour, 1, -1, 1};
            v[3] = {1, 1, colour, 1, 1, 1};
        }
    }
    else if (auto* v = static_cast<ColouredVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, nullptr, 16, 4)))
    {
        v[0] = {-1, -1, 1, colour};
        v[1] = {-1, 1, 1, colour};
        v[2] = {1, -1, 1, colour};
        v[3] = {1, 1, 1, colour};
    }
    VertexBuilder_Flush();
    GR_SetMatrices(world, viewMatrix, projection);
    RenderStateManager::PopStates(false);
}
