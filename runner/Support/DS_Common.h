// Data-structure containers: kind codes, the comparison precision, handle tables and the collector proxy.
#pragma once

#include "Collector/QoObjectBase.h"

#include <cstdint>

struct RValue;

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

// True for the value kinds whose payload is a collector object (array, struct or method, accessor): a container
// that stores one needs a proxy. Strings are reference-counted and need none.
inline bool DS_IsCollectorKind(uint32_t kindWord)
{
    const uint32_t kind = kindWord & 0x00FFFFFFu;
    return kind <= 11 && ((0x844u >> kind) & 1u);
}

// Stores a copy of `source` into `slot`, which holds nothing that needs releasing: kind word (marks included),
// flags and payload, taking the reference of a string, array or struct with `owner` (the structure's proxy, possibly
// null) as the collector's current owner, so the write barrier names it.
void DS_CopyIntoSlot(RValue* slot, const RValue& source, QoObjectBase* owner);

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

    // The lowest free handle (its slot still null; the caller stores the structure).
    int32_t NewSlot();
    // 0 <= handle < count and the slot is not null.
    bool IsValid(int32_t handle) const { return handle >= 0 && handle < count && slots[handle] != nullptr; }
    void* At(int32_t handle) const { return IsValid(handle) ? slots[handle] : nullptr; }
};

// The data-structure lock ("DsMutex"): re-entrant, made on first use, never destroyed. It guards maps, the
// creation and clearing of lists and the JSON conversions against the threads that build async-event maps.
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
