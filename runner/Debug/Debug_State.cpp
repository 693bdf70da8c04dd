// The interpreter's side of the debugger's views: the instance record, the paused and running state, the
// data-structure pages and their write-back, watches.
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Reply.h"

#include "Collector/QoObjectBase.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"
#include "Platform/Console.h"
#include "DataFile/LoadedGame.h"
#include "Value/RValue.h"
#include "VM/VM_Debug.h"
#include "VM/VM_Exec.h"
#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "Collector/MemberNames.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Code.h"

#include <cstring>
#include <vector>

namespace
{

// Writes the interpreter's state into a reply buffer, changes single data-structure elements and
// runs expressions sent by the debugger. The replies are read by position, so the writers put a
// placeholder where a value is absent and keep one fixed order. Debug_WriteDataStructure and
// Debug_SetDataStructureElement share kind numbers and element order, so an index taken from a
// page addresses the same element on write-back as long as the structure has not changed. The
// paused views read g_pCurrentVMExec. Evaluate borrows that run's self, other and locals, and puts
// the run and the stepping state back before it returns.
void WriteSelfOrOther(IBuffer* b, QoObjectBase* object)
{
    if (object && object->Kind() == ObjectKind::Instance)
    {
        Reply_U32(b, uint32_t(static_cast<CInstance*>(object)->m_id));
        return;
    }
    // All ones in the id's place say that a full value follows: the object itself, or an unset
    // value when there is none.
    Reply_U32(b, 0xFFFFFFFFu);
    RValue v;
    if (object)
    {
        // Clears the whole 64-bit payload first, so a pointer narrower than that leaves no stray
        // upper bits.
        v.v64 = 0;
        v.pObj = object;
        v.kind = KindWord(ValueKind::Object);
    }
    else
        v.kind = KindWord(ValueKind::Unset);
    Debug_WriteValue(b, v);
}

void WriteGlobalsCountsAndList(IBuffer* b, int32_t flags)
{
    // Bits 0x08 and 0x01 of the flags mean the same here as in Debug_WritePausedState.
    Debug_WriteGlobals(b, (flags & 0x08) != 0);
    Debug_WriteDSCounts(b);
    Debug_WriteInstanceList(b, (flags & 0x01) != 0);
}

template <typename T> T* Table(T** (*get)(int32_t*), int32_t id)
{
    int32_t count = 0;
    T** table = get(&count);
    return table && id >= 0 && id < count ? table[id] : nullptr;
}

// The map entry at an iteration index, or null.
DsMapEntry* MapEntryAt(CDS_Map* map, int32_t index)
{
    // The map has no access by position, so the walk restarts at the first entry and steps by key:
    // index 2 takes two FindNext calls. An index past the end gives null, but a negative one gives
    // the first entry, so callers check the range first. Both callers hold the data-structure lock
    // during the walk.
    DsMapEntry* e = map->FindFirst();
    for (int32_t i = 0; e && i < index; ++i)
        e = map->FindNext(e->key);
    return e;
}

} // namespace

