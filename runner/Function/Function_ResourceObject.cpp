// The object members of the "Resource.." family: queries and changes of object records, new and deleted objects.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"

using namespace resource_args;

namespace
{

// Gives null for an index that names no object, so callers must test it before they touch the
// record.
CObject* Arg(RValue* args, int argc)
{
    return Object_Get(Int(args, argc, 0));
}

void GetFlag(RValue& result, RValue* args, int argc, uint32_t flag)
{
    CObject* o = Arg(args, argc);
    // A missing object reads as 0, the same as an object whose flag is clear; object_exists tells
    // the two apart.
    result.SetReal(o && (o->flags & flag) ? 1.0 : 0.0);
}

void SetFlag(RValue* args, int argc, uint32_t flag)
{
    CObject* o = Arg(args, argc);
    // The second argument is read before the null test, so it is converted even when the object
    // does not exist.
    bool on = Bool(args, argc, 1);
    if (!o) return;
    // Just the bits of the given flag change. With flags 5 and flag 4, switching off gives 5 & ~4
    // = 1, and switching on again gives 1 | 4 = 5.
    if (on)
        o->flags |= flag;
    else
        o->flags &= ~flag;
}

} // namespace

void F_ObjectExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(Arg(args, argc) ? 1.0 : 0.0);
}

void F_ObjectGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The name is looked up by index and not through the record, so a missing object gets whatever
    // Object_GetName answers.
    result.SetString(Object_GetName(Int(args, argc, 0)));
}

void F_ObjectGetSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CObject* o = Arg(args, argc);
    // -1 stands for a missing object; the mask and parent queries below do the same.
    result.SetReal(o ? o->sprite : -1);
}

void F_ObjectGetSolid(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    GetFlag(result, args, argc, OBJECT_FLAG_SOLID);
}

void F_ObjectGetVisible(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    GetFlag(result, args, argc, OBJECT_FLAG_VISIBLE);
}

void F_ObjectGetPersistent(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    GetFlag(result, args, argc, OBJECT_FLAG_PERSISTENT);
}

void F_ObjectGetMask(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CObject* o = Arg(args, argc);
    result.SetReal(o ? o->mask : -1);
}

void F_ObjectGetParent(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CObject* o = Arg(args, argc);
    // The stored index is returned as it is, and it may name no object.
    result.SetReal(o ? o->parentIndex : -1);
}

void F_ObjectGetPhysics(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CObject* o = Arg(args, argc);
    // Physics use is a field of its own on the record, not a bit in flags, so GetFlag cannot serve
    // here.
    result.SetReal(o && o->usesPhysics ? 1.0 : 0.0);
}

// Walks up the parent chain from the first object. If object 7 has parent 4 and object 4 has
// parent 2, asking 7 about 2 compares 4, steps to object 4, compares 2 and gives 1. An object is
// not its own ancestor, and a missing object gives 0.
void F_ObjectIsAncestor(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CObject* o = Arg(args, argc);
    int32_t ancestor = Int(args, argc, 1);
    // The stored parent index is compared (it may name no object); the walk goes on through the parent links,
    // which follow the indices that name objects. object_set_parent refuses cycles and the file's parents were
    // checked when they were read, so the walk ends.
    bool found = false;
    // The step to the parent also runs after a match, which does no harm because the answer is
    // already held in found.
    for (; o && !found; o = o->parent)
        found = o->parentIndex == ancestor;
    result.SetReal(found ? 1.0 : 0.0);
}

void F_ObjectSetSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CObject* o = Arg(args, argc);
    int32_t sprite = Int(args, argc, 1);
    // Just the object record is written here; a missing object is skipped without a message.
    if (o) o->sprite = sprite;
}

void F_ObjectSetSolid(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    SetFlag(args, argc, OBJECT_FLAG_SOLID);
}

void F_ObjectSetVisible(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    SetFlag(args, argc, OBJECT_FLAG_VISIBLE);
}

void F_ObjectSetPersistent(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    SetFlag(args, argc, OBJECT_FLAG_PERSISTENT);
}

void F_ObjectSetMask(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CObject* o = Arg(args, argc);
    int32_t mask = Int(args, argc, 1);
    if (o) o->mask = mask;
}

void F_ObjectSetParent(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    int32_t index = Int(args, argc, 0);
    int32_t parent = Int(args, argc, 1);
    // Object_SetParent makes the decision and this switch turns its answer into a message. Setting
    // the parent an object already has is not an error. There is no default case, so a compiler
    // that checks switches can point here when an outcome is added.
    switch (Object_SetParent(index, parent))
    {
    case ObjectParentChange::MissingParent:
        Error_Report("Setting a non-existing parent.");
        break;
    case ObjectParentChange::Cycle:
        Error_Report("Creating a cycle in the parent relation.");
        break;
    case ObjectParentChange::Changed:
    case ObjectParentChange::Unchanged:
        break;
    }
}

void F_ObjectAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(Object_Add());
}

void F_ObjectDelete(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // Both refusals below return early and rely on this 0; 1 is written after the delete has gone
    // through.
    result.SetReal(0);
    int32_t index = Int(args, argc, 0);
    if (!Object_Exists(index))
    {
        Error_Report("Trying to delete non-existing object.");
        return;
    }
    // Instances and child objects would be left pointing at a freed record.
    if (Object_InUse(index))
    {
        Error_Report("Trying to delete an object that has instances or child objects.");
        return;
    }
    Object_Delete(index);
    // The lists are rebuilt after the delete, so they are made from the objects that remain;
    // rebuilding first would still take in the deleted one.
    CreateEventLists();
    result.SetReal(1);
}

void F_ObjectEventClear(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CObject* o = Arg(args, argc);
    // The type is unsigned, so a negative argument wraps round: -1 becomes 4294967295.
    uint32_t type = uint32_t(Int(args, argc, 1));
    int32_t subtype = Int(args, argc, 2);
    // The object keeps the event (clearing it is an empty step); only its own events make the lists rebuild.
    if (o && o->GetOwnEvent(type, subtype)) CreateEventLists();
}

void F_ObjectEventAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result, (void)argc, (void)args;
    // No object is changed. The notice goes to the debug console rather than through Error_Report,
    // and the result is left untouched.
    g_DebugConsole->Output("object_event_add :: deprecated function\n");
}
