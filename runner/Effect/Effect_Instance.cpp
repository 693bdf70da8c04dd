// Effect instances, their parameters, and the effects manager's set-up, step, room and game-end work.
#include "Effect/Effect_Instance.h"

#include "Effect/Effect_Filter.h"
#include "Effect/Effect_TempSurface.h"

#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/Object_SharedHolders.h"
#include "Drawing/Draw_Arrays.h"
#include "Value/Value_Builtin.h"
#include "Graphics/ShaderProgram.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Resource/Sprite_Table.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/RValue.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Struct.h"
#include "Collector/MemberNames.h"

#include <cstring>
#include <string>

namespace
{

// Ties effects to layers: builds an instance from an info, gives it a host and calls the host's
// methods as the game runs. EffectsManager_Init walks the rooms and SetupLayerEffect makes the
// instances; EffectsManager_CreateInstance gets the info, has MakeHost build the host and writes
// the defaults. Parameter values live as members on the host, where the filter drawing reads them,
// while the instance holds the host and the shared info. Rooms list their effect layers' ids,
// which the step and method calls walk. EffectsManager_Reset undoes the set-up so that Init can
// run again.
QoObjectBase* g_hiddenInstance = nullptr;
bool g_initialised = false;
QoObjectBase* g_parameterPrototype = nullptr;

// Writes the pointer without a collector barrier, which suits the local values it is used on;
// StoreMember is the way into a host.
void SetObject(RValue& v, QoObjectBase* object)
{
    v.Free();
    v.v64 = 0;
    v.pObj = object;
    v.flags = 0;
    v.kind = KindWord(ValueKind::Object);
}

// The member of that name on the object or its prototype, without making one; null when there is none.
RValue* FindMemberOrInherited(QoObjectBase* object, const char* name)
{
    if (!object || !name) return nullptr;
    const int32_t id = Variable_FindMember(object, name);
    if (id < 0) return nullptr;
    // An unset member on a nearer object does not hide the one it inherits.
    for (QoObjectBase* o = object; o; o = o->m_prototype)
        if (RValue* v = o->FindMember(id); v && !v->Is(ValueKind::Unset)) return v;
    return nullptr;
}

const EffectParameterInfo* FindParameter(const EffectInstance* instance, const char* name)
{
    if (!instance || !instance->info || !name) return nullptr;
    for (const EffectParameterInfo& p : instance->info->parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Stores a copy of the value as the host's member (the host as the collector's owner).
void StoreMember(QoObjectBase* host, const char* name, const RValue& value)
{
    const int32_t id = Variable_FindOrAddMember(host, name);
    RValue* slot = host->FindOrCreateMember(id);
    // The owner scope opens before the copy so that the copy runs under the host. The old value is
    // released first, because CopyConstruct writes the slot as if it were raw storage.
    GC_OwnerScope owner(host);
    slot->Free();
    RValue::CopyConstruct(slot, value);
    slot->flags = VALUE_FLAGS_NEW_VARIABLE;
}

// Reads the values as an array whose element type follows from the type: float, int32_t, uint8_t
// or const char*. The caller must pass a matching pair, as nothing here can check it. Sampler
// names become sprite indices at this moment, with -1 for a null name.
void TypedValue(RValue& out, int32_t type, const void* values, int32_t i)
{
    switch (type)
    {
    case EffectParameterInfo::Float:
        out.SetReal(static_cast<const float*>(values)[i]);
        break;
    case EffectParameterInfo::Int:
        out.SetInt32(static_cast<const int32_t*>(values)[i]);
        break;
    case EffectParameterInfo::Bool:
        out.SetInt32(static_cast<const uint8_t*>(values)[i] ? 1 : 0);
        break;
    case EffectParameterInfo::Sampler:
    {
        const char* sprite = static_cast<const char* const*>(values)[i];
        out.SetInt32(sprite ? Sprite_Find(sprite) : -1);
        break;
    }
    default:
        out.SetUndefined();
        break;
    }
}

// The defaults of every named parameter that has them.
void ApplyDefaults(EffectInstance* instance)
{
    for (const EffectParameterInfo& p : instance->info->parameters)
    {
        // No member is made for a parameter without defaults, and the filter drawing uploads
        // nothing for it until one is set.
        if (p.name.empty() || p.DefaultCount() == 0) continue;
        const int32_t count = p.DefaultCount();
        // Declared outside the switch because the sampler case leaves values pointing into it for
        // the call below.
        std::vector<const char*> texts;
        const void* values = nullptr;
        switch (p.type)
        {
        case EffectParameterInfo::Float:
            values = p.floats.data();
            break;
        case EffectParameterInfo::Int:
            values = p.ints.data();
            break;
        case EffectParameterInfo::Bool:
            values = p.bools.data();
            break;
        case EffectParameterInfo::Sampler:
            for (const std::string& t : p.texts)
                texts.push_back(t.c_str());
            values = texts.data();
            break;
        default:
            continue;
        }
        EffectInstance_SetParameterFromData(instance, p.name.c_str(), p.type, count, values);
    }
}

// The "@@Dispose@@" of a constructed host: its "cleanup" method when it has one.
void DisposeConstructedHost(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.SetUndefined();
    // Looked up when it runs, so a "cleanup" the script has replaced since is the one called.
    Effect_CallMethod(self, "cleanup", 0, nullptr);
}

void ParameterObjectToString(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.Free();
    if (self)
        Struct_ToText(&result, self);
    else
        result.SetString("");
}

// The plain instance constructor scripts run as.
void EnsureHiddenInstance()
{
    if (g_hiddenInstance) return;
    g_hiddenInstance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
    // A global pointer alone does not keep an object from the collector; the container does, until
    // EffectsManager_Reset takes it out.
    GC_AddToCurrentContainer(g_hiddenInstance);
    // A run that releases every object without ending its game (tests) takes the instance with it: forget it then.
    Object_ForgetWithSharedObjects(&g_hiddenInstance);
}

// Null means no host and so no instance: the script, the built-in or the shader is missing, the
// constructor gave no object, or the kind is Unknown.
QoObjectBase* MakeHost(const EffectInfo& info, const std::shared_ptr<const EffectInfo>& shared)
{
    if (info.kind == EffectInfoKind::Effect)
    {
        const int32_t script = Script_FindIdByName(info.targetName.c_str());
        if (script < 0) return nullptr;
        int32_t newId = -1;
        if (!Builtin_Resolve("@@NewPWLObject@@", &newId) || newId < 0) return nullptr;
        EnsureHiddenInstance();
        RValue result, argument(static_cast<double>(script));
        // Runs the constructor script through the built-in, with the hidden instance as both self
        // and other and the script's index as the one argument.
        Builtin_Entry(newId)->function(result, g_hiddenInstance, g_hiddenInstance, 1, &argument);
        if (!result.Is(ValueKind::Object) || !result.pObj)
        {
            result.Free();
            return nullptr;
        }
        QoObjectBase* host = result.pObj;
        RValue dispose;
        // Leads disposal of the script's object to its own "cleanup" method, the counterpart of
        // what FilterHost installs for itself.
        SetObject(dispose, JS_NewBuiltinFunction(DisposeConstructedHost, 0, false));
        StoreMember(host, "@@Dispose@@", dispose);
        dispose.Free();
        result.Free();
        return host;
    }
    if (info.kind == EffectInfoKind::Filter)
    {
        for (int32_t i = 0; i < Shader_Count(); ++i)
            if (const ShaderRecord* s = Shader_Get(i); s && s->name == info.targetName)
                return new FilterHost(i, shared);
    }
    return nullptr;
}

bool StartsWith(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The layer holds the instance and the room lists the layer's id; without the second, the step and
// method walks would pass the effect by.
void UseEffect(CRoom* room, CLayer* layer, EffectInstance* instance, bool singleLayer)
{
    RValue value;
    SetObject(value, instance);
    layer->SetEffect(value);
    value.Free();
    room->AddEffectLayer(layer->id);
    const uint8_t flag = singleLayer ? 1 : 0;
    EffectInstance_SetParameterFromData(instance, "pwAffectsSingleLayerOnly", EffectParameterInfo::Bool, 1, &flag);
}

void SetupLayerEffect(CRoom* room, CLayer* layer)
{
    // Declared settings decide alone: with them present the layer's name is not considered, even
    // if no instance could be made.
    if (const LayerEffectSettings* s = layer->effectSettings.get())
    {
        EffectInstance* instance = EffectsManager_CreateInstance(s->type.c_str());
        if (!instance) return;
        UseEffect(room, layer, instance, false);
        for (const LayerEffectParam& p : s->params)
        {
            std::vector<const char*> texts;
            const void* values = nullptr;
            int32_t type = p.type;
            switch (p.type)
            {
            case LayerEffectParam::Float:
                values = p.floats.data();
                break;
            case LayerEffectParam::Int:
                values = p.ints.data();
                break;
            case LayerEffectParam::Bool:
                values = p.bools.data();
                break;
            // A type other than the three above is taken as sprite names, so it is passed on as a
            // sampler.
            default:
                for (const std::string& t : p.texts)
                    texts.push_back(t.c_str());
                values = texts.data();
                type = EffectParameterInfo::Sampler;
                break;
            }
            // Overwrites what CreateInstance set, so a parameter the settings leave out keeps its
            // default.
            EffectInstance_SetParameterFromData(instance, p.name.c_str(), type, p.ValueCount(), values);
        }
        // Set after the parameters, so the layer's own flag has the last word over the 0 from
        // UseEffect.
        const uint8_t flag = s->affectsSingleLayerOnly != 0 ? 1 : 0;
        EffectInstance_SetParameterFromData(instance, "pwAffectsSingleLayerOnly", EffectParameterInfo::Bool, 1, &flag);
        return;
    }
    if (!(StartsWith(layer->name, "effect_") || StartsWith(layer->name, "filter_"))) return;
    // A layer that already holds an effect keeps it; the name rule fills empty layers.
    if (!layer->effect.Is(ValueKind::Undefined) && !layer->effect.Is(ValueKind::Unset)) return;
    // "filter_blur" becomes "_filter_blur", which is the name the info is looked up under.
    const std::string name = std::string("_") + layer->name;
    if (EffectInstance* instance = EffectsManager_CreateInstance(name.c_str())) UseEffect(room, layer, instance, false);
}

} // namespace

// ---- EffectInstance ----

EffectInstance::EffectInstance(QoObjectBase* host_, std::shared_ptr<const EffectInfo> info_)
    : QoObjectBase(0, MEMBER_KIND_UNSET), host(host_), info(std::move(info_))
{
    Object_Register(this);
    m_kind = static_cast<ObjectKind>(EFFECT_INSTANCE_KIND);
    m_className = "EffectInstance";
    // The host was stored as a plain pointer, so the collector is told of the reference here.
    if (host) GC_WriteBarrier(this, host);
}

EffectInstance::~EffectInstance()
{
    Object_ReleaseSlot(this);
}

// Marking the instance is what keeps its host reachable through it. When the base reports false,
// the host is not pushed either.
bool EffectInstance::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    if (host) GC_PushGray(host, false);
    return true;
}

void EffectInstance::PreFree()
{
    host = nullptr;
    QoObjectBase::PreFree();
}

bool EffectInstance_IsValid(const RValue& value)
{
    return value.Is(ValueKind::Object) && value.pObj && value.pObj->KindIndex() == EFFECT_INSTANCE_KIND;
}

EffectInstance* EffectInstance_From(const RValue& value)
{
    return EffectInstance_IsValid(value) ? static_cast<EffectInstance*>(value.pObj) : nullptr;
}

QoObjectBase* EffectInstance_GetHost(const RValue& value)
{
    EffectInstance* instance = EffectInstance_From(value);
    return instance ? instance->host : nullptr;
}

EffectInstance* EffectsManager_CreateInstance(const char* name)
{
    // Called for what it does to the map: it makes sure an info is stored under the name, so that
    // ShareInfo can hand out the shared pointer. A null name ends here.
    if (!EffectsManager_FindInfo(name)) return nullptr;
    std::shared_ptr<const EffectInfo> info = EffectsManager_ShareInfo(name);
    if (!info) return nullptr;
    QoObjectBase* host = MakeHost(*info, info);
    if (!host) return nullptr;
    auto* instance = new EffectInstance(host, info);
    // Needs the finished instance, since values are written through its host. The flag comes
    // after, so it starts off whatever the defaults said.
    ApplyDefaults(instance);
    const uint8_t off = 0;
    EffectInstance_SetParameterFromData(instance, "pwAffectsSingleLayerOnly", EffectParameterInfo::Bool, 1, &off);
    return instance;
}

// Leaves the result as it was when there are no parameters. Names come from the info, in its
// order, whether or not the host has a member for them.
void EffectInstance_GetParameterNames(EffectInstance* instance, RValue& result)
{
    if (!instance || !instance->host || !instance->info || instance->info->parameters.empty()) return;
    RValue array;
    array.v64 = 0;
    array.pArray = Array_Create();
    array.flags = 0;
    array.kind = KindWord(ValueKind::Array);
    for (const EffectParameterInfo& p : instance->info->parameters)
    {
        RValue name;
        name.SetString(p.name.c_str());
        Array_PushValue(array, name);
        name.Free();
    }
    result.Free();
    result = array;
    array.Free();
}

bool EffectInstance_GetParameter(EffectInstance* instance, const char* name, RValue& result)
{
    // Restricted to parameters the info declares; the host's other members are reached through
    // EffectInstance_GetHostMember.
    if (!instance || !instance->host || !FindParameter(instance, name)) return false;
    RValue* member = FindMemberOrInherited(instance->host, name);
    if (!member) return false;
    Builtin_SetCopy(result, *member);
    return true;
}

bool EffectInstance_GetParameters(EffectInstance* instance, RValue& result)
{
    if (!instance || !instance->host || !instance->info || instance->info->parameters.empty()) return false;
    RValue out;
    JS_NewObject(&out);
    QoObjectBase* object = out.pObj;
    object->m_className = "EffectParameterObject";
    // The prototype supplies toString and is shared by the returned objects. The container keeps
    // it alive between calls, when no such object may be left.
    if (!g_parameterPrototype)
    {
        RValue proto;
        JS_NewObject(&proto);
        g_parameterPrototype = proto.pObj;
        g_parameterPrototype->m_className = "[[EffectParameterObject]]";
        GC_AddToCurrentContainer(g_parameterPrototype);
        RValue method;
        SetObject(method, JS_NewBuiltinFunction(ParameterObjectToString, 0, false));
        StoreMember(g_parameterPrototype, "toString", method);
        method.Free();
        proto.Free();
    }
    object->m_prototype = g_parameterPrototype;
    GC_WriteBarrier(object, g_parameterPrototype);
    // Parameters without a value on the host are left out of the object.
    for (const EffectParameterInfo& p : instance->info->parameters)
        if (RValue* member = FindMemberOrInherited(instance->host, p.name.c_str()))
            StoreMember(object, p.name.c_str(), *member);
    result.Free();
    result = out;
    out.Free();
    return true;
}

RValue* EffectInstance_GetHostMember(EffectInstance* instance, const char* name)
{
    return instance ? FindMemberOrInherited(instance->host, name) : nullptr;
}

bool EffectInstance_SetParameter(EffectInstance* instance, const char* name, const RValue& value)
{
    if (!instance || !instance->host || !FindParameter(instance, name)) return false;
    StoreMember(instance->host, name, value);
    return true;
}

bool EffectInstance_SetParameters(EffectInstance* instance, QoObjectBase* values)
{
    if (!instance || !instance->host || !instance->info || instance->info->parameters.empty() || !values) return false;
    // Walks the info and not the object given, so unknown members are ignored and parameters
    // absent from it keep their values. The result is true even if nothing matched.
    for (const EffectParameterInfo& p : instance->info->parameters)
    {
        const int32_t id = Variable_FindMember(values, p.name.c_str());
        RValue* v = id >= 0 ? values->FindMember(id) : nullptr;
        if (v && !v->Is(ValueKind::Unset)) StoreMember(instance->host, p.name.c_str(), *v);
    }
    return true;
}

// Skips the check against the declared parameters, which lets the manager set
// "pwAffectsSingleLayerOnly" on a host whose info does not list it. One value is stored plain and
// two or more as an array: 4 floats give an array of 4, a single float gives a real.
void EffectInstance_SetParameterFromData(EffectInstance* instance, const char* name, int32_t type, int32_t count,
                                         const void* values)
{
    if (!instance || !instance->host || !name) return;
    RValue value;
    if (count < 2)
    {
        if (count == 1) TypedValue(value, type, values, 0);
    }
    else
    {
        value.v64 = 0;
        value.pArray = Array_Create();
        value.flags = 0;
        value.kind = KindWord(ValueKind::Array);
        for (int32_t i = 0; i < count; ++i)
        {
            // TypedValue yields numbers or undefined, so the elements hold nothing that needs
            // releasing.
            RValue element;
            TypedValue(element, type, values, i);
            Array_PushValue(value, element);
        }
    }
    StoreMember(instance->host, name, value);
    value.Free();
}

void Effect_CallMethod(QoObjectBase* host, const char* name, int argc, RValue* args)
{
    RValue* member = FindMemberOrInherited(host, name);
    // A host need not have the method: a missing or uncallable member is skipped silently.
    if (!member || !member->Is(ValueKind::Object) || !member->pObj || !member->pObj->IsCallable()) return;
    // The member may be replaced while the method runs: the call holds its own reference.
    RValue method = *member;
    RValue result;
    Method_Call(host, host, &result, static_cast<CScriptRef*>(method.pObj), argc, args);
    result.Free();
    method.Free();
}

void Room_CallLayerEffectMethods(const char* name, CRoom* room, bool visibleOnly)
{
    if (!room) room = Room_Current;
    if (!room) return;
    // A method may change the list (layer_clear_fx): walk a copy and look each layer up again.
    const std::vector<int32_t> ids = room->effectLayerIds;
    for (int32_t id : ids)
    {
        CLayer* layer = Layer_FindById(room, id);
        // A layer removed by an earlier method is no longer found and is skipped.
        if (!layer || (visibleOnly && !layer->visible)) continue;
        if (QoObjectBase* host = EffectInstance_GetHost(layer->effect)) Effect_CallMethod(host, name, 0, nullptr);
    }
}

// ---- The manager ----

void EffectsManager_Init()
{
    // Comes before the guard, so a hidden instance forgotten since the last call is made again.
    EnsureHiddenInstance();
    if (g_initialised) return;
    g_initialised = true;
    for (int32_t r = 0; r < Room_Count(); ++r)
    {
        CRoom* room = Room_Get(r);
        if (!room) continue;
        for (CLayer* layer = room->layersHead; layer; layer = layer->next)
        {
            if (!layer->effectSettings && (StartsWith(layer->name, "effect_") || StartsWith(layer->name, "filter_")))
                EffectsManager_FindInfo((std::string("_") + layer->name).c_str());
            SetupLayerEffect(room, layer);
        }
    }
}

void EffectsManager_Step(CRoom* room)
{
    if (!room) room = Room_Current;
    const int64_t frame = EffectsManager_Frame();
    if (room)
    {
        const std::vector<int32_t> ids = room->effectLayerIds;
        for (int32_t id : ids)
        {
            CLayer* layer = Layer_FindById(room, id);
            if (!layer) continue;
            // Latches the enabled state for this step, for hidden layers too, so a change made by
            // a step method to a layer already visited counts from the next step.
            layer->effectEnabledNow = layer->effectEnabled;
            if (!layer->visible || !layer->effectEnabledNow) continue;
            EffectInstance* instance = EffectInstance_From(layer->effect);
            // An instance held by two layers is stepped once a frame. The frame number is cut to
            // 32 bits when stored and when compared, so the two agree.
            if (!instance || instance->lastSteppedFrame == int32_t(frame)) continue;
            instance->lastSteppedFrame = int32_t(frame);
            if (instance->host) Effect_CallMethod(instance->host, "step", 0, nullptr);
        }
    }
    TempSurface_Step();
}

void EffectsManager_Reset()
{
    for (int32_t r = 0; r < Room_Count(); ++r)
    {
        CRoom* room = Room_Get(r);
        if (!room) continue;
        for (int32_t id : room->effectLayerIds)
            if (CLayer* layer = Layer_FindById(room, id)) layer->SetEffect(RValue());
        // The ids are needed to reach the layers, so the list is cleared after the effects are
        // taken off them.
        room->ClearEffectLayers();
    }
    if (g_hiddenInstance)
    {
        // Dropping the pointer alone would leave the instance held by the container.
        GC_RemoveFromCurrentContainer(g_hiddenInstance);
        g_hiddenInstance = nullptr;
    }
    g_parameterPrototype = nullptr;
    TempSurface_FreeAll();
    // A restarted game sets the rooms' declared effects up again.
    g_initialised = false;
}
