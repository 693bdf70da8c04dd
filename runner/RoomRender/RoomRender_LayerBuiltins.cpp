// The layer built-ins (find, create, move and destroy layers, move elements, instances on layers, activation by layer,
// forced draw depth, script-drawn tiles and tilemaps) and the registration of the whole layer family.
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Builtins.h"
#include "Room/Room_LayerBuiltinsCommon.h"
#include "Room/Room_Main.h"
#include "Resource/Texture_Backgrounds.h"
#include "Graphics/Graphics_Builtins.h"
#include "Texture/Texture_Table.h"
#include "RoomRender/Room_Tilemap.h"
#include "Sequence/Sequence_Instance.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/Value_NumberArray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Shared by everything that draws at a script's depth: layer_force_draw_depth writes this flag and
// the value below together, ScriptDrawDepth reads them for draw_tile and draw_tilemap, and two
// queries report them. Both have external linkage, so code outside this file can read them too.
bool Layer_ForceDrawDepth = false;
// Already within -16000 to 16000 when layer_force_draw_depth stores it, which is why
// ScriptDrawDepth hands it on without another clamp. It keeps its value while the flag is false.
float Layer_ForcedDepth = 0.0f;

using namespace LayerBuiltins;

// ---- Shared helpers ----

void LayerBuiltins::SetText(RValue& result, const char* text)
{
    // A null text becomes an empty string with length 0, so strlen is not reached with a null
    // pointer and callers can pass an unset layer name.
    Builtin_SetStringBytes(result, text ? text : "", text ? std::strlen(text) : 0);
}

// Turns a list of numbers into a script array in result. The values are copied one by one, so the
// caller may reuse or drop its vector afterwards; layer_get_all_elements relies on this for its
// static list. An empty vector asks for an array of length 0, which scripts can tell apart from
// the number -1.
void LayerBuiltins::SetNumbers(RValue& result, const std::vector<double>& values)
{
    RefDynamicArrayOfRValue* array = Value_SetNewArray(result, int32_t(values.size()));
    // Without an array there is nothing to fill, so the function leaves quietly and the caller
    // gets no signal.
    if (!array) return;
    for (size_t i = 0; i < values.size(); ++i)
        array->m_Array[i] = RValue(values[i]);
}

// Guards the argument reads of a built-in: args[n] may be read only after this returned true. Most
// callers store their fallback result first, so that a bare return after a false still leaves the
// script a defined value.
bool LayerBuiltins::CountIs(int argc, int n, const char* name)
{
    if (argc == n) return true;
    Error_Report("%s() - wrong number of arguments", name);
    return false;
}

// Resolves a layer given by name or by id. The kind of the value decides, not its text: the string
// "12" is searched as a name, while the number 12 is searched as an id. A null room gives null, so
// callers can pass Layer_GetTargetRoom() straight in and test only the layer; a non-null layer
// also proves that the room was valid.
CLayer* LayerBuiltins::LayerArg(CRoom* room, RValue* args, int n)
{
    if (!room) return nullptr;
    if (args[n].Is(ValueKind::String)) return Layer_FindByName(room, args[n].GetString());
    return Layer_FindById(room, QoGetInt32(args, n));
}

// Elements are found by id alone, with no lookup by name as layers have. Null covers both a
// missing room and an unknown id, so a caller that wants to tell them apart has to test the room
// first, as QueriedElement does.
CLayerElement* LayerBuiltins::ElementArg(CRoom* room, RValue* args, int n)
{
    if (!room) return nullptr;
    return Layer_FindElement(room, QoGetInt32(args, n), nullptr);
}

// The last argument is true only when the element goes into the room now running; an element added
// to another target room gets false. Returns what Layer_AddElement gives.
int32_t LayerBuiltins::AddNewElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    return Layer_AddElement(room, layer, element, room == Room_Current);
}