// Writes one instance as a fixed sequence of fields without tags or lengths. Adding, dropping or
// reordering a write shifts everything after it for the reader, which is why unsupported parts are
// still filled with zeros or -1.
void Debug_WriteInstance(IBuffer* b, CInstance* i)
{
    Reply_U32(b, uint32_t(i->m_id));
    Reply_U32(b, uint32_t(i->m_objectIndex));
    for (float f : {i->m_x, i->m_y, i->Direction(), i->m_friction, i->m_gravity, i->m_gravityDirection, i->m_hspeed,
                    i->m_vspeed, i->m_speed, i->m_xprevious, i->m_yprevious})
        Reply_F32(b, f);
    Reply_U32(b, uint32_t(i->m_spriteIndex));
    Reply_F32(b, i->m_imageAlpha);
    Reply_F32(b, i->m_imageAngle);
    Reply_U32(b, i->m_imageBlend);
    Reply_F32(b, i->GetImageIndex());
    Reply_U32(b, uint32_t(i->GetImageNumber()));
    Reply_F32(b, i->m_imageSpeed);
    Reply_F32(b, i->m_imageXScale);
    Reply_F32(b, i->m_imageYScale);
    for (int a = 0; a < INSTANCE_ALARM_COUNT; ++a)
        Reply_U32(b, uint32_t(i->GetAlarm(a)));
    // Path: this record carries none.
    Reply_U32(b, 0xFFFFFFFFu);
    for (int k = 0; k < 2; ++k)
        Reply_F32(b, 0);
    Reply_U32(b, 0);
    for (int k = 0; k < 3; ++k)
        Reply_F32(b, 0);
    Reply_F32(b, i->m_xstart);
    Reply_F32(b, i->m_ystart);
    Reply_U32(b, i->HasFlag(INSTANCE_FLAG_PERSISTENT) ? 1 : 0);
    Reply_F32(b, i->m_depth);
    Reply_U32(b, i->HasFlag(INSTANCE_FLAG_VISIBLE) ? 1 : 0);
    Reply_S32(b, i->m_maskIndex);
    Reply_U32(b, i->HasFlag(INSTANCE_FLAG_SOLID) ? 1 : 0);
    // The box is brought up to date before its edges are read. They go out as top, bottom, left,
    // right.
    i->RefreshBoundingBox();
    for (float f : {i->m_bboxTop, i->m_bboxBottom, i->m_bboxLeft, i->m_bboxRight})
        Reply_F32(b, f);
    // The sprite's own box scaled (not carried: zeros), physics (none: 18 zeros).
    for (int k = 0; k < 4; ++k)
        Reply_F32(b, 0);
    for (int k = 0; k < 18; ++k)
        Reply_U32(b, 0);
    // Timeline: none.
    Reply_U32(b, 0xFFFFFFFFu);
    Reply_U32(b, i->HasFlag(INSTANCE_FLAG_TIMELINE_RUNNING) ? 1 : 0);
    Reply_F32(b, -1);
    Reply_F32(b, -1);
    Reply_U32(b, i->HasFlag(INSTANCE_FLAG_TIMELINE_LOOPS) ? 1 : 0);
    // The layer id is present only with newer game data, so the record is one word shorter
    // otherwise.
    if (g_LoadedGame.firstPass.header.Version2()) Reply_F32(b, float(i->m_layerId));
    // An undefined value holds a place between the fixed fields and the instance's variables.
    RValue none;
    none.kind = KindWord(ValueKind::Undefined);
    Debug_WriteValue(b, none);
    Debug_WriteInstanceVariables(b, i, true);
}

void Debug_WriteInstanceList(IBuffer* b, bool flag)
{
    // Remembers where the count stands, because the number of active instances is known only after
    // the list is walked. Returning early leaves the 0 in place, which reads as a valid empty
    // list.
    const int32_t at = b->UsedSize();
    Reply_U32(b, 0);
    if (!flag || !Room_Current) return;
    uint32_t n = 0;
    for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext, ++n)
    {
        Reply_U32(b, uint32_t(i->m_id));
        Reply_U32(b, uint32_t(i->m_objectIndex));
    }
    Reply_PatchU32(b, at, n);
}

// Sends the slot count of each table and drops the highest index. The order here is lists, stacks,
// maps, queues, priorities, grids, which is not the kind numbering of Debug_WriteDataStructure,
// where maps are 1 and stacks 2.
void Debug_WriteDSCounts(IBuffer* b)
{
    int32_t highest = 0, slots = 0;
    DS_CountLists(&highest, &slots);
    Reply_U32(b, uint32_t(slots));
    DS_CountStacks(&highest, &slots);
    Reply_U32(b, uint32_t(slots));
    DS_CountMaps(&highest, &slots);
    Reply_U32(b, uint32_t(slots));
    DS_CountQueues(&highest, &slots);
    Reply_U32(b, uint32_t(slots));
    DS_CountPriorities(&highest, &slots);
    Reply_U32(b, uint32_t(slots));
    int32_t grids = 0;
    DS_GetGridTable(&grids);
    Reply_U32(b, uint32_t(grids));
}

// Writes the run's own part first, then the parts that exist without a run. With no current run a
// single all-ones 64-bit word stands in the code address's place, and the self, other, locals,
// instance and call stack are left out entirely.
void Debug_WritePausedState(IBuffer* b, int32_t flags)
{
    VMExec* e = g_pCurrentVMExec;
    if (e)
    {
        Reply_U64(b, reinterpret_cast<uintptr_t>(e->words));
        Reply_U32(b, uint32_t(e->current));
        WriteSelfOrOther(b, e->self);
        WriteSelfOrOther(b, e->other);
        Debug_WriteStructMembers(b, e->locals, (flags & 0x10) != 0);
        // The full instance record needs both flag 0x20 and a self that is an instance. The kind
        // test also makes the cast below valid, since self may be a plain object. A 1 or 0 in
        // front tells the reader whether the record follows.
        if ((flags & 0x20) && e->self && e->self->Kind() == ObjectKind::Instance)
        {
            Reply_U32(b, 1);
            Debug_WriteInstance(b, static_cast<CInstance*>(e->self));
        }
        else
            Reply_U32(b, 0);
        Debug_WriteCallStack(b, e, (flags & 0x40) != 0);
    }
    else
        Reply_U64(b, ~uint64_t(0));
    Debug_WriteGlobals(b, (flags & 0x08) != 0);
    DebugLink_WriteOutputText(b);
    Debug_WriteDSCounts(b);
    Debug_WriteInstanceList(b, (flags & 0x01) != 0);
    // No graphics report and no resource lists are offered.
    Reply_U32(b, 0);
    Reply_U32(b, 0);
    Reply_U32(b, 0);
    DebugLink_WriteErrorText(b);
}

