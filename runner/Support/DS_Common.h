// Data-structure containers: kind codes, the comparison precision, handle tables, the collector proxy, nested marks.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"

#include <cstdint>
#include <cstring>

// Kind codes of the data structures (the second argument of ds_exists, and what a proxy records).
enum class DsKind : int32_t
{
    Map = 1,
    List = 2,
    Stack = 3,
    Queue = 4,
    Grid = 5,
    Priority = 6,
};

// The epsilon of every value comparison inside the containers (1e-8 at start).
extern double DS_Precision;
// Stores |precision|.
void DS_SetPrecision(double precision);
// Checks flag: true at start (release mode off; the built-in table sets it). The data-structure built-ins warn
// about mixed kinds while it is on.
extern bool g_BuiltinChecks;
// RValue::Compare with DS_Precision and without reports: 0 equal, negative before, positive after.
int DS_Compare(const RValue& a, const RValue& b);

// True for the value kinds whose payload is a collector object (array, struct or method, accessor): a container
// that stores one needs a proxy. Strings are reference-counted and need none.
inline bool DS_IsCollectorKind(uint32_t kindWord)
{
    const uint32_t kind = kindWord & 0x00FFFFFFu;
    return kind <= 11 && ((0x844u >> kind) & 1u);
}

// Marks on a stored value: the value (normally a number) names a nested list or map that the holder owns.
inline constexpr uint32_t DS_LIST_MARK = KIND_FLAG_NESTED_LIST;
inline constexpr uint32_t DS_MAP_MARK = KIND_FLAG_NESTED_MAP;
inline constexpr uint32_t DS_MARKS = DS_LIST_MARK | DS_MAP_MARK;

// Stores a copy of `source` into `slot`, which holds nothing that needs releasing: kind word (marks included),
// flags and payload, taking the reference of a string, array or struct with `owner` (the structure's proxy, possibly
// null) as the collector's current owner, so the write barrier names it.
void DS_CopyIntoSlot(RValue* slot, const RValue& source, QoObjectBase* owner);
// Moves the 16 bytes of a value record into a slot that owns nothing, without reference counting; the source is
// left holding the number 0 (a value moved onto itself stays where it is).
inline void DS_MoveRaw(RValue* destination, RValue* source)
{
    if (destination == source) return;
    std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(RValue));
    source->v64 = 0;
    source->flags = 0;
    source->kind = KindWord(ValueKind::Real);
}
// Releases a slot and makes it undefined.
void DS_ReleaseSlot(RValue* slot);
// A copy of a stored value with both marks cleared (what the built-ins hand back), into `out` (released first).
void DS_CopyOut(RValue* out, const RValue& stored);

class DS_GCProxy;
// Makes `*proxy` for the structure when it has none and one of the values is of a collector kind.
void DS_ProxyFor(DS_GCProxy** proxy, DsKind kind, void* structure, const RValue& a, const RValue* b = nullptr);
// Detaches and forgets the proxy (clears and destructors).
void DS_DetachProxy(DS_GCProxy** proxy);

// The collector object that keeps the script objects held by one structure alive (object kind 7). It is kept
// reachable by the current collector container while attached; a structure detaches it on clear and destruction.
class DS_GCProxy : public QoObjectBase
{
  public:
    DS_GCProxy(DsKind kind, void* structure);
    // The base rule first; when it marked the proxy now, every live value of the structure is marked too.
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Forgets the structure (kind -1, marks nothing from now on) and leaves the current container; the collector
    // frees the proxy once nothing reaches it.
    void Detach();

    int32_t m_dsKind;  // DsKind code, -1 once detached
    void* m_structure; // the container served; never owned
};

// One handle table per kind: slot i holds the structure with handle i, or null once it is freed. The count of slots
// handed out only grows; the array grows 16 slots at a time; the lowest free handle is reused first.
struct DsHandleTable
{
    void** slots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t firstFree = 0; // every slot below it is in use, so the search for a free one starts here

    // The lowest free handle (its slot still null; the caller stores the structure).
    int32_t NewSlot();
    // Empties a slot (nothing for a handle outside the table); the structure is the caller's to destroy.
    void Free(int32_t handle)
    {
        if (handle < 0 || handle >= count) return;
        slots[handle] = nullptr;
        if (handle < firstFree) firstFree = handle;
    }
    // 0 <= handle < count and the slot is not null.
    bool IsValid(int32_t handle) const { return handle >= 0 && handle < count && slots[handle] != nullptr; }
    void* At(int32_t handle) const { return IsValid(handle) ? slots[handle] : nullptr; }
    // The number of slots in use, and in `highest` the highest used handle (-1 when none).
    int32_t CountUsed(int32_t* highest) const;
};

// The data-structure lock ("DsMutex"): re-entrant, made on first use, never destroyed. It guards maps, the
// creation and clearing of lists and the JSON conversions against the threads that build async-event maps. Code that
// also needs the request lock ("HttpMutex") takes that one first.
void DsMutex_Lock();
void DsMutex_Unlock();

// Holds the data-structure lock for a scope (released also when a script exception unwinds through it).
class DsMutexGuard
{
  public:
    DsMutexGuard() { DsMutex_Lock(); }
    ~DsMutexGuard() { DsMutex_Unlock(); }
    DsMutexGuard(const DsMutexGuard&) = delete;
    DsMutexGuard& operator=(const DsMutexGuard&) = delete;
};

// The runtime error of a handle that names no structure of the kind asked for.
inline constexpr const char* DS_MISSING_HANDLE_ERROR = "Data structure with index does not exist.";

// ---- Nested destruction ----
//
// Clearing or destroying a map or list destroys the maps and lists its marked values name. Each structure is
// destroyed once: its handle is freed as soon as it is chosen, and a structure whose own clear or destruction is
// under way is never chosen (cycles A -> B -> A, a structure marking itself). The work runs from a list, not by
// recursion, so chains of any depth never exhaust the stack.

// Every map and list carries this beside its stamp.
struct DsNestState
{
    uint32_t stamp = 0;      // destruction stamp (0 when made)
    bool inProgress = false; // its clear or destruction is running
};

// Held by a map or list clear: marks the structure as being cleared and, when it is the outermost, destroys the
// structures that the clear chose once the clear is done.
class DsNestedScope
{
  public:
    explicit DsNestedScope(DsNestState& state);
    ~DsNestedScope();
    DsNestedScope(const DsNestedScope&) = delete;
    DsNestedScope& operator=(const DsNestedScope&) = delete;

  private:
    DsNestState& m_state;
    bool m_wasInProgress;
    bool m_outermost;
};

// Follows the marks of a stored value (map mark first): the map or list it names is chosen for destruction when it
// exists and is not being destroyed. Then the marks are cleared and the value released and made undefined. Call
// inside a DsNestedScope.
void DsNested_ReleaseValue(RValue* value);

// Destroys every structure of every kind (shutdown); async_load goes back to -1.
void DS_DestroyAll();
