// Stack, queue and priority-queue built-ins (main thread only, no lock).
#include "Value/Value_Error.h"
#include "Function/Function_DS.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Sequence.h"

// Exposes stacks, queues and priority queues to scripts in three parallel groups. Each function
// resolves the handle in argument 0 through the table of its own kind, so the same number can name
// a stack and a queue at once. Removing functions hand result to the structure to be filled, while
// peeking functions copy through SetCopy and leave the item in place. A handle that yields no
// structure skips the operation, and result is not assigned.
#define DS_SEQ_BUILTIN(name) void name(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)

namespace
{

// Works for any structure whose WriteToString returns a text that the caller must free. The free
// comes after SetString has read the text, and a null text becomes an empty string.
template <class T> void SetText(RValue& result, const T* structure)
{
    char* text = structure->WriteToString();
    result.SetString(text ? text : "");
    MemoryManager_Free(text);
}

// The structure keeps its item. A null pointer, meaning there is nothing to show, leaves result as
// it was.
void SetCopy(RValue& result, const RValue* item)
{
    if (item) result = *item;
}

} // namespace

// ---- Stacks ----

DS_SEQ_BUILTIN(F_DsStackCreate)
{
    result.SetReal(DsStack_Create());
    (void)argc;
    (void)args;
}

DS_SEQ_BUILTIN(F_DsStackDestroy)
{
    // The return value of the destroy call doubles as the handle test.
    if (!DsStack_Destroy(DsArgs{args, argc}.Int(0))) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsStackClear)
{
    if (CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0))) s->Clear();
    (void)result;
}

DS_SEQ_BUILTIN(F_DsStackCopy)
{
    const DsArgs a{args, argc};
    CDS_Stack* destination = DsStack_GetChecked(a.Int(0));
    if (destination == nullptr) return;
    // The source is looked up only once the destination is known to exist, and nothing is copied
    // unless both do.
    if (CDS_Stack* source = DsStack_GetChecked(a.Int(1))) destination->Copy(source);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsStackSize)
{
    if (CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0))) result.SetReal(s->Size());
}

DS_SEQ_BUILTIN(F_DsStackEmpty)
{
    if (CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0))) result.SetReal(s->Empty() ? 1 : 0);
}

DS_SEQ_BUILTIN(F_DsStackPush)
{
    // Needs the handle and at least one value; a shorter call is reported and pushes nothing.
    if (argc < 2)
    {
        Error_ReportText(DS_MISSING_HANDLE_ERROR);
        return;
    }
    CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0));
    if (s == nullptr) return;
    // Pushed in call order, so the last argument ends on top: after pushing 1, 2, 3 the next pop
    // returns 3.
    for (int i = 1; i < argc; ++i)
        s->Push(args[i]);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsStackPop)
{
    // The stack writes the removed item directly into result, whereas F_DsStackTop below only
    // copies it.
    if (CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0))) s->Pop(&result);
}

DS_SEQ_BUILTIN(F_DsStackTop)
{
    if (CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0))) SetCopy(result, s->Top());
}

DS_SEQ_BUILTIN(F_DsStackWrite)
{
    if (CDS_Stack* s = DsStack_GetChecked(DsArgs{args, argc}.Int(0))) SetText(result, s);
}

DS_SEQ_BUILTIN(F_DsStackRead)
{
    const DsArgs a{args, argc};
    // True only for a three-argument call whose last argument is above 0; with two arguments,
    // argument 2 is never read.
    const bool legacy = argc == 3 && a.Int(2) > 0;
    if (CDS_Stack* s = DsStack_GetChecked(a.Int(0))) s->ReadFromString(a.Text(1), legacy);
    (void)result;
}

// ---- Queues ----

DS_SEQ_BUILTIN(F_DsQueueCreate)
{
    result.SetReal(DsQueue_Create());
    (void)argc;
    (void)args;
}

DS_SEQ_BUILTIN(F_DsQueueDestroy)
{
    // Queue handles are checked against the queue table only, so a stack handle is not recognised
    // as such here.
    if (!DsQueue_Destroy(DsArgs{args, argc}.Int(0))) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsQueueClear)
{
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) q->Clear();
    (void)result;
}

DS_SEQ_BUILTIN(F_DsQueueCopy)
{
    const DsArgs a{args, argc};
    CDS_Queue* destination = DsQueue_GetChecked(a.Int(0));
    if (destination == nullptr) return;
    // Argument 0 is the queue that receives the contents and argument 1 the one that is read.
    if (CDS_Queue* source = DsQueue_GetChecked(a.Int(1))) destination->Copy(source);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsQueueSize)
{
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) result.SetReal(q->Size());
}

DS_SEQ_BUILTIN(F_DsQueueEmpty)
{
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) result.SetReal(q->Empty() ? 1 : 0);
}