// Sends globals, counts and instance list only. The paused layout puts the output text between
// globals and counts, so the two cannot be read alike.
void Debug_WriteRunningState(IBuffer* b, int32_t flags)
{
    WriteGlobalsCountsAndList(b, flags);
}

// Writes one page of a structure. A case that finds its structure returns after writing it, while
// an unknown kind or id breaks out to the all-ones word at the end.
void Debug_WriteDataStructure(IBuffer* b, int32_t kind, int32_t id, int32_t start)
{
    switch (kind)
    {
    case 0:
        if (CDS_List* list = DsList_Get(id))
        {
            // Debug_WriteRange gets start by pointer and may adjust it, so the elements must be
            // indexed with start as it stands after the call. The same holds for the other kinds
            // below.
            const int32_t sent = Debug_WriteRange(b, list->Size(), &start);
            for (int32_t k = 0; k < sent; ++k)
                Debug_WriteValue(b, list->m_items[start + k]);
            return;
        }
        break;
    case 1:
        if (CDS_Map* map = DsMap_Get(id))
        {
            // Held until the page is done, since each step looks up the next entry from the
            // current key.
            DsMutexGuard lock;
            const int32_t sent = Debug_WriteRange(b, map->Size(), &start);
            DsMapEntry* e = sent > 0 ? MapEntryAt(map, start) : nullptr;
            for (int32_t k = 0; k < sent; ++k)
            {
                if (!e)
                {
                    g_DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), start,
                                           sent);
                    break;
                }
                Debug_WriteValue(b, e->key);
                Debug_WriteValue(b, e->value);
                e = map->FindNext(e->key);
            }
            return;
        }
        break;
    case 2:
        if (CDS_Stack* stack = DsStack_Get(id))
        {
            const int32_t sent = Debug_WriteRange(b, stack->Size(), &start);
            // A stack is sent from the top down: with 5 items and start 0 the first one sent is
            // m_items[4], then m_items[3].
            for (int32_t k = 0; k < sent; ++k)
                Debug_WriteValue(b, stack->m_items[stack->m_count - 1 - start - k]);
            return;
        }
        break;
    case 3:
        if (CDS_Queue* queue = DsQueue_Get(id))
        {
            const int32_t sent = Debug_WriteRange(b, queue->Size(), &start);
            // Positions count from the queue's head, not from the start of its storage: head 3 and
            // start 2 begin at m_items[5].
            for (int32_t k = 0; k < sent; ++k)
                Debug_WriteValue(b, queue->m_items[queue->m_head + start + k]);
            return;
        }
        break;
    case 4:
        if (CDS_Priority* p = DsPriority_Get(id))
        {
            const int32_t sent = Debug_WriteRange(b, p->Size(), &start);
            for (int32_t k = 0; k < sent; ++k)
            {
                Debug_WriteValue(b, p->m_values[start + k]);
                const RValue& priority = p->m_priorities[start + k];
                // Only a real or a bool holds its number in val. Any other kind of priority is
                // sent as 0.
                Reply_F64(b, priority.Is(ValueKind::Real) || priority.Is(ValueKind::Bool) ? priority.val : 0.0);
            }
            return;
        }
        break;
    case 5:
        if (CDS_Grid* g = DsGrid_Get(id))
        {
            // A start of 0 or more asks for that one column, and none is sent when it lies past
            // the width. A negative start asks for the whole grid, granted up to 400 cells: 20 by
            // 20 sends 20 columns, 21 by 20 sends none. The full size goes out in every case, so
            // the debugger can ask for columns singly. The product is taken in 64 bits so that it
            // cannot overflow.
            const int32_t w = g->Width(), h = g->Height();
            Reply_U32(b, uint32_t(w));
            Reply_U32(b, uint32_t(h));
            int32_t first = 0, columns = 0;
            if (start >= 0)
            {
                first = start;
                columns = start < w ? 1 : 0;
            }
            else
                columns = int64_t(w) * h <= 400 ? w : 0;
            Reply_U32(b, uint32_t(columns));
            for (int32_t c = first; c < first + columns; ++c)
                for (int32_t r = 0; r < h; ++r)
                    Debug_WriteValue(b, *g->Cell(c, r));
            return;
        }
        break;
    default:
        break;
    }
    // Reached only when no structure was found.
    Reply_U32(b, 0xFFFFFFFFu);
}

