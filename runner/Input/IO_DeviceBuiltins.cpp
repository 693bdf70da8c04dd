// The virtual-key and input-recorder built-ins.
#include "Input/IO_Builtins.h"

#include "Value/Value_Builtin.h"
#include "Input/IO_Input.h"
#include "Input/InputRecorder.h"
#include "Input/Input_Async.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"

namespace
{

// Scripts get the slot plus one as the handle, so slot 0 becomes handle 1, and -1 when no slot can
// be had.
void F_VirtualKeyAdd(PW_BUILTIN_ARGS)
{
    const int32_t slot = IO_VirtualKeyFindFree();
    VirtualKey* key = IO_VirtualKey(slot);
    if (!key)
    {
        result.SetReal(-1);
        return;
    }
    const int32_t x = QoGetInt32(args, 0), y = QoGetInt32(args, 1), w = QoGetInt32(args, 2), h = QoGetInt32(args, 3);
    key->left = x;
    key->top = y;
    key->width = w;
    key->height = h;
    // The edges are stored beside the size and must stay in step with it: x 10 and width 50 give
    // right 60.
    key->right = x + w;
    key->bottom = y + h;
    key->keyCode = QoGetInt32(args, 4);
    key->spare[0] = key->spare[1] = 0;
    key->mouseButton = 0;
    // Assigned, not or-ed in, so no flag of an earlier key in this slot survives. The visible flag
    // is added later by virtual_key_show.
    key->flags = VIRTUAL_KEY_IN_USE;
    result.SetReal(slot + 1);
}

// Turns a handle back into its slot, 3 into 2. A handle without a key reports an error and returns
// null, which the callers test before touching the flags.
VirtualKey* HandleArgument(RValue* args)
{
    VirtualKey* key = IO_VirtualKey(QoGetInt32(args, 0) - 1);
    if (!key) Error_Report("Illegal virtual key handle");
    return key;
}

void F_VirtualKeyDelete(PW_BUILTIN_ARGS)
{
    // Drops the in-use and visible flags together; the other fields keep their values until
    // F_VirtualKeyAdd overwrites them.
    if (VirtualKey* key = HandleArgument(args)) key->flags = 0;
}

void F_VirtualKeyShow(PW_BUILTIN_ARGS)
{
    if (VirtualKey* key = HandleArgument(args)) key->flags |= VIRTUAL_KEY_VISIBLE;
}

void F_VirtualKeyHide(PW_BUILTIN_ARGS)
{
    // Clears the visible bit alone, so the key keeps its slot and can be shown again with the same
    // handle.
    if (VirtualKey* key = HandleArgument(args)) key->flags &= uint16_t(~VIRTUAL_KEY_VISIBLE);
}

void F_RecordInputPlayback(PW_BUILTIN_ARGS)
{
    Input_Recorder().StartRecording(QoGetInt32(args, 0));
}

void F_SaveInputPlayback(PW_BUILTIN_ARGS)
{
    Input_Recorder().Save(QoGetString(args, 0));
}

void F_InputPlayback(PW_BUILTIN_ARGS)
{
    InputRecorder& recorder = Input_Recorder();
    // Playback starts only after a successful load; a failed one falls through to the event below.
    if (recorder.Load(QoGetString(args, 0)))
    {
        recorder.StartPlayback();
        return;
    }
    // A recording that cannot be played never starts (an older one stays unplayed too); the game still hears that
    // no replay runs.
    const AsyncMapEntry entry{"type", 0, "ReplayPlaybackStopped"};
    Input_PostEvent(ASYNC_EVENT_SYSTEM, &entry, 1);
}

// Both names of a pair run the same function on the same slots, so a handle made through one works
// with the other.
constexpr FamilyRow kVirtualKeys[] = {
    {"virtual_key_add", F_VirtualKeyAdd, 5},       {"Quorvant_AddVirtualKey", F_VirtualKeyAdd, 5},
    {"virtual_key_delete", F_VirtualKeyDelete, 1}, {"Quorvant_DeleteVirtualKey", F_VirtualKeyDelete, 1},
    {"virtual_key_show", F_VirtualKeyShow, 1},     {"Quorvant_ShowVirtualKey", F_VirtualKeyShow, 1},
    {"virtual_key_hide", F_VirtualKeyHide, 1},     {"Quorvant_HideVirtualKey", F_VirtualKeyHide, 1},
};

constexpr FamilyRow kRecorder[] = {
    {"tqv_input_playback", F_InputPlayback, 1},
    {"tqv_record_input_playback", F_RecordInputPlayback, 1},
    {"tqv_save_input_playback", F_SaveInputPlayback, 1},
};

} // namespace

std::span<const FamilyRow> Input_VirtualKeyBuiltins()
{
    return kVirtualKeys;
}

// Like the virtual keys, these rows are only handed out here, as a view of a constant table; the
// caller registers them.
std::span<const FamilyRow> Input_RecorderBuiltins()
{
    return kRecorder;
}