namespace
{

// The count check of the built-ins whose message is their own: the text as given.
bool CountWith(int argc, int n, const char* message)
{
    if (argc == n) return true;
    // The message goes through "%s" and is not used as the format itself, so a percent sign in it
    // would be printed as it is.
    Error_Report("%s", message);
    return false;
}

// For conditions a script may meet in normal play, such as a layer that is not found: a line on
// the debug console, with no error raised. The text must bring its own line break.
void Console(const char* text)
{
    g_DebugConsole->Output("%s", text);
}

float ClampDepth(float d)
{
    // Values inside the range pass unchanged; 20000 becomes 16000 and -20000 becomes -16000.
    return std::clamp(d, -16000.0f, 16000.0f);
}

// The depth of a tile or tilemap drawn by script: the forced depth, else self's depth as an integer.
float ScriptDrawDepth(QoObjectBase* self)
{
    // The forced depth wins over the instance's own, so self is not consulted at all while forcing
    // is on.
    if (Layer_ForceDrawDepth) return Layer_ForcedDepth;
    return ClampDepth(float(Instance_GetInstanceDepth(self, 0.0f)));
}

// ---- Finding layers ----

void F_layer_get_id(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_get_id")) return;
    // Looks up by name only, unlike the built-ins that use LayerArg: the argument is read as a
    // string. The -1 set above stays when the room or the layer is missing.
    if (CLayer* l = Layer_FindByName(Layer_GetTargetRoom(), QoGetString(args, 0))) SetNumber(result, l->id);
}

// Answers with an array in every case, even after a wrong argument count. With layers 3 and 7 both
// at depth 100, a query for 100 gives [3, 7] in list order; a query for an unused depth gives
// [-1].
void F_layer_get_id_at_depth(PW_BUILTIN_ARGS)
{
    std::vector<double> ids;
    if (argc != 1)
        Error_Report("layer_get_id_at_depth() - takes a single argument");
    else if (CRoom* room = Layer_GetTargetRoom())
    {
        const int32_t depth = QoGetInt32(args, 0);
        // Layers marked dynamic are passed over, as in layer_get_all, so scripts do not receive
        // their ids from either listing.
        for (CLayer* l = room->layersHead; l; l = l->next)
            if (!l->dynamic && l->depth == depth) ids.push_back(l->id);
    }
    // The array is never empty: a single -1 stands for a wrong count, no target room and no match
    // alike, so a script may read the first entry without checking the length.
    if (ids.empty()) ids.push_back(-1);
    SetNumbers(result, ids);
}

void F_layer_get_depth(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_get_depth")) return;
    // A found layer at depth -1 gives the same number as a failed lookup; only the console line
    // tells the two apart.
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0))
        SetNumber(result, l->depth);
    else
        Console("layer_get_depth() - layer not found in current room\n");
}

void F_layer_create(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (argc < 1)
    {
        Error_Report("layer_create() - must have at least 1 argument");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const int32_t depth = QoGetInt32(args, 0);
    // The name is optional. A null name is passed when the script gave none, and the default name
    // is made below, because it is built from the id that the layer has only after its creation.
    CLayer* layer = Layer_Create(room, depth, argc > 1 ? QoGetString(args, 1) : nullptr);
    if (argc <= 1)
    {
        // Sixteen bytes fit the longest default name exactly: "_layer" takes 6, the underscore 1,
        // a 32-bit id in hex at most 8, and the terminator 1. Id 26 gives "_layer_1a". A longer
        // prefix needs a larger buffer, or snprintf cuts the name short.
        char name[16];
        std::snprintf(name, sizeof name, "%s_%x", "_layer", uint32_t(layer->id));
        layer->SetOwnedName(name);
    }
    SetNumber(result, layer->id);
}

void F_layer_destroy(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    // The room needs no test of its own, since LayerArg gives null for a null room and the call on
    // room is then not reached. The result is -1 after a successful destroy too.
    if (CLayer* l = LayerArg(room, args, 0))
        room->DeleteLayer(l->id);
    else
        Console("layer_destroy() - layer not found in current room\n");
}

void F_layer_destroy_instances(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Console("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // The ids are collected before anything is deleted. Deleting while walking would change the
    // list under the loop and could leave it reading the next pointer of an element that is gone.
    // Elements of other kinds stay on the layer, and so does the layer itself.
    std::vector<int32_t> ids;
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Instance) ids.push_back(e->id);
    for (int32_t id : ids)
        Layer_DeleteElement(room, id, false, true);
}

// ---- Instances on layers ----

void F_layer_add_instance(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_add_instance")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Error_Report("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = QoGetInt32(args, 1);
    // The running room has live instances, so here the instance must exist and is moved at once.
    // For any other target room only the id is recorded, and it is not checked against existing
    // instances.
    if (room == Room_Current)
    {
        CInstance* instance = Instance_Find(id);
        if (!instance)
        {
            Error_Report("layer_add_instance() - could not find specified instance");
            return;
        }
        // Taken off its old layer before it is put on the new one; in the other order the removal
        // could act on the new placement, or the instance could be listed on two layers.
        room->RemoveInstanceFromLayer(instance);
        Layer_AddInstance(room, layer, instance);
        return;
    }
    // Another room: the element binds to its instance when that room starts.
    if (auto* slot = room->instanceElementMap.Find(id); slot && slot->value && slot->value->layer)
        Layer_DeleteElement(room, slot->value->id, true, false);
    // Only instanceId is filled in here, not the instance pointer. Code that walks layer elements
    // must therefore expect instance elements whose pointer is null, and the loops in this file
    // test for that.
    auto* element = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LayerElementKind::Instance));
    element->instanceId = id;
    Layer_AddElement(room, layer, element, false);
}

