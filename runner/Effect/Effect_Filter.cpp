// Filter hosts: their script methods and the drawing around a layer.
#include "Effect/Effect_Filter.h"

#include "Effect/Effect_Instance.h"
#include "Effect/Effect_TempSurface.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Timing.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Matrix.h"
#include "VM/VM_EventContext.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/RValue.h"
#include "Collector/Object_Struct.h"
#include "Collector/MemberNames.h"

#include <string>
#include <vector>

namespace
{

// Runs a filter's shader around a layer's drawing and gives the host the script methods that drive
// it. The constructor fetches the shader's handles, the step method advances the clock, and
// LayerBegin and LayerEnd bracket the drawing. With the single-layer member true, LayerBegin
// redirects drawing into a temporary surface, which LayerEnd composites through the shader;
// otherwise LayerEnd filters the current target by way of a temporary copy. tempSurface carries
// that choice from one call to the other, so a begin needs its end, which also restores states,
// shader and matrices.
QoObjectBase* g_filterPrototype = nullptr;

// Negates y, so (3, 5) becomes (3, -5). LayerBegin applies it to the renderer's projection to get
// the form the default camera takes.
constexpr float kFlipY[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The kind is checked before the cast because a script may call the method on another object; a
// null or foreign self gives null.
FilterHost* HostOf(QoObjectBase* self)
{
    return self && self->KindIndex() == FILTER_HOST_KIND ? static_cast<FilterHost*>(self) : nullptr;
}

bool InDrawEvent()
{
    return g_CurrentEvent.type == 8 && g_CurrentEvent.number == 0;
}

bool MemberIsTrue(QoObjectBase* host, const char* name)
{
    const int32_t id = Variable_FindMember(host, name);
    RValue* v = id >= 0 ? host->FindMember(id) : nullptr;
    return v && !v->Is(ValueKind::Unset) && QoGetBool(v, 0);
}

// Forgets the surface index without freeing the surface. It also serves as "@@Dispose@@", so it
// must tolerate a second run.
void Cleanup(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
    if (FilterHost* host = HostOf(self)) host->tempSurface = -1;
}

void RoomStart(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
}

void RoomEnd(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
    FilterHost* host = HostOf(self);
    if (!host) return;
    // The surface may already be gone, so it is checked first. The index is reset either way, or a
    // later LayerEnd would take it for a capture.
    if (host->tempSurface >= 0 && Surface_Exists(host->tempSurface)) Surface_Free(host->tempSurface);
    host->tempSurface = -1;
}

void Step(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
    FilterHost* host = HostOf(self);
    if (!host) return;
    const int64_t now = Timing_GetMicroseconds();
    // The first step records the start and leaves elapsedTime at 0. Steps at 5000000 and 6500000
    // microseconds give 1500000, uploaded as 1.5 seconds.
    if (host->startTime < 0)
        host->startTime = now;
    else
        host->elapsedTime = now - host->startTime;
}

void LayerBeginMethod(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
    if (FilterHost* host = HostOf(self)) host->LayerBegin();
}

void LayerEndMethod(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
    if (FilterHost* host = HostOf(self)) host->LayerEnd();
}

// Releases the slot's old value, then writes the function object in field by field. Such a raw
// write does not tell the collector of the new reference, hence the barrier at the end.
void AddMethod(QoObjectBase* host, const char* name, BuiltinFunctionPtr function, int32_t argc)
{
    CScriptRef* method = JS_NewBuiltinFunction(function, argc, false);
    method->m_name = name;
    RValue* slot = host->FindOrCreateMember(Variable_FindOrAddMember(host, name));
    slot->Free();
    slot->v64 = 0;
    slot->pObj = method;
    slot->flags = VALUE_FLAGS_NEW_VARIABLE;
    slot->kind = KindWord(ValueKind::Object);
    GC_WriteBarrier(host, method);
}

// The default camera takes the view and the (camera-form) projection and hands them to the renderer.
void GiveDefaultCamera(const float* view, const float* projection)
{
    CCamera* camera = g_CameraManager.GetDefaultCamera();
    if (!camera) return;
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    camera->Update();
}

void SetIdentityMatrices()
{
    float identity[16];
    Matrix_Identity(identity);
    GR_SetMatrices(identity, identity, identity);
}

// Draws the surface over the whole target in identity space (row 0 at the top).
void DrawOverTarget(int32_t surface, int32_t w, int32_t h)
{
    static const uint32_t kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const float s = 1.0f;
    // The quad starts at the top left corner (-1, 1). For 640 x 480 its right edge is -1 + 640 * 2
    // / 640 = 1 and its bottom edge 1 - 480 * 2 / 480 = -1.
    Surface_DrawGeneral(surface, 0.0f, 0.0f, float(w), float(h), -1.0f, s, 2.0f / float(w), -2.0f * s / float(h), 0.0f,
                        kWhite);
    // The quad must leave the batch while the shader, states and target chosen for it are still in
    // force.
    VertexBuilder_Flush();
}

// Sizes below 1 give 0 instead of a division by zero; 256 gives 0.00390625.
float Reciprocal(float size)
{
    return size < 1.0f ? 0.0f : 1.0f / size;
}

} // namespace

// The methods are installed before the shader is looked up, so a host without a shader record
// still answers calls, with its uniform handles at -1 and no parameter handles.
FilterHost::FilterHost(int32_t shader, std::shared_ptr<const EffectInfo> info_)
    : QoObjectBase(0, MEMBER_KIND_UNSET), shaderIndex(shader), info(std::move(info_))
{
    Object_Register(this);
    m_kind = static_cast<ObjectKind>(FILTER_HOST_KIND);
    SetupBuiltinClass(&g_filterPrototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    AddMethod(this, "cleanup", Cleanup, 0);
    AddMethod(this, "step", Step, 0);
    AddMethod(this, "layer_begin", LayerBeginMethod, 1);
    AddMethod(this, "layer_end", LayerEndMethod, 1);
    AddMethod(this, "room_start", RoomStart, 0);
    AddMethod(this, "room_end", RoomEnd, 0);
    AddMethod(this, "@@Dispose@@", Cleanup, 0);
    const ShaderRecord* record = Shader_Get(shaderIndex);
    if (!record) return;
    uTime = Shader_GetUniform(record, "pw_vTime");
    uPTime = Shader_GetUniform(record, "pw_pTime");
    uSurfaceDimensions = Shader_GetUniform(record, "pw_pSurfaceDimensions");
    uSurfaceTexelSize = Shader_GetUniform(record, "pw_pSurfaceTexelSize");
    uCamOffset = Shader_GetUniform(record, "pw_pCamOffset");
    uPreMultiplyAlpha = Shader_GetUniform(record, "pw_pPreMultiplyAlpha");
    if (!info) return;
    // One entry is pushed per parameter, even if the shader lacks it, so parameters[i] belongs to
    // info->parameters[i]. LayerEnd depends on that pairing.
    for (const EffectParameterInfo& p : info->parameters)
    {
        ParameterHandles h;
        if (p.type == EffectParameterInfo::Sampler)
        {
            h.handle = Shader_GetSamplerIndex(record, p.name.c_str());
            h.dimensions = Shader_GetUniform(record, (p.name + "Dimensions").c_str());
            h.texelSize = Shader_GetUniform(record, (p.name + "TexelSize").c_str());
        }
        else
            h.handle = Shader_GetUniform(record, p.name.c_str());
        parameters.push_back(h);
    }
}

FilterHost::~FilterHost()
{
    Object_ReleaseSlot(this);
}

void FilterHost::LayerBegin()
{
    if (!InDrawEvent() || !MemberIsTrue(this, "pwAffectsSingleLayerOnly")) return;
    int32_t w = 0, h = 0;
    GR_GetSize(w, h);
    // A bound surface decides the size, since the capture is later drawn over that target.
    if (const int32_t target = Surface_GetTarget(0); target >= 0)
    {
        w = Surface_GetWidth(target);
        h = Surface_GetHeight(target);
    }
    tempSurface = TempSurface_Acquire(w, h);
    if (tempSurface < 0) return;
    float projection[16];
    // Read before the target changes and set again after it, so the layer is captured with the
    // transforms it would have had on the real target.
    GR_GetMatrix(MATRIX_WORLD, savedWorld);
    GR_GetMatrix(MATRIX_VIEW, savedView);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_Multiply(savedProjection, projection, kFlipY);
    Surface_SetTarget(0, tempSurface);
    // Starts the capture transparent, so pixels the layer leaves untouched add nothing when it is
    // composited.
    Draw_ClearAlpha(0, 0.0f);
    GR_SetMatrix(MATRIX_WORLD, savedWorld);
    GiveDefaultCamera(savedView, savedProjection);
    // Matched by the first PopStates in LayerEnd, which runs when tempSurface is set.
    RenderStateManager::PushStates();
    // Into a transparent surface: alpha accumulates as coverage, so the capture is premultiplied.
    if (RenderStateManager::GetRenderState(RS_SEPARATEALPHABLENDENABLE) == 0 &&
        RenderStateManager::GetRenderState(RS_SRCBLEND) == 5 && RenderStateManager::GetRenderState(RS_DESTBLEND) == 6)
    {
        // Other blend set-ups are left as they are. With coverage alpha, two overlapping 0.5
        // pixels give 0.5 + 0.5 * (1 - 0.5) = 0.75.
        RenderStateManager::SetRenderState(RS_SEPARATEALPHABLENDENABLE, 1);
        RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, 8);
        RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, 2);
    }
}