// Finds the slot and its owner by kind, then replaces the value in one shared place at the end.
// The index counts as on the pages: from the top for a stack, from the head for a queue, by
// iteration for a map. For a grid it is the column and y the row; the other kinds ignore y.
bool Debug_SetDataStructureElement(int32_t kind, int32_t id, int32_t index, int32_t y, const RValue& value)
{
    RValue* slot = nullptr;
    QoObjectBase* owner = nullptr;
    switch (kind)
    {
    case 0:
        if (CDS_List* list = DsList_Get(id))
        {
            slot = list->Get(index);
            owner = list->m_proxy;
        }
        break;
    case 1:
        if (CDS_Map* map = DsMap_Get(id))
        {
            // A map entry is found and replaced under the same lock, so this case finishes here
            // and does not use the shared ending.
            DsMutexGuard lock;
            DsMapEntry* e = index >= 0 && index < map->Size() ? MapEntryAt(map, index) : nullptr;
            if (!e) return false;
            DS_ReleaseSlot(&e->value);
            DS_CopyIntoSlot(&e->value, value, map->m_proxy);
            return true;
        }
        break;
    case 2:
        if (CDS_Stack* s = DsStack_Get(id))
            if (index >= 0 && index < s->m_count)
            {
                slot = &s->m_items[s->m_count - 1 - index];
                owner = s->m_proxy;
            }
        break;
    case 3:
        if (CDS_Queue* q = DsQueue_Get(id))
            if (index >= 0 && index < q->Size())
            {
                slot = &q->m_items[q->m_head + index];
                owner = q->m_proxy;
            }
        break;
    case 4:
        if (CDS_Priority* p = DsPriority_Get(id))
            if (index >= 0 && index < p->Size())
            {
                slot = &p->m_values[index];
                owner = p->m_proxy;
            }
        break;
    case 5:
        if (CDS_Grid* g = DsGrid_Get(id))
        {
            slot = g->Cell(index, y);
            owner = g->m_proxy;
        }
        break;
    default:
        break;
    }
    // No slot means an unknown kind or id, or an index out of range. Nothing has been changed
    // then.
    if (!slot) return false;
    // The old value is released before the copy overwrites it. The copy is made on behalf of the
    // structure's proxy object.
    DS_ReleaseSlot(slot);
    DS_CopyIntoSlot(slot, value, owner);
    return true;
}

