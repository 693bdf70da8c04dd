// Breakpoints, stepping, the call-stack built-in and the debugger's replies.
#include "VM/VM_Debug.h"
#include "VM/VM_DebuggerHooks.h"

#include "Buffer/IBuffer.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_InstanceIds.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Runtime.h"
#include "Collector/MemberMap.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Collector/MemberNames.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "DataFile/LoadedGame.h"
#include "Base/ProfileMarkers.h"
#include "VM/VM_Exec.h"
#include "VM/VM_Ops.h"

#include <cstring>
#include <string>
#include <vector>

DebugStepState g_DebugStep;
bool g_DebugEvaluating = false;
int32_t g_DebugHelloNameCount = 0;

namespace
{

VMBreakpoint g_breakpoints[VM_BREAKPOINT_COUNT];
uint32_t g_instructionCount = 0;
bool g_armed = false;
int64_t g_lastService = 0;

} // namespace

// ---- Breakpoints ----

void Debug_ResetBreakpoints()
{
    // Empties the table without writing to the byte code, so it concerns only the records of where
    // break words belong.
    for (VMBreakpoint& b : g_breakpoints)
        b = VMBreakpoint{};
}

// Looks through the whole table for the address before taking a free entry, because a freed entry
// can come before the one that already holds the address. With A removed from entry 0 and B in
// entry 1, adding B again must find entry 1 and not fill entry 0 as well.
bool Debug_AddBreakpoint(uint32_t* address, int32_t conditionSize, const void* condition)
{
    if (!address || !VM_IsInstructionStart(address)) return false;
    for (VMBreakpoint& b : g_breakpoints)
        if (b.address == address) return true;
    for (VMBreakpoint& b : g_breakpoints)
        if (!b.address)
        {
            b.address = address;
            // The original instruction is kept here, when the entry is made, and not when break
            // words are written. Arming twice in a row therefore cannot replace the saved word
            // with a break word.
            b.savedWord = *address;
            b.conditionSize = conditionSize;
            // Only the pointer is stored. The condition record must stay valid while the entry
            // exists, because Debug_BreakInstruction hands it to the evaluator on each hit.
            b.condition = condition;
            return true;
        }
    return false;
}

void Debug_RemoveBreakpoint(uint32_t* address)
{
    for (VMBreakpoint& b : g_breakpoints)
        if (b.address == address) b = VMBreakpoint{};
}

void Debug_ArmBreakpoints()
{
    // With breakpoints disabled nothing is written and g_armed keeps its value, so the re-arming
    // at the end of Debug_BreakInstruction has no effect either.
    if (g_DebugStep.breakpointsDisabled) return;
    for (VMBreakpoint& b : g_breakpoints)
        if (b.address) *b.address = VM_BREAK_WORD;
    g_armed = true;
}

bool Debug_BreakpointsArmed()
{
    return g_armed;
}

// Does not look at breakpointsDisabled, so break words written before that switch was set are
// still taken out of the code.
void Debug_DisarmBreakpoints()
{
    for (VMBreakpoint& b : g_breakpoints)
        if (b.address) *b.address = b.savedWord;
    g_armed = false;
}

// Gives a pointer into the table itself, or null outside 0 to 255. An entry inside the range may
// be free, so callers check its address as well.
const VMBreakpoint* Debug_GetBreakpoint(int i)
{
    return i >= 0 && i < VM_BREAKPOINT_COUNT ? &g_breakpoints[i] : nullptr;
}

// ---- Stepping ----

int32_t Debug_CallDepth(const VMExec* exec)
{
    int32_t depth = 0;
    for (const VMExec* e = exec; e; e = e->outer)
        depth += e->depth + 1;
    return depth;
}