void F_layer_has_instance(PW_BUILTIN_ARGS)
{
    // Frees what result held before the bool is written, then false stands as the answer for each
    // early return below.
    result.Free();
    result.SetBool(false);
    if (!CountIs(argc, 2, "layer_has_instance")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Console("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t value = QoGetInt32(args, 1);
    // One argument serves two meanings, split by size: 100000 and above is taken as an instance
    // id, 99999 and below as an object index. So 100003 asks about that one instance, while 12
    // asks whether some instance of object 12 is on the layer.
    if (value > 99999)
    {
        CInstance* instance = Instance_Find(value);
        if (!instance)
        {
            Console("layer_has_instance() - could not find specified instance\n");
            return;
        }
        // Needs both the flag and the matching id. The layer id alone does not count as membership
        // when the instance is not marked as being on a layer.
        result.SetBool(instance->HasFlag(INSTANCE_FLAG_ON_LAYER) && instance->m_layerId == layer->id);
        return;
    }
    // The object search walks the elements and stops at the first match. Elements with no bound
    // instance are skipped, so in a room that is not running an object may go unfound although its
    // instance elements are there.
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Instance)
            if (CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance; i && Instance_IsOfObject(i, value))
            {
                result.SetBool(true);
                return;
            }
}

// ---- Layer fields ----

void F_layer_set_visible(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_set_visible")) return;
    // Stored as exactly 1 or 0, whatever true value the script passed.
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0))
        l->visible = QoGetBool(args, 1) ? 1 : 0;
    else
        Console("layer_set_visible() - could not find specified layer in current room\n");
}

void F_layer_get_visible(PW_BUILTIN_ARGS)
{
    SetNumber(result, 0);
    if (!CountIs(argc, 1, "layer_get_visible")) return;
    // A missing layer and a hidden one both give 0; a script that must tell them apart can ask
    // layer_exists first.
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0))
        SetNumber(result, l->visible ? 1 : 0);
    else
        Console("layer_get_visible() - could not find specified layer in current room\n");
}

void F_layer_exists(PW_BUILTIN_ARGS)
{
    SetNumber(result, 0);
    if (!CountIs(argc, 1, "layer_exists")) return;
    // Accepts a name or an id through LayerArg and, unlike its neighbours, prints nothing when the
    // layer is missing, since that is a valid answer here.
    if (LayerArg(Layer_GetTargetRoom(), args, 0)) SetNumber(result, 1);
}

// Defines one two-argument built-in that writes a float field of a layer. The script name also
// supplies the function name and the text of the count error, so PW_LAYER_FLOAT_SETTER(layer_x, x)
// makes F_layer_x. A missing layer is ignored without a console line, and the result is -1 whether
// or not the field was written.
#define PW_LAYER_FLOAT_SETTER(name, field)                                                                             \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        SetNumber(result, -1);                                                                                         \
        if (!CountIs(argc, 2, #name)) return;                                                                          \
        if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0)) l->field = QoGetFloat(args, 1);                      \
    }
// Defines a one-argument getter. The expression must be written in terms of l, the layer variable
// that the macro body declares, and it is evaluated only once that layer was found. The fallback
// covers a wrong count, a missing room and a missing layer: 0 for positions and speeds, -1 for the
// shader.
#define PW_LAYER_GETTER(name, expr, fallback)                                                                          \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        SetNumber(result, fallback);                                                                                   \
        if (!CountIs(argc, 1, #name)) return;                                                                          \
        if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0)) SetNumber(result, double(expr));                     \
    }

PW_LAYER_FLOAT_SETTER(layer_x, x)
PW_LAYER_FLOAT_SETTER(layer_y, y)
PW_LAYER_GETTER(layer_get_x, l->x, 0)
PW_LAYER_GETTER(layer_get_y, l->y, 0)
PW_LAYER_FLOAT_SETTER(layer_hspeed, hspeed)
PW_LAYER_FLOAT_SETTER(layer_vspeed, vspeed)
PW_LAYER_GETTER(layer_get_hspeed, l->hspeed, 0)
PW_LAYER_GETTER(layer_get_vspeed, l->vspeed, 0)
PW_LAYER_GETTER(layer_get_shader, l->shader, -1)