DS_SEQ_BUILTIN(F_DsQueueEnqueue)
{
    CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0));
    if (q == nullptr) return;
    // Unlike the stack push, a call without values is not an error; the loop simply does not run.
    // Enqueuing 1, 2, 3 makes them leave in that order.
    for (int i = 1; i < argc; ++i)
        q->Enqueue(args[i]);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsQueueDequeue)
{
    // Takes the item at the head out of the queue, passing it back through result.
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) q->Dequeue(&result);
}

DS_SEQ_BUILTIN(F_DsQueueHead)
{
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) SetCopy(result, q->Head());
}

DS_SEQ_BUILTIN(F_DsQueueTail)
{
    // Looks at the most recently added item, the one that would leave last, without removing it.
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) SetCopy(result, q->Tail());
}

DS_SEQ_BUILTIN(F_DsQueueWrite)
{
    if (CDS_Queue* q = DsQueue_GetChecked(DsArgs{args, argc}.Int(0))) SetText(result, q);
}

DS_SEQ_BUILTIN(F_DsQueueRead)
{
    const DsArgs a{args, argc};
    // The argument count guards the read of argument 2, as in the stack reader.
    const bool legacy = argc == 3 && a.Int(2) > 0;
    if (CDS_Queue* q = DsQueue_GetChecked(a.Int(0))) q->ReadFromString(a.Text(1), legacy);
    (void)result;
}

// ---- Priority queues ----

DS_SEQ_BUILTIN(F_DsPriorityCreate)
{
    result.SetReal(DsPriority_Create());
    (void)argc;
    (void)args;
}

DS_SEQ_BUILTIN(F_DsPriorityDestroy)
{
    if (!DsPriority_Destroy(DsArgs{args, argc}.Int(0))) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsPriorityClear)
{
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) p->Clear();
    (void)result;
}

DS_SEQ_BUILTIN(F_DsPriorityCopy)
{
    const DsArgs a{args, argc};
    CDS_Priority* destination = DsPriority_GetChecked(a.Int(0));
    if (destination == nullptr) return;
    // Both handles must name priority queues, or the destination stays unchanged.
    if (CDS_Priority* source = DsPriority_GetChecked(a.Int(1))) destination->Copy(source);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsPrioritySize)
{
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) result.SetReal(p->Size());
}

DS_SEQ_BUILTIN(F_DsPriorityEmpty)
{
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) result.SetReal(p->Empty() ? 1 : 0);
}

DS_SEQ_BUILTIN(F_DsPriorityAdd)
{
    const DsArgs a{args, argc};
    // Argument 1 is the value and argument 2 its priority, the same order as in
    // F_DsPriorityChangePriority.
    if (CDS_Priority* p = DsPriority_GetChecked(a.Int(0))) p->Add(a[1], a[2]);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsPriorityChangePriority)
{
    const DsArgs a{args, argc};
    // The value in argument 1 identifies the entry, and argument 2 is its new priority.
    if (CDS_Priority* p = DsPriority_GetChecked(a.Int(0))) p->ChangePriority(a[1], a[2]);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsPriorityFindPriority)
{
    const DsArgs a{args, argc};
    // The search is by value and the answer is its priority; a value that is not found leaves
    // result untouched.
    if (CDS_Priority* p = DsPriority_GetChecked(a.Int(0))) SetCopy(result, p->FindPriority(a[1]));
}

DS_SEQ_BUILTIN(F_DsPriorityDeleteValue)
{
    const DsArgs a{args, argc};
    // Removes by value and returns nothing, while the min and max deletions pick by priority and
    // hand the item back.
    if (CDS_Priority* p = DsPriority_GetChecked(a.Int(0))) p->DeleteValue(a[1]);
    (void)result;
}

DS_SEQ_BUILTIN(F_DsPriorityDeleteMin)
{
    // Removes the item with the lowest priority and returns it; F_DsPriorityFindMin returns the
    // same item but keeps it queued.
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) p->DeleteMin(&result);
}

DS_SEQ_BUILTIN(F_DsPriorityFindMin)
{
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) SetCopy(result, p->FindMin());
}

DS_SEQ_BUILTIN(F_DsPriorityDeleteMax)
{
    // The mirror of F_DsPriorityDeleteMin, for the highest priority.
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) p->DeleteMax(&result);
}

DS_SEQ_BUILTIN(F_DsPriorityFindMax)
{
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) SetCopy(result, p->FindMax());
}

DS_SEQ_BUILTIN(F_DsPriorityWrite)
{
    if (CDS_Priority* p = DsPriority_GetChecked(DsArgs{args, argc}.Int(0))) SetText(result, p);
}

DS_SEQ_BUILTIN(F_DsPriorityRead)
{
    const DsArgs a{args, argc};
    // Here the optional third argument is read as a boolean, while the stack and queue readers
    // test an integer against 0.
    const bool legacy = argc == 3 && a.Bool(2);
    if (CDS_Priority* p = DsPriority_GetChecked(a.Int(0))) p->ReadFromString(a.Text(1), legacy);
    (void)result;
}