bool Debug_ShouldBreak(VMExec* e)
{
    // The clock is read only on every 20001st instruction, which keeps the cost per instruction to
    // a counter and a remainder. The debugger is then serviced if more than half a second (500000
    // microseconds) has passed since the last time.
    if (++g_instructionCount % 20001 == 0 && g_VMDebugger.isConnected() && !g_DebugEvaluating)
    {
        int64_t now = int64_t(Timing_GetMicroseconds());
        if (now - g_lastService > 500000)
        {
            g_lastService = now;
            g_VMDebugger.update();
        }
    }
    bool stop = false;
    if (g_DebugStep.mode != -1)
    {
        const char* source = VM_RunSource(e);
        int32_t line = g_VMDebugger.sourceLineAt(VM_RunLineTable(e), e->current, source);
        int32_t depth = Debug_CallDepth(e);
        // Sources are compared by pointer, not by text. Code without source text never counts as
        // moved, so a step runs on through it until code with a source is reached.
        const bool moved = source && (source != g_DebugStep.source || line != g_DebugStep.line);
        // Into stops at any new line. Over also needs a depth no greater than the stored one:
        // stepping from depth 2, a callee at depth 3 runs through and the next line at depth 2
        // stops. Out needs a different source as well, so further lines of the same code do not
        // end it.
        stop = moved && (g_DebugStep.mode == 0 || (g_DebugStep.mode == 1 && depth <= g_DebugStep.depth) ||
                         (g_DebugStep.mode == 2 && depth <= g_DebugStep.depth && source != g_DebugStep.source));
    }
    else
        stop = g_DebugStep.pause;
    if (!stop) return false;
    // A stop uses up both requests. The debugger must set a mode or the pause flag again for the
    // next stop, otherwise the game runs on.
    g_DebugStep.pause = false;
    g_DebugStep.mode = -1;
    return true;
}

// Decides whether this break holds the game, takes the break words out, waits if needed, then runs
// the real instruction itself and puts the break words back. The position, handler index and
// current run are set again from e because the debugger can run code of its own in between.
uint8_t* Debug_BreakInstruction(uint32_t, uint8_t* sp, VMExec* e)
{
    // The position is already past the four-byte break word. The result is a byte offset, so it is
    // divided by 4 wherever words or positions are indexed.
    const int32_t at = e->position - 4;
    // During the debugger's own expression a break never holds the game. It still has to go
    // through the rest of this function, since the instruction under the break word must run.
    bool hit = !g_DebugEvaluating;
    // Conditions belong to the version-2 engine: older games stop at every breakpoint.
    const bool conditions = g_LoadedGame.firstPass.header.Version2();
    for (const VMBreakpoint& b : g_breakpoints)
    {
        // Only the entry for this address with a condition gets past this line. A stop made by
        // stepping or a pause usually matches no entry, and hit then stays true.
        if (!hit || !conditions || b.address != &e->words[at / 4] || !b.condition) continue;
        RValue result;
        // A condition that cannot be evaluated leaves hit true, so the game stops. One that yields
        // something other than a real or a bool counts as 0 and does not stop.
        if (g_VMDebugger.evaluateCondition(b.condition, b.conditionSize, &result))
        {
            double value = result.Is(ValueKind::Real) || result.Is(ValueKind::Bool) ? result.val : 0.0;
            hit = value > 0.5;
        }
        result.Free();
        // An error raised by the condition must not carry over into the game's own code.
        g_ErrorFlag = false;
        break;
    }
    if (hit) g_ProfileMarkers.suspend(true);
    // Must come before the word at this position is read below, which would otherwise be the break
    // word again. It also lets the debugger see the real code while the game is held.
    Debug_DisarmBreakpoints();
    if (hit && g_VMDebugger.isConnected()) g_VMDebugger.waitForResume();
    // The instruction that was broken runs now.
    const uint32_t word = e->words[at / 4];
    e->current = at;
    e->position = at + int32_t(VM_InstructionSize(word));
    const int32_t n = e->positions[at / 4];
    // Execution goes on with the handler after this one, just as the position set above is the one
    // after this instruction.
    e->nextHandler = n + 1;
    g_pCurrentVMExec = e;
    VMHandler handler = VM_PlainHandlers(e)[n];
    // The plain handler is called directly, with the operands starting at the word after the
    // instruction.
    sp = handler(word, sp, &e->words[at / 4 + 1], e);
    // Only now, after the instruction has run, can its own break word return; putting it back
    // earlier would not let the next pass through this code, for example in a loop, be told apart
    // from this one.
    Debug_ArmBreakpoints();
    return sp;
}