void F_layer_script_begin(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_script_begin")) return;
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0))
    {
        l->SetBeginScript(args[1]);
        // The shared script instance is made on demand: only when none exists yet and the value
        // just stored really counts as a script. The check follows SetBeginScript so that it sees
        // the new value; clearing a script creates nothing.
        if (!Layer_GetScriptInstance() && l->HasBeginScript()) Layer_EnsureScriptInstance();
    }
}

void F_layer_script_end(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_script_end")) return;
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0))
    {
        l->SetEndScript(args[1]);
        // Same rule as for the begin script, so a layer that has only an end script gets the
        // script instance too.
        if (!Layer_GetScriptInstance() && l->HasEndScript()) Layer_EnsureScriptInstance();
    }
}

void F_layer_shader(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "layer_shader")) return;
    // The index is stored as given, with no check that such a shader exists.
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0)) l->shader = QoGetInt32(args, 1);
}

void F_layer_get_script_begin(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_get_script_begin")) return;
    // Replaces the -1 with a copy of the stored value, so the script gets back what
    // layer_script_begin was given rather than a number made from it.
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0)) Builtin_SetCopy(result, l->beginScript);
}

void F_layer_get_script_end(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_get_script_end")) return;
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0)) Builtin_SetCopy(result, l->endScript);
}

// ---- Target room ----

void F_layer_set_target_room(PW_BUILTIN_ARGS)
{
    // This setting is shared by all layer built-ins that ask Layer_GetTargetRoom, and nothing in
    // them puts it back: it holds until it is set again or reset. The index is not checked here,
    // and result is left as it was.
    Layer_TargetRoom = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
}

void F_layer_get_target_room(PW_BUILTIN_ARGS)
{
    SetNumber(result, Layer_TargetRoom);
}

void F_layer_reset_target_room(PW_BUILTIN_ARGS)
{
    // -1 is the value for no chosen room, and layer_get_target_room reports it as such.
    Layer_TargetRoom = -1;
}

// ---- Listing ----

void F_layer_get_all(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    std::vector<double> ids;
    // A room with no layers to list gives an empty array, while a missing room leaves the number
    // -1.
    for (CLayer* l = room->layersHead; l; l = l->next)
        if (!l->dynamic) ids.push_back(l->id);
    SetNumbers(result, ids);
}