// In single-layer mode the source is the capture, drawn once onto the earlier target. In
// whole-target mode the source is the target itself, so the result goes to a temporary surface and
// is copied back: a surface cannot be sampled while it is drawn to.
void FilterHost::LayerEnd()
{
    if (!InDrawEvent()) return;
    const int32_t src = Surface_GetTarget(0);
    if (src < 0) return;
    const int32_t w = Surface_GetWidth(src), h = Surface_GetHeight(src);
    const bool singleLayer = tempSurface >= 0;
    int32_t tmp = -1;
    // Queued vertices belong to the layer and must reach the source before its states change.
    VertexBuilder_Flush();
    if (singleLayer)
    {
        // Drops the states LayerBegin pushed, then its target. The saved transforms follow the
        // switch so that they hold for the real target.
        RenderStateManager::PopStates(false);
        Surface_ResetTarget();
        GR_SetMatrix(MATRIX_WORLD, savedWorld);
        GiveDefaultCamera(savedView, savedProjection);
    }
    else
    {
        // Acquired before anything is pushed, so a failure leaves the target unfiltered and
        // nothing to undo.
        tmp = TempSurface_Acquire(w, h);
        if (tmp < 0) return;
    }
    ShaderRecord* previousShader = Shader_Pending();
    RenderStateManager::PushStates();
    float world[16], view[16], projection[16];
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    const float depth = g_DrawState.depth;
    const CCamera* active = g_CameraManager.GetActiveCamera();
    const float camX = active ? active->GetViewX() : 0.0f, camY = active ? active->GetViewY() : 0.0f;
    if (!singleLayer) Surface_SetTarget(0, tmp);

    Shader_SetPending(Shader_Get(shaderIndex));
    Shader_Commit();
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 0);
    // Without blending the shader's output replaces the pixels, alpha included; the single-layer
    // path turns blending on again below.
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 0xF);
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    SetIdentityMatrices();

    const float seconds = float(double(elapsedTime) / 1000000.0);
    Shader_SetUniformF(uTime, 1, &seconds);
    Shader_SetUniformF(uPTime, 1, &seconds);
    const float dimensions[2] = {float(w), float(h)};
    Shader_SetUniformF(uSurfaceDimensions, 2, dimensions);
    const float texel[2] = {Reciprocal(float(w)), Reciprocal(float(h))};
    Shader_SetUniformF(uSurfaceTexelSize, 2, texel);
    const float camOffset[2] = {camX, camY};
    Shader_SetUniformF(uCamOffset, 2, camOffset);
    const int32_t premultiplied = singleLayer ? 1 : 0;
    Shader_SetUniformI(uPreMultiplyAlpha, 1, &premultiplied);

    // Values are read from the host's members at each LayerEnd, so a script's change shows at the
    // next draw. The second bound covers a host that has no handles.
    if (info)
        for (size_t i = 0; i < info->parameters.size() && i < parameters.size(); ++i)
        {
            const EffectParameterInfo& p = info->parameters[i];
            const ParameterHandles& handles = parameters[i];
            const int32_t id = Variable_FindMember(this, p.name.c_str());
            RValue* member = id >= 0 ? FindMember(id) : nullptr;
            if (!member || member->Is(ValueKind::Unset)) continue;
            if (member->Is(ValueKind::Array))
            {
                if (!member->pArray || p.type == EffectParameterInfo::Sampler) continue;
                const int32_t n = member->pArray->m_length;
                if (p.type == EffectParameterInfo::Float)
                {
                    std::vector<float> values(static_cast<size_t>(n));
                    for (int32_t k = 0; k < n; ++k)
                        values[size_t(k)] = float(QoGetReal(&member->pArray->m_Array[k], 0));
                    Shader_SetUniformFArray(handles.handle, n, values.data());
                }
                else if (p.type == EffectParameterInfo::Int || p.type == EffectParameterInfo::Bool)
                {
                    std::vector<int32_t> values(static_cast<size_t>(n));
                    for (int32_t k = 0; k < n; ++k)
                        values[size_t(k)] = QoGetInt32(&member->pArray->m_Array[k], 0);
                    Shader_SetUniformIArray(handles.handle, n, values.data());
                }
                continue;
            }
            switch (p.type)
            {
            case EffectParameterInfo::Float:
            {
                const float v = QoGetFloat(member, 0);
                Shader_SetUniformF(handles.handle, 1, &v);
                break;
            }
            case EffectParameterInfo::Int:
            case EffectParameterInfo::Bool:
            {
                const int32_t v = QoGetInt32(member, 0);
                Shader_SetUniformI(handles.handle, 1, &v);
                break;
            }
            case EffectParameterInfo::Sampler:
            {
                const int32_t sprite = QoGetInt32(member, 0);
                SpriteInfo s;
                const CSprite* record = Sprite_Get(sprite);
                // The handle doubles as a texture stage, so it must lie in range. A missing or
                // non-bitmap sprite also leaves the stage and its size uniforms untouched.
                if (handles.handle < 0 || handles.handle >= TEXTURE_STAGES || !record ||
                    record->m_kind != SPRITE_KIND_BITMAP || !Sprite_GetInfo(sprite, s))
                    break;
                VertexBuilder_Flush();
                GR_SetTexture(handles.handle, Texture_GetD3D(Sprite_FirstFrameTexture(sprite)));
                const float size[2] = {float(s.width), float(s.height)};
                Shader_SetUniformF(handles.dimensions, 2, size);
                const float texels[2] = {Reciprocal(size[0]), Reciprocal(size[1])};
                Shader_SetUniformF(handles.texelSize, 2, texels);
                const int32_t address = p.repeat ? 0 : 1;
                RenderStateManager::SetSamplerState(handles.handle, SS_ADDRESSU, address);
                RenderStateManager::SetSamplerState(handles.handle, SS_ADDRESSV, address);
                RenderStateManager::SetSamplerState(handles.handle, SS_MAGFILTER, p.filter ? 1 : 0);
                RenderStateManager::SetSamplerState(handles.handle, SS_MINFILTER, p.filter ? 1 : 0);
                break;
            }
            default:
                break;
            }
        }

    if (singleLayer)
    {
        // The capture is premultiplied: composite it with one / inverse source alpha.
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
        // Alpha has to use the same factors as colour. A captured 0.25 with alpha 0.5 over 0.8
        // gives 0.25 + 0.8 * (1 - 0.5) = 0.65.
        RenderStateManager::SetRenderState(RS_SEPARATEALPHABLENDENABLE, 0);
        RenderStateManager::SetRenderState(RS_SRCBLEND, 2);
        RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
    }
    g_DrawState.depth = 0.0f;
    DrawOverTarget(src, w, h);
    if (singleLayer)
    {
        // DrawOverTarget has flushed, so the capture can be released; -1 then means no capture to
        // the next LayerEnd.
        TempSurface_Release(tempSurface);
        tempSurface = -1;
    }
    else
    {
        Surface_ResetTarget();
        SetIdentityMatrices();
        // The copy back runs without the filter shader, which would otherwise be applied twice.
        Shader_SetPending(nullptr);
        Shader_Commit();
        DrawOverTarget(tmp, w, h);
        TempSurface_Release(tmp);
    }
    // Balances this method's own PushStates. Shader, depth and matrices come back from the locals,
    // so later drawing continues as before the filter.
    RenderStateManager::PopStates(false);
    Shader_SetPending(previousShader);
    Shader_Commit();
    g_DrawState.depth = depth;
    GR_SetMatrices(world, view, projection);
}