// ---- debug_get_callstack ----

void F_DebugGetCallstack(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    int32_t max = argc > 0 ? QoGetInt32(args, 0) : 100;
    std::vector<const ScriptFrame*> frames;
    for (const ScriptFrame* f = g_ScriptFrameHead; f && int32_t(frames.size()) < max; f = f->previous)
        frames.push_back(f);
    result.Free();
    result.v64 = 0;
    result.pArray = Array_Create();
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
    const int32_t n = int32_t(frames.size());
    result.pArray->Resize(n + 1);
    for (int32_t i = 0; i < n; ++i)
    {
        std::string text = frames[size_t(i)]->name ? frames[size_t(i)]->name : "";
        if (frames[size_t(i)]->line >= 0) text += ":" + std::to_string(frames[size_t(i)]->line + 1);
        RValue& element = result.pArray->m_Array[i];
        element.InitString(text.c_str());
    }
    // The extra last element is the number 0, which marks the end of the stack for scripts that
    // walk the array.
    result.pArray->m_Array[n] = RValue(0.0);
}

void Debug_RegisterBuiltins()
{
    Builtin_Register("debug_get_callstack", &F_DebugGetCallstack, -1);
}

// ---- Replies ----

namespace
{

void Put(IBuffer* buffer, BufferType type, double value)
{
    RValue v(value);
    buffer->Write(type, &v);
}
// Builds an Int64 value instead of using Put, because a double holds whole numbers exactly only up
// to 2^53 and addresses or 64-bit values can be larger.
void PutU64(IBuffer* buffer, uint64_t value)
{
    RValue v;
    v.v64 = int64_t(value);
    v.kind = KindWord(ValueKind::Int64);
    buffer->Write(BufferType::U64, &v);
}
void PutU32(IBuffer* buffer, uint32_t value)
{
    Put(buffer, BufferType::U32, double(value));
}
void PutS32(IBuffer* buffer, int32_t value)
{
    Put(buffer, BufferType::S32, double(value));
}
// The length comes first and includes the closing zero byte: "ab" is sent as 3, 'a', 'b', 0. A
// null text is sent as "<null>", so the reader always finds a string.
void PutText(IBuffer* buffer, const char* text)
{
    if (!text) text = "<null>";
    PutU32(buffer, uint32_t(std::strlen(text) + 1));
    for (const char* c = text; *c; ++c)
        Put(buffer, BufferType::U8, double(uint8_t(*c)));
    Put(buffer, BufferType::U8, 0);
}

// A count written as 0 first, then patched once the entries are written.
struct CountSlot
{
    IBuffer* buffer;
    int32_t at;
    // The position is taken before the placeholder is written, so it points at the count itself. A
    // writer that returns early leaves a valid count of 0.
    explicit CountSlot(IBuffer* b) : buffer(b), at(b->Tell()) { PutU32(b, 0); }
    void Set(uint32_t n)
    {
        int32_t end = buffer->Tell();
        buffer->Seek(0, at);
        PutU32(buffer, n);
        // Goes back to the end, so that whatever is written next follows the entries and does not
        // overwrite them.
        buffer->Seek(0, end);
    }
};

template <typename Visit> void ForEachMember(QoObjectBase* object, Visit visit)
{
    MemberMap* map = object ? object->Members() : nullptr;
    if (!map) return;
    for (int32_t i = 0; i < map->m_curSize; ++i)
    {
        MemberMap::Element& slot = map->m_elements[i];
        // The loop walks the whole hash table, so members come in table order and unused slots
        // have to be passed over.
        if (slot.hash == 0 || !slot.value) continue;
        visit(slot.key, *slot.value);
    }
}

// An instance is sent as its id alone. Anything else is sent as 0xFFFFFFFF followed by a full
// value, which is an unset one when there is no object; the reader uses the marker to tell the two
// forms apart.
void WriteSelfOrOther(IBuffer* buffer, QoObjectBase* object)
{
    if (object && object->Kind() == ObjectKind::Instance)
    {
        PutU32(buffer, uint32_t(int32_t(VM_InstanceId(object))));
        return;
    }
    PutU32(buffer, 0xFFFFFFFFu);
    RValue v;
    if (object)
    {
        v.v64 = 0;
        v.pObj = object;
        v.kind = KindWord(ValueKind::Object);
    }
    else
        v.kind = KindWord(ValueKind::Unset);
    Debug_WriteValue(buffer, v);
}

void WriteCallEntry(IBuffer* buffer, const uint32_t* words, int32_t position, QoObjectBase* self, QoObjectBase* other,
                    int32_t argc, const RValue* args, QoObjectBase* locals)
{
    PutU64(buffer, uint64_t(reinterpret_cast<uintptr_t>(words)));
    PutU32(buffer, uint32_t(position));
    WriteSelfOrOther(buffer, self);
    WriteSelfOrOther(buffer, other);
    PutU32(buffer, uint32_t(argc));
    for (int32_t i = 0; i < argc; ++i)
        Debug_WriteValue(buffer, args[i]);
    Debug_WriteStructMembers(buffer, locals, true);
}

} // namespace