void F_layer_get_all_elements(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer)
    {
        Console("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    // Kept with its capacity from call to call (nothing below runs script code).
    static std::vector<double> ids;
    // clear() drops the ids of the previous call but keeps the storage. Without it, each call
    // would also return the elements of earlier ones.
    ids.clear();
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
    {
        // Instances already marked destroyed can still have an element on the layer; they are left
        // out. An instance element with no bound instance is listed, because the null test only
        // guards the flag check.
        if (e->kind == LayerElementKind::Instance)
            if (CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                i && i->HasFlag(INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK))
                continue;
        ids.push_back(e->id);
    }
    SetNumbers(result, ids);
}

void F_layer_get_name(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    // On failure the result is the number -1 and not an empty string, so a script can tell a
    // missing layer from an unnamed one.
    if (CLayer* l = LayerArg(Layer_GetTargetRoom(), args, 0)) SetText(result, l->name);
}

void F_layer_depth(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Console("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = QoGetInt32(args, 1);
    // Setting the same depth again ends here, which spares the work in Layer_SetDepth and keeps
    // the instances out of the pending list.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // The instances follow their layer: moving a layer from 100 to 50 gives each bound instance on
    // it depth 50 and queues it for the depth change. AddUnique keeps an instance from being
    // queued twice when the layer's depth changes several times before the queue is handled.
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Instance)
            if (CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance)
            {
                i->m_depth = float(depth);
                g_PendingDepthChange.AddUnique(i);
            }
}

// ---- Elements ----

// The element of the first argument with the three console lines of the element queries; null after a line.
CLayerElement* QueriedElement(RValue* args, const char* name)
{
    // Tests the room separately from the element so that the console line names the right cause. A
    // non-null return thus also means that the target room is valid.
    CRoom* room = Layer_GetTargetRoom();
    if (!room)
    {
        g_DebugConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* e = ElementArg(room, args, 0);
    if (!e) g_DebugConsole->Output("%s() - can't find specified element\n", name);
    return e;
}

void F_layer_get_element_layer(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CLayerElement* e = QueriedElement(args, "layer_get_element_layer");
    if (!e) return;
    // The element can exist without a layer, so this is a third failure besides no room and no
    // element; all three leave -1.
    if (!e->layer)
        Console("layer_get_element_layer() - element is not on a valid layer\n");
    else
        SetNumber(result, e->layer->id);
}

void F_layer_get_element_type(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    // Gives the numeric value of the element's kind, so renumbering LayerElementKind would change
    // what scripts see.
    if (CLayerElement* e = QueriedElement(args, "layer_get_element_type")) SetNumber(result, double(e->kind));
}

void F_layer_element_move(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountWith(argc, 2, "layer_element_move() - takes two parameters")) return;
    CLayerElement* e = QueriedElement(args, "layer_element_move");
    if (!e) return;
    // Needs no null test, because QueriedElement has just found an element in this same room.
    CRoom* room = Layer_GetTargetRoom();
    // The target is looked up by id only; a layer name is not resolved here as it is in the
    // built-ins that use LayerArg.
    CLayer* target = Layer_FindById(room, QoGetInt32(args, 1));
    if (!target)
    {
        Console("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, e, target);
}

void F_layer_force_draw_depth(PW_BUILTIN_ARGS)
{
    if (!CountWith(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    Layer_ForceDrawDepth = QoGetBool(args, 0);
    // Read as an integer first, so a fractional depth is not kept, then clamped: 20000 is stored
    // as 16000. It is stored even when forcing is being turned off.
    Layer_ForcedDepth = ClampDepth(float(QoGetInt32(args, 1)));
}

void F_layer_is_draw_depth_forced(PW_BUILTIN_ARGS)
{
    SetNumber(result, Layer_ForceDrawDepth ? 1 : 0);
}

void F_layer_get_forced_depth(PW_BUILTIN_ARGS)
{
    // Reports the stored value whether or not forcing is on; layer_is_draw_depth_forced tells if
    // it applies.
    SetNumber(result, Layer_ForcedDepth);
}

// ---- Activation by layer ----

void F_instance_deactivate_layer(PW_BUILTIN_ARGS)
{
    SetNumber(result, 0);
    if (!CountIs(argc, 1, "instance_deactivate_layer")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    // Deactivated instances sit at the end of the list: the walk stops at the first one.
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
    {
        if (e->kind != LayerElementKind::Instance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        if (i->HasFlag(INSTANCE_FLAG_DEACTIVATED)) break;
        // The flag changes at once, while the instance is only queued for the rest of the work.
        // The element list is not reordered here, so the walk can go on through next.
        i->SetDeactivated(true);
        g_PendingActivation.Append(i);
    }
}

void F_instance_activate_layer(PW_BUILTIN_ARGS)
{
    SetNumber(result, 0);
    if (!CountIs(argc, 1, "instance_activate_layer")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    // The mirror of the deactivating walk: it starts at the tail, where the deactivated instances
    // sit, and stops at the first active one. Starting from the head would end at once on a layer
    // that has an active instance in front.
    for (CLayerElement* e = layer->elementsTail; e; e = e->prev)
    {
        if (e->kind != LayerElementKind::Instance) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        if (!i->HasFlag(INSTANCE_FLAG_DEACTIVATED)) break;
        i->SetDeactivated(false);
        g_PendingActivation.Append(i);
    }
}

// ---- Tiles and tilemaps drawn by script ----

void F_draw_tile(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 5, "draw_tile")) return;
    CBackground* tileset = Background_Get(QoGetInt32(args, 0));
    if (!tileset)
    {
        Console("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t data = QoGetUint32(args, 1);
    // The low 19 bits of the tile data are the index and the rest is left out of the range check,
    // so 0x80005 is checked as tile 5. Valid indices run from 0 to tileCount - 1: with 5 tiles,
    // index 4 is drawn and 5 is refused. The drawing call below still gets the whole data value.
    if (int64_t(data & 0x7FFFFu) >= tileset->tileCount)
    {
        Console("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Tile_Draw(CurrentViewRect, QoGetInt32(args, 0), data, QoGetInt32(args, 2), QoGetFloat(args, 3), QoGetFloat(args, 4),
              ScriptDrawDepth(self));
}

void F_draw_tilemap(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 3, "draw_tilemap")) return;
    auto* map = ElementOf<CLayerTilemapElement>(Layer_GetTargetRoom(), args, 0, LayerElementKind::Tilemap);
    if (!map)
    {
        Console("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    // A tilemap element with no cell array is reported as an error and not just on the console,
    // and drawing stops before the cells are needed.
    if (!map->cells)
    {
        Error_Report("draw_tilemap() - tilemap element corrupted");
        return;
    }
    Tilemap_Draw(CurrentViewRect, nullptr, *map, QoGetFloat(args, 1), QoGetFloat(args, 2), ScriptDrawDepth(self));
}

void F_layer_instance_get_instance(PW_BUILTIN_ARGS)
{
    SetNumber(result, -4);
    if (!CountIs(argc, 1, "layer_instance_get_instance")) return;
    auto* e = ElementOf<CLayerInstanceElement>(Layer_GetTargetRoom(), args, 0, LayerElementKind::Instance);
    // The reference is made from the stored id and not from the instance pointer, so it also works
    // for an element that is not bound to its instance yet. A missing element leaves -4.
    if (e) Instance_MakeReference(result, e->instanceId);
}

void F_sequence_instance_exists(PW_BUILTIN_ARGS)
{
    result.Free();
    result.SetBool(false);
    if (!CountIs(argc, 1, "sequence_instance_exists")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const int32_t sequence = QoGetInt32(args, 0);
    // The argument names a sequence, not an element or a playing instance. The room's ids are
    // resolved one by one; those with no element, another kind or no live instance are skipped,
    // and the first instance that plays the wanted sequence settles the answer.
    for (int32_t id : room->sequenceElementIds)
    {
        CLayerElement* e = Layer_FindElement(room, id, nullptr);
        if (!e || e->kind != LayerElementKind::Sequence) continue;
        const CSequenceInstance* s = SequenceInstance_Get(static_cast<CLayerSequenceElement*>(e)->instanceIndex);
        if (s && s->sequenceIndex == sequence)
        {
            result.SetBool(true);
            return;
        }
    }
}

// Rows of other owners, registered here in their places.
// The tileset's texture as a pointer value: its page entry, or its own texture id without one.
void F_tileset_get_texture(PW_BUILTIN_ARGS)
{
    // A missing tileset raises an error and leaves result unwritten, as no fallback is set
    // beforehand.
    const CBackground* b = Background_Get(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0));
    if (!b)
    {
        Error_Report("Trying to get texture from non-existing background.");
        return;
    }
    result.SetPtr(reinterpret_cast<void*>(intptr_t(b->GetTexture())));
}
// Hands the tileset's page entry to TexturePage_FromValue in the integer form that function takes,
// then returns the 8 numbers from TexturePage_UVs as one array.
void F_tileset_get_uvs(PW_BUILTIN_ARGS)
{
    const CBackground* b = Background_Get(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0));
    if (!b)
    {
        Error_Report("Trying to get texture from non-existing background.");
        return;
    }
    double uvs[8];
    TexturePage_UVs(TexturePage_FromValue(int64_t(reinterpret_cast<uintptr_t>(b->PageEntry()))), uvs);
    SetRealArray(result, uvs, 8);
}
// The name of the tileset (a background) or "<undefined>".
void F_tileset_get_name(PW_BUILTIN_ARGS)
{
    // The count is tested before the argument is read, so a call with no arguments gives
    // "<undefined>" as an unknown tileset does, and neither raises an error.
    const CBackground* b = argc >= 1 ? Background_Get(QoGetInt32(args, 0)) : nullptr;
    result.SetString(b ? b->name.c_str() : "<undefined>");
}

// One row of the registration table: what Builtin_Register needs to make a function callable from
// scripts.
struct LayerFunction
{
    const char* name;
    BuiltinFunctionPtr function;
    // The count given at registration. It is separate from the check inside the function:
    // layer_create is registered with 2 but also accepts 1.
    int32_t argumentCount;
};

// Builds a row from the script name alone, so PW_ROW(layer_x, 2) becomes {"layer_x", &F_layer_x,
// 2}. The comma is part of the macro, which lets rows stand side by side with none between them. A
// script name that shares another's function, such as layer_background_change, has to be written
// out as a plain row.
#define PW_ROW(name, count) {#name, &F_##name, count},

// clang-format off
constexpr LayerFunction kLayerFunctions[] = {
    PW_ROW(layer_get_id, 1) PW_ROW(layer_get_id_at_depth, 1) PW_ROW(layer_get_depth, 1) PW_ROW(layer_create, 2)
    PW_ROW(layer_destroy, 1) PW_ROW(layer_destroy_instances, 1) PW_ROW(layer_add_instance, 2)
    PW_ROW(layer_has_instance, 2) PW_ROW(layer_set_visible, 2) PW_ROW(layer_get_visible, 1) PW_ROW(layer_exists, 1)
    PW_ROW(layer_x, 2) PW_ROW(layer_y, 2) PW_ROW(layer_get_x, 1) PW_ROW(layer_get_y, 1) PW_ROW(layer_hspeed, 2)
    PW_ROW(layer_vspeed, 2) PW_ROW(layer_get_hspeed, 1) PW_ROW(layer_get_vspeed, 1) PW_ROW(layer_script_begin, 2)
    PW_ROW(layer_script_end, 2) PW_ROW(layer_shader, 2) PW_ROW(layer_get_script_begin, 1)
    PW_ROW(layer_get_script_end, 1) PW_ROW(layer_get_shader, 1) PW_ROW(layer_set_target_room, 1)
    PW_ROW(layer_get_target_room, 0) PW_ROW(layer_reset_target_room, 0) PW_ROW(layer_get_all, 0)
    PW_ROW(layer_get_all_elements, 1) PW_ROW(layer_get_name, 1) PW_ROW(layer_depth, 2)
    PW_ROW(layer_get_element_layer, 1) PW_ROW(layer_get_element_type, 1) PW_ROW(layer_element_move, 2)
    PW_ROW(layer_force_draw_depth, 2) PW_ROW(layer_is_draw_depth_forced, 0) PW_ROW(layer_get_forced_depth, 0)
    PW_ROW(layer_background_get_id, 1) PW_ROW(layer_background_exists, 2) PW_ROW(layer_background_create, 2)
    PW_ROW(layer_background_destroy, 1) PW_ROW(layer_background_visible, 2) PW_ROW(layer_background_htiled, 2)
    PW_ROW(layer_background_vtiled, 2) PW_ROW(layer_background_xscale, 2) PW_ROW(layer_background_yscale, 2)
    PW_ROW(layer_background_stretch, 2) PW_ROW(layer_background_blend, 2) PW_ROW(layer_background_alpha, 2)
    PW_ROW(layer_background_index, 2) PW_ROW(layer_background_speed, 2) PW_ROW(layer_background_sprite, 2)
    {"layer_background_change", &F_layer_background_sprite, 2},
    PW_ROW(layer_background_get_visible, 1) PW_ROW(layer_background_get_sprite, 1)
    PW_ROW(layer_background_get_htiled, 1) PW_ROW(layer_background_get_vtiled, 1)
    PW_ROW(layer_background_get_xscale, 1) PW_ROW(layer_background_get_yscale, 1)
    PW_ROW(layer_background_get_stretch, 1) PW_ROW(layer_background_get_blend, 1)
    PW_ROW(layer_background_get_alpha, 1) PW_ROW(layer_background_get_index, 1)
    PW_ROW(layer_background_get_speed, 1) PW_ROW(layer_sprite_get_id, 2) PW_ROW(layer_sprite_exists, 2)
    PW_ROW(layer_sprite_create, 4) PW_ROW(layer_sprite_destroy, 1) PW_ROW(layer_sprite_change, 2)
    PW_ROW(layer_sprite_index, 2) PW_ROW(layer_sprite_speed, 2) PW_ROW(layer_sprite_xscale, 2)
    PW_ROW(layer_sprite_yscale, 2) PW_ROW(layer_sprite_angle, 2) PW_ROW(layer_sprite_blend, 2)
    PW_ROW(layer_sprite_alpha, 2) PW_ROW(layer_sprite_x, 2) PW_ROW(layer_sprite_y, 2)
    PW_ROW(layer_sprite_get_sprite, 1) PW_ROW(layer_sprite_get_index, 1) PW_ROW(layer_sprite_get_speed, 1)
    PW_ROW(layer_sprite_get_xscale, 1) PW_ROW(layer_sprite_get_yscale, 1) PW_ROW(layer_sprite_get_angle, 1)
    PW_ROW(layer_sprite_get_blend, 1) PW_ROW(layer_sprite_get_alpha, 1) PW_ROW(layer_sprite_get_x, 1)
    PW_ROW(layer_sprite_get_y, 1) PW_ROW(instance_activate_layer, 1) PW_ROW(instance_deactivate_layer, 1)
    PW_ROW(layer_tilemap_get_id, 1) PW_ROW(layer_tilemap_exists, 2) PW_ROW(layer_tilemap_create, 6)
    PW_ROW(layer_tilemap_destroy, 1) PW_ROW(tilemap_tileset, 2) PW_ROW(tilemap_x, 2) PW_ROW(tilemap_y, 2)
    PW_ROW(tilemap_set, 4) PW_ROW(tilemap_set_at_pixel, 4) PW_ROW(tileset_get_texture, 1)
    PW_ROW(tileset_get_uvs, 1) PW_ROW(tileset_get_name, 1) PW_ROW(tilemap_get_tileset, 1)
    PW_ROW(tilemap_get_tile_width, 1) PW_ROW(tilemap_get_tile_height, 1) PW_ROW(tilemap_get_width, 1)
    PW_ROW(tilemap_get_height, 1) PW_ROW(tilemap_set_width, 1) PW_ROW(tilemap_set_height, 1)
    PW_ROW(tilemap_get_x, 1) PW_ROW(tilemap_get_y, 1) PW_ROW(tilemap_get, 3) PW_ROW(tilemap_get_at_pixel, 3)
    PW_ROW(tilemap_get_cell_x_at_pixel, 3) PW_ROW(tilemap_get_cell_y_at_pixel, 3) PW_ROW(tilemap_clear, 2)
    PW_ROW(draw_tilemap, 3) PW_ROW(draw_tile, 5) PW_ROW(tilemap_set_global_mask, 1)
    PW_ROW(tilemap_get_global_mask, 0) PW_ROW(tilemap_set_mask, 2) PW_ROW(tilemap_get_mask, 1)
    PW_ROW(tilemap_get_frame, 1) PW_ROW(tile_set_empty, 1) PW_ROW(tile_set_index, 2) PW_ROW(tile_set_flip, 2)
    PW_ROW(tile_set_mirror, 2) PW_ROW(tile_set_rotate, 2) PW_ROW(tile_get_empty, 1) PW_ROW(tile_get_index, 1)
    PW_ROW(tile_get_flip, 1) PW_ROW(tile_get_mirror, 1) PW_ROW(tile_get_rotate, 1) PW_ROW(layer_tile_exists, 2)
    PW_ROW(layer_tile_create, 8) PW_ROW(layer_tile_destroy, 1) PW_ROW(layer_tile_change, 2)
    PW_ROW(layer_tile_xscale, 2) PW_ROW(layer_tile_yscale, 2) PW_ROW(layer_tile_blend, 2) PW_ROW(layer_tile_alpha, 2)
    PW_ROW(layer_tile_x, 2) PW_ROW(layer_tile_y, 2) PW_ROW(layer_tile_region, 5) PW_ROW(layer_tile_visible, 2)
    PW_ROW(layer_tile_get_sprite, 1) PW_ROW(layer_tile_get_xscale, 1) PW_ROW(layer_tile_get_yscale, 1)
    PW_ROW(layer_tile_get_blend, 1) PW_ROW(layer_tile_get_alpha, 1) PW_ROW(layer_tile_get_x, 1)
    PW_ROW(layer_tile_get_y, 1) PW_ROW(layer_tile_get_region, 1) PW_ROW(layer_tile_get_visible, 1)
    PW_ROW(layer_instance_get_instance, 1) PW_ROW(layer_sequence_create, 4) PW_ROW(layer_sequence_destroy, 1)
    PW_ROW(layer_sequence_exists, 2) PW_ROW(layer_sequence_x, 2) PW_ROW(layer_sequence_y, 2)
    PW_ROW(layer_sequence_angle, 2) PW_ROW(layer_sequence_xscale, 2) PW_ROW(layer_sequence_yscale, 2)
    PW_ROW(layer_sequence_headpos, 2) PW_ROW(layer_sequence_headdir, 2) PW_ROW(layer_sequence_pause, 1)
    PW_ROW(layer_sequence_play, 1) PW_ROW(layer_sequence_speedscale, 2) PW_ROW(layer_sequence_get_x, 1)
    PW_ROW(layer_sequence_get_y, 1) PW_ROW(layer_sequence_get_angle, 1) PW_ROW(layer_sequence_get_xscale, 1)
    PW_ROW(layer_sequence_get_yscale, 1) PW_ROW(layer_sequence_get_headpos, 1)
    PW_ROW(layer_sequence_get_headdir, 1) PW_ROW(layer_sequence_get_sequence, 1)
    PW_ROW(layer_sequence_get_instance, 1) PW_ROW(layer_sequence_is_paused, 1)
    PW_ROW(layer_sequence_is_finished, 1) PW_ROW(layer_sequence_get_speedscale, 1)
    PW_ROW(layer_sequence_get_length, 1) PW_ROW(sequence_instance_exists, 1)
};
// clang-format on
static_assert(sizeof kLayerFunctions / sizeof kLayerFunctions[0] == 183, "the layer family has 183 entries");

} // namespace

// Registers the rows in table order. A new built-in needs a row in kLayerFunctions, and the
// static_assert on the number of rows must be raised with it or the build stops.
void InitLayerFunctions()
{
    for (const LayerFunction& f : kLayerFunctions)
        Builtin_Register(f.name, f.function, f.argumentCount);
}