namespace
{

// Runs a debugger expression: its fix-ups applied to a copy of its words, the copy checked as load-time code is,
// then run with the paused run's self, other and locals, errors suppressed and the run bounded. False when any step
// fails.
bool Evaluate(const DebugExpression& x, RValue* result)
{
    const size_t size = x.code.size();
    // Code is made of 4-byte words, so an empty block or one of 10 bytes is refused, as is
    // anything above 1 MiB.
    if (size < 4 || size % 4 || size > (1u << 20)) return false;
    std::vector<uint8_t> bytes = x.code;
    auto word = [&](size_t at) -> uint32_t& { return *reinterpret_cast<uint32_t*>(bytes.data() + at); };
    for (const auto& group : x.variables)
    {
        for (const auto& [kind, offset] : group.entries)
        {
            const int32_t id = Variable_FindByKind(group.name.c_str(), int32_t(kind));
            // The id goes into the word after the one at offset, so 8 bytes must fit. Widening to
            // size_t before adding keeps an offset near the 32-bit limit from wrapping round to a
            // small number.
            if (id < 0 || size_t(offset) + 8 > size || offset % 4) return false;
            // Keeps the top 5 bits and puts the id in the low 27: 0xA0000000 with id 5 becomes
            // 0xA0000005.
            word(offset + 4) = (word(offset + 4) & 0xF8000000u) | (uint32_t(id) & 0x07FFFFFFu);
        }
    }
    for (const auto& group : x.functions)
    {
        int32_t id = -1;
        if (!Builtin_Resolve(group.name.c_str(), &id) || id < 0) return false;
        for (uint32_t offset : group.offsets)
        {
            if (size_t(offset) + 4 > size || offset % 4) return false;
            // Unlike a variable, a function's id takes the whole word.
            word(offset) = uint32_t(id);
        }
    }
    for (uint32_t offset : x.stringPushes)
    {
        // The patched word lies before the offset, so the offset must be at least 4 and may equal
        // the size: 16 in a 16-byte block patches the word at 12.
        if (offset < 4 || offset % 4 || offset > size) return false;
        word(offset - 4) = 0xC0070000u;
    }
    auto* words = new uint32_t[size / 4];
    std::memcpy(words, bytes.data(), size);
    auto* buffer = new VMBuffer();
    buffer->m_code = words;
    buffer->m_size = int32_t(size);
    // The buffer owns the words from here on, so the failure paths below delete only the buffer.
    buffer->m_ownsWords = true;
    std::string error;
    int32_t at = 0;
    if (!VM_PrepareBlock(words, int32_t(size), {0}, &error, &at))
    {
        delete buffer;
        return false;
    }
    // The checked block's tables belong to this buffer from now on: they leave the registry with it. Blocks whose
    // wide items would stand off their alignment are not run for the debugger.
    buffer->Register("watch");
    if (!VM_BlockIsAligned(words))
    {
        delete buffer;
        return false;
    }
    CCode code(0x7FFFFFFF, 0);
    code.m_name = "watch";
    code.m_pVM = buffer;
    // Remembered for two uses: its self, other and locals serve the expression, and it becomes the
    // current run again afterwards. With nothing running all three are null.
    VMExec* paused = g_pCurrentVMExec;
    QoObjectBase* self = paused ? paused->self : nullptr;
    QoObjectBase* other = paused ? paused->other : nullptr;
    QoObjectBase* locals = paused ? paused->locals : nullptr;
    bool failed = false;
    // Unset is the mark for "no result yet", tested after the run.
    result->Free();
    result->kind = KindWord(ValueKind::Unset);
    // Neither a step, a pause nor a breakpoint stops inside the evaluation, and the link is not serviced meanwhile.
    const DebugStepState step = g_DebugStep;
    g_DebugStep.mode = -1;
    g_DebugStep.pause = false;
    const bool wasEvaluating = g_DebugEvaluating;
    g_DebugEvaluating = true;
    {
        ErrorSuppressScope quiet;
        // Cleared just before the run, so that a set flag afterwards can only come from this
        // expression.
        g_ErrorFlag = false;
        VM_SetInstructionBudget(200000);
        try
        {
            VM_ExecCode(&code, self, other, result, locals, 0, nullptr);
        }
        catch (...)
        {
            failed = true;
        }
        // A script exception ends here. Left set, these flags would make the game's own code
        // unwind once it resumes.
        g_ExceptionUnwinding = false;
        g_ExceptionPending = false;
        // Put back to 0 so that the limit of 200000 does not carry over into the game's code.
        VM_SetInstructionBudget(0);
        // A run stopped short (its instruction budget spent) leaves no result.
        failed = failed || g_ErrorFlag || result->Is(ValueKind::Unset);
    }
    g_DebugEvaluating = wasEvaluating;
    g_DebugStep = step;
    // A run that ended by an exception may leave its own frame as the current one, so the paused
    // run is set again explicitly.
    g_pCurrentVMExec = paused;
    return !failed;
}

// A condition record as stored with its breakpoint.
bool EvaluateRecord(const void* record, int32_t size, RValue* result)
{
    DebugExpression x;
    if (!record || size <= 0) return false;
    // The record is parsed afresh at each evaluation, and no reason is asked for, since the caller
    // learns only that it failed.
    if (!Debug_ParseExpression(static_cast<const uint8_t*>(record), size_t(size), &x, nullptr)) return false;
    return Evaluate(x, result);
}

} // namespace

// Always leaves a value to show: on failure the partial result is freed and replaced by a text.
void Debug_EvaluateWatch(const DebugExpression& expression, RValue* result)
{
    if (Evaluate(expression, result)) return;
    result->Free();
    result->InitString("Unable to evaluate");
}

// Failure is returned as false with the result freed, so the caller can tell a condition that
// could not run from one that gave a false value.
bool Debug_EvaluateCondition(const void* condition, int32_t size, RValue* result)
{
    if (EvaluateRecord(condition, size, result)) return true;
    result->Free();
    return false;
}
