// The effect members of the "Resource.." family: effect instances come from the effects manager; a layer's effect
// value and its pending enabled flag are kept here on the layer records.
#include "Function/Function_Resource.h"

#include "Collector/QoObjectBase.h"
#include "Drawing/Draw_Arrays.h"
#include "Effect/Effect_Instance.h"
#include "Value/Value_Array.h"
#include "Function/Function_ResourceArgs.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Value/Value_Error.h"

using namespace resource_args;

namespace
{

// Tests the value itself rather than fetching a pointer; the layer built-ins use it where the
// value is then stored on a layer or copied out of one.
bool IsEffect(const RValue& v)
{
    return EffectInstance_IsValid(v);
}

// The FX object of the first argument; null after the error when it is none.
EffectInstance* Fx(RValue* args, const char* error)
{
    // args[0] is read directly, so a caller must have checked the argument count first, through
    // Start or, in fx_set_parameter, by its own test.
    EffectInstance* fx = EffectInstance_From(args[0]);
    if (!fx) Error_Report("%s", error);
    return fx;
}

// The layer named (string) or numbered by the argument, in the layer built-ins' target room; null when none.
CLayer* LayerArg(RValue* args, int argc, CRoom** roomOut = nullptr)
{
    CRoom* room = Layer_GetTargetRoom();
    // The room is handed out before the null test, so the caller's pointer ends up as the target
    // room or null. A non-null layer therefore implies a non-null room, and callers rely on that
    // when they test just the layer.
    if (roomOut) *roomOut = room;
    if (!room) return nullptr;
    const RValue& v = Builtin_ArgArray(args, argc, 0)[0];
    // The kind of the value decides the lookup: the string "5" is searched for as a layer name,
    // while the number 5 is searched for as a layer id.
    if (v.Is(ValueKind::String)) return Layer_FindByName(room, v.GetString());
    return Layer_FindById(room, Int(args, argc, 0));
}

// Sets the default result -1 and checks the count; false after the error.
bool Start(RValue& result, int argc, int expected, const char* name)
{
    // The default goes in before the count is tested, so a caller can return at any later point
    // and the script still gets -1. One argument passed to fx_get_parameter, which expects 2,
    // reports the error and leaves -1.
    result.SetReal(-1);
    if (argc == expected) return true;
    Error_Report("%s() - wrong number of arguments", name);
    return false;
}

} // namespace

void F_FxCreate(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "fx_create")) return;
    const char* name = Text(args, argc, 0);
    // A missing name and a name the manager makes no instance for end the same way: no message
    // from here, and the result stays -1.
    EffectInstance* instance = name ? EffectsManager_CreateInstance(name) : nullptr;
    if (!instance) return;
    // The result is turned into an object value by hand. What it held is freed first, the payload
    // is zeroed before the pointer goes in, and the kind is written last, so the value is not
    // marked as an object until its pointer is there.
    result.Free();
    result.v64 = 0;
    result.pObj = instance;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Object);
}

void F_FxGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "fx_get_name")) return;
    EffectInstance* fx = Fx(args, "fx_get_name() - parameter should be an FX object");
    // An effect without an info record gives -1, the same answer as an argument that is no effect,
    // but without the error.
    if (fx && fx->info) result.SetString(fx->info->name.c_str());
}

void F_FxGetParameterNames(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "fx_get_parameter_names")) return;
    if (EffectInstance* fx = Fx(args, "fx_get_parameter_names() - parameter should be an FX object"))
        EffectInstance_GetParameterNames(fx, result);
}

void F_FxGetParameter(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "fx_get_parameter")) return;
    EffectInstance* fx = Fx(args, "fx_get_parameter() - first parameter should be an FX object");
    // The name is read just for a valid effect, so a null name covers both failures and one test
    // is enough before the lookup.
    const char* name = fx ? Text(args, argc, 1) : nullptr;
    if (name) EffectInstance_GetParameter(fx, name, result);
}

void F_FxGetParameters(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "fx_get_parameters")) return;
    if (EffectInstance* fx = Fx(args, "fx_get_parameters() - parameter should be an FX object"))
        EffectInstance_GetParameters(fx, result);
}