void Debug_WriteValue(IBuffer* buffer, const RValue& value)
{
    // The kind word goes first and tells the reader which payload follows. Kinds that reach the
    // default case have no payload at all.
    PutU32(buffer, value.kind);
    switch (value.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        Put(buffer, BufferType::F64, value.val);
        break;
    case ValueKind::String:
        PutText(buffer, value.GetString() ? value.GetString() : "<null>");
        break;
    case ValueKind::Array:
    case ValueKind::Ptr:
    case ValueKind::Int64:
    case ValueKind::Ref:
        // Arrays, pointers and references are sent as their raw 64 bits, not their contents.
        PutU64(buffer, uint64_t(value.v64));
        break;
    case ValueKind::Object:
        PutU64(buffer, uint64_t(reinterpret_cast<uintptr_t>(value.pObj)));
        PutS32(buffer, value.pObj ? value.pObj->KindIndex() : 0);
        break;
    case ValueKind::Int32:
        PutS32(buffer, value.v32);
        break;
    default:
        break;
    }
}

// A negative start asks for the size first: 120 elements with start -1 send count 120 and 0
// elements, while 30 elements are sent at once. Later pages hold up to 50, so start 100 of 120
// sends 20. The caller must then write exactly the returned number of elements.
int32_t Debug_WriteRange(IBuffer* buffer, int32_t count, int32_t* start)
{
    PutU32(buffer, uint32_t(count));
    int32_t sent;
    if (*start < 0)
    {
        *start = 0;
        sent = count <= 50 ? count : 0;
    }
    else
        sent = count - *start <= 50 ? count - *start : 50;
    PutU32(buffer, uint32_t(sent));
    return sent;
}

void Debug_WriteInstanceVariables(IBuffer* buffer, QoObjectBase* instance, bool flag)
{
    CountSlot count(buffer);
    if (!flag || !instance) return;
    uint32_t n = 0;
    ForEachMember(instance,
                  [&](int32_t id, const RValue& value)
                  {
                      if (value.Is(ValueKind::Unset)) return;
                      // Names the debugger already knows go as numbers. With 10 names received, id
                      // 100009 is sent as it is, while 100010 is sent as -1 followed by its name.
                      if (id < VARIABLE_ID_BASE + g_DebugHelloNameCount)
                          PutS32(buffer, id);
                      else
                      {
                          PutS32(buffer, -1);
                          PutText(buffer, Variable_GetName(0, id));
                      }
                      Debug_WriteValue(buffer, value);
                      ++n;
                  });
    count.Set(n);
}

void Debug_WriteStructMembers(IBuffer* buffer, QoObjectBase* object, bool flag)
{
    CountSlot count(buffer);
    if (!flag || !object) return;
    uint32_t n = 0;
    ForEachMember(object,
                  [&](int32_t id, const RValue& value)
                  {
                      // Unlike the instance variables, ids are sent as they are and unset members
                      // are included.
                      PutS32(buffer, id);
                      Debug_WriteValue(buffer, value);
                      ++n;
                  });
    count.Set(n);
}

