// The effect members of the "Resource.." family: effect instances come from the effects manager; a layer's effect
// value and its enabled flag are kept here on the layer records.
#include "Function/Function_Resource.h"

#include "Collector/QoObjectBase.h"
#include "Function/Function_ResourceArgs.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Scaffold/Scaffold_Effects.h"
#include "Value/Code_Error.h"

using namespace resource_args;

namespace
{

// The object kind of effect instances.
constexpr int32_t kEffectInstanceKind = 22;

bool IsEffect(const RValue& v)
{
    return v.Is(ValueKind::Object) && v.pObj && int32_t(v.pObj->m_kind) == kEffectInstanceKind;
}

// The layer named (string) or numbered by the argument, in the layer built-ins' target room; null when none.
CLayer* LayerArg(RValue* args, int argc, CRoom** roomOut = nullptr)
{
    CRoom* room = Layer_GetTargetRoom();
    if (roomOut) *roomOut = room;
    if (!room) return nullptr;
    const RValue& v = Builtin_ArgArray(args, argc, 0)[0];
    if (v.Is(ValueKind::String)) return Layer_FindByName(room, v.GetString());
    return Layer_FindById(room, Int(args, argc, 0));
}

// Sets the default result -1 and checks the count; false after the error.
bool Start(RValue& result, int argc, int expected, const char* name)
{
    result.SetReal(-1);
    if (argc == expected) return true;
    Error_Report("%s() - wrong number of arguments", name);
    return false;
}

} // namespace

void F_FxCreate(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_create", result, self, other, argc, args);
}

void F_FxGetName(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_get_name", result, self, other, argc, args);
}

void F_FxGetParameterNames(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_get_parameter_names", result, self, other, argc, args);
}

void F_FxGetParameter(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_get_parameter", result, self, other, argc, args);
}

void F_FxGetParameters(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_get_parameters", result, self, other, argc, args);
}

void F_FxGetSingleLayer(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_get_single_layer", result, self, other, argc, args);
}

void F_FxSetParameter(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_set_parameter", result, self, other, argc, args);
}

void F_FxSetParameters(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_set_parameters", result, self, other, argc, args);
}

void F_FxSetSingleLayer(PW_BUILTIN_ARGS)
{
    g_EffectsScaffold.builtin("fx_set_single_layer", result, self, other, argc, args);
}

void F_LayerSetFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "layer_set_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerArg(args, argc, &room);
    if (!IsEffect(args[1]))
    {
        Error_Report("layer_set_fx() - second parameter should be an FX object");
        return;
    }
    if (!layer) return;
    layer->SetEffect(args[1]);
    room->AddEffectLayer(layer->id);
}

void F_LayerGetFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "layer_get_fx")) return;
    CLayer* layer = LayerArg(args, argc);
    if (layer && IsEffect(layer->effect)) Builtin_SetCopy(result, layer->effect);
}

void F_LayerClearFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "layer_clear_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerArg(args, argc, &room);
    if (!layer) return;
    layer->SetEffect(RValue());
    room->RemoveEffectLayer(layer->id);
}

void F_LayerEnableFx(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 2, "layer_enable_fx")) return;
    CLayer* layer = LayerArg(args, argc);
    bool on = Bool(args, argc, 1);
    if (layer) layer->effectEnabled = on ? 1 : 0;
}

void F_LayerFxIsEnabled(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Start(result, argc, 1, "layer_fx_is_enabled")) return;
    CLayer* layer = LayerArg(args, argc);
    result.SetReal(!layer || layer->effectEnabled ? 1.0 : 0.0);
}