void F_FxGetSingleLayer(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "fx_get_single_layer")) return;
    EffectInstance* fx = Fx(args, "fx_get_single_layer() - parameter should be an FX object");
    if (!fx) return;
    // The setting lives as a member on the effect's host object, under the same name that
    // fx_set_single_layer writes. An effect without that member reads as 0; -1 is left for a wrong
    // count or an argument that is no effect.
    RValue* member = EffectInstance_GetHostMember(fx, "pwAffectsSingleLayerOnly");
    result.SetReal(member && QoGetBool(member, 0) ? 1.0 : 0.0);
}

void F_FxSetParameter(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    // Start is not used here because it demands an exact count, while this built-in takes three
    // arguments or more. The result is -1 even when the parameter is set.
    if (argc < 3)
    {
        Error_Report("fx_set_parameter() - wrong number of arguments");
        return;
    }
    EffectInstance* fx = Fx(args, "fx_set_parameter() - first parameter should be an FX object");
    const char* name = fx ? Text(args, argc, 1) : nullptr;
    if (!name) return;
    // A single value is passed on as it is, so a script may also hand over a ready-made array.
    if (argc == 3)
    {
        EffectInstance_SetParameter(fx, name, args[2]);
        return;
    }
    // Several loose values are packed into a temporary array, so the effect still receives one
    // value. With an effect, a name and the values 1, 0.5 and 0, argc is 5, the loop runs i from 2
    // to 4 and the array holds three elements.
    RValue values;
    values.v64 = 0;
    values.pArray = Array_Create();
    values.flags = 0;
    values.kind = KindWord(ValueKind::Array);
    for (int i = 2; i < argc; ++i)
        Array_PushValue(values, args[i]);
    EffectInstance_SetParameter(fx, name, values);
    // The local array value is released by hand once the parameter has been set.
    values.Free();
}

void F_FxSetParameters(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "fx_set_parameters")) return;
    EffectInstance* fx = Fx(args, "fx_set_parameters() - first parameter should be an FX object");
    if (!fx) return;
    // The kind is tested before pObj is looked at, since the pointer has a meaning just for object
    // values; an object value with a null pointer is refused too.
    if (!args[1].Is(ValueKind::Object) || !args[1].pObj)
    {
        Error_Report("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    EffectInstance_SetParameters(fx, args[1].pObj);
}

void F_FxSetSingleLayer(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "fx_set_single_layer")) return;
    EffectInstance* fx = Fx(args, "fx_set_single_layer() - first parameter should be an FX object");
    if (!fx) return;
    // The setter takes raw data described by a type and a count, so the flag is narrowed to one
    // byte holding exactly 0 or 1.
    const uint8_t on = Bool(args, argc, 1) ? 1 : 0;
    EffectInstance_SetParameterFromData(fx, "pwAffectsSingleLayerOnly", EffectParameterInfo::Bool, 1, &on);
}

void F_LayerSetFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "layer_set_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerArg(args, argc, &room);
    // The effect is checked before the layer: a bad second argument is reported even when the
    // layer is missing, while a missing layer alone ends the call silently.
    if (!IsEffect(args[1]))
    {
        Error_Report("layer_set_fx() - second parameter should be an FX object");
        return;
    }
    if (!layer) return;
    // The layer takes the effect and the room then records the layer's id among its effect layers.
    // layer_clear_fx undoes both, so the two steps have to stay paired.
    layer->SetEffect(args[1]);
    room->AddEffectLayer(layer->id);
}

void F_LayerGetFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "layer_get_fx")) return;
    CLayer* layer = LayerArg(args, argc);
    // A missing layer and a layer without a valid effect both leave -1.
    if (layer && IsEffect(layer->effect)) Builtin_SetCopy(result, layer->effect);
}

void F_LayerClearFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "layer_clear_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerArg(args, argc, &room);
    if (!layer) return;
    // An empty value replaces the effect, and the id then leaves the room's effect layers, the
    // reverse of layer_set_fx.
    layer->SetEffect(RValue());
    room->RemoveEffectLayer(layer->id);
}

void F_LayerEnableFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "layer_enable_fx")) return;
    CLayer* layer = LayerArg(args, argc);
    bool on = Bool(args, argc, 1);
    // The flag is written to the layer, not to the effect instance, so it can be set on a layer
    // that has no effect.
    if (layer) layer->effectEnabled = on ? 1 : 0;
}

void F_LayerFxIsEnabled(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "layer_fx_is_enabled")) return;
    CLayer* layer = LayerArg(args, argc);
    // A layer that is not found counts as enabled and gives 1; 0 comes back just for an existing
    // layer whose flag is off.
    result.SetReal(!layer || layer->effectEnabled ? 1.0 : 0.0);
}