void Debug_WriteObjectMembers(IBuffer* buffer, QoObjectBase* object, bool flag)
{
    CountSlot count(buffer);
    if (!flag) return;
    uint32_t n = 0;
    // Walks the prototype chain from the object upwards. A name found on two levels is written and
    // counted twice, the object's own member first.
    for (QoObjectBase* o = object; o; o = o->m_prototype)
    {
        if (o->m_className &&
            (std::strcmp(o->m_className, "[[Method]]") == 0 || std::strcmp(o->m_className, "[[Instance]]") == 0))
            continue;
        ForEachMember(o,
                      [&](int32_t id, const RValue& value)
                      {
                          if (value.Is(ValueKind::Unset)) return;
                          PutText(buffer, Variable_GetName(0, id));
                          if (value.Is(ValueKind::Undefined))
                              Debug_WriteValue(buffer, value);
                          else
                          {
                              RValue read;
                              // Reads the member as a script would, not as the raw slot, and the
                              // value read is released after it is written.
                              Variable_ReadSlot(&read, const_cast<RValue*>(&value), o, ARRAY_INDEX_NONE, false, false);
                              Debug_WriteValue(buffer, read);
                              read.Free();
                          }
                          ++n;
                      });
    }
    count.Set(n);
}

void Debug_WriteGlobals(IBuffer* buffer, bool flag)
{
    CountSlot count(buffer);
    if (!flag || !g_pGlobalObject) return;
    uint32_t n = 0;
    ForEachMember(g_pGlobalObject,
                  [&](int32_t id, const RValue& value)
                  {
                      // Lower ids are not variables of the game. They also have to be left out
                      // because the id is sent relative to VARIABLE_ID_BASE, so 100003 goes as 3.
                      if (id < VARIABLE_ID_BASE || value.Is(ValueKind::Unset)) return;
                      if (value.Is(ValueKind::Object))
                      {
                          if (!value.pObj) return;
                          ObjectKind kind = value.pObj->Kind();
                          if (kind == ObjectKind::Method || int32_t(kind) == 7) return;
                      }
                      PutS32(buffer, id - VARIABLE_ID_BASE);
                      Debug_WriteValue(buffer, value);
                      ++n;
                  });
    count.Set(n);
}

// Writes the arguments of the current run, then a count and one entry per caller, innermost first.
// The current run gets no entry of its own, only its saved frames do; each outer run adds its
// current position and then its own frames.
void Debug_WriteCallStack(IBuffer* buffer, VMExec* exec, bool flag)
{
    if (!flag || !exec)
    {
        PutU32(buffer, 0xFFFFFFFFu);
        return;
    }
    PutU32(buffer, uint32_t(exec->argc));
    for (int32_t i = 0; i < exec->argc; ++i)
        Debug_WriteValue(buffer, exec->args[i]);
    CountSlot count(buffer);
    uint32_t n = 0;
    for (VMExec* e = exec; e; e = e->outer)
    {
        if (e != exec)
        {
            WriteCallEntry(buffer, e->words, e->current, e->self, e->other, e->argc, e->args, e->locals);
            ++n;
        }
        VMFrame* f = e->frame;
        // The guard value and the limit of 100 frames per run keep the walk from following a
        // damaged stack without end.
        for (int k = 0; k < 100 && f && f->guard == VM_FRAME_GUARD && f->buffer; ++k)
        {
            const uint8_t* at = reinterpret_cast<const uint8_t*>(f);
            const RValue* args = reinterpret_cast<const RValue*>(at + f->args);
            WriteCallEntry(buffer, f->buffer->m_code, f->returnPosition, f->self, f->other, f->argc, args, f->locals);
            ++n;
            if (f->callerRecord < 0) break;
            // Arguments and the caller's frame are stored as byte offsets from this frame, not as
            // pointers. A negative offset marks the outermost frame of the run.
            f = reinterpret_cast<VMFrame*>(const_cast<uint8_t*>(at + f->callerRecord));
        }
    }
    count.Set(n);
}

const char* RValue_GetStringText(const RValue& value)
{
    const char* text = value.Is(ValueKind::String) ? value.GetString() : nullptr;
    return text ? text : "";
}
