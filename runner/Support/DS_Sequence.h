// Stack, queue and priority-queue containers and their handle tables. Main thread only; none follows marks.
#pragma once

#include "Value/RValue.h"
#include "Support/DS_Common.h"

#include <cstdint>

// Last in, first out: the top is item count-1. Storage grows 16 slots at a time.
class CDS_Stack
{
  public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const RValue& value);
    // Takes the top item out into `out` (released first); false when empty.
    bool Pop(RValue* out);
    const RValue* Top() const { return m_count > 0 ? &m_items[m_count - 1] : nullptr; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Copy(const CDS_Stack* source);
    void Clear();
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void MarkValues(QoObjectBase* owner) const;

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    DS_GCProxy* m_proxy = nullptr; // kind code 3
};

// First in, first out over slots head to end-1; a dequeue compacts once head passes 16 and half of end.
class CDS_Queue
{
  public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const RValue& value);
    // Takes the head item out into `out` (released first); false when empty.
    bool Dequeue(RValue* out);
    const RValue* Head() const { return m_head < m_end ? &m_items[m_head] : nullptr; }
    const RValue* Tail() const { return m_head < m_end ? &m_items[m_end - 1] : nullptr; }
    int32_t Size() const { return m_end - m_head; }
    bool Empty() const { return m_end == m_head; }
    void Copy(const CDS_Queue* source);
    // Every slot released and made undefined; end, head and capacity 0; the storage is kept for the next enqueue.
    void Clear();
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void MarkValues(QoObjectBase* owner) const;

    int32_t m_end = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    DS_GCProxy* m_proxy = nullptr; // kind code 4
};

// Unordered pairs of value and priority; searches and selections are linear scans by DS_Compare.
class CDS_Priority
{
  public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const RValue& value, const RValue& priority);
    void ChangePriority(const RValue& value, const RValue& priority);
    const RValue* FindPriority(const RValue& value) const;
    void DeleteValue(const RValue& value);
    // The value of the highest (lowest) priority, earliest of ties; null when empty.
    const RValue* FindMax() const;
    const RValue* FindMin() const;
    // Takes that pair out: `out` (released first) gets its value, the number 0 when empty.
    void DeleteMax(RValue* out);
    void DeleteMin(RValue* out);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Copy(const CDS_Priority* source);
    void Clear();
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void MarkValues(QoObjectBase* owner) const;

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_priorities = nullptr;
    DS_GCProxy* m_proxy = nullptr; // kind code 6

  private:
    int32_t Extreme(int sign) const;
    void RemoveAt(int32_t i);
    void DeleteExtreme(int sign, RValue* out);
};

// ---- Handles: create, look up (checked: reports the missing-handle error), destroy, tables ----

int32_t DsStack_Create();
CDS_Stack* DsStack_Get(int32_t handle);
CDS_Stack* DsStack_GetChecked(int32_t handle);
bool DsStack_Destroy(int32_t handle);
void DsStack_DestroyAll();
CDS_Stack** DS_GetStackTable(int32_t* count);
int32_t DS_CountStacks(int32_t* highest, int32_t* tableCount);

int32_t DsQueue_Create();
CDS_Queue* DsQueue_Get(int32_t handle);
CDS_Queue* DsQueue_GetChecked(int32_t handle);
bool DsQueue_Destroy(int32_t handle);
void DsQueue_DestroyAll();
CDS_Queue** DS_GetQueueTable(int32_t* count);
int32_t DS_CountQueues(int32_t* highest, int32_t* tableCount);

int32_t DsPriority_Create();
CDS_Priority* DsPriority_Get(int32_t handle);
CDS_Priority* DsPriority_GetChecked(int32_t handle);
bool DsPriority_Destroy(int32_t handle);
void DsPriority_DestroyAll();
CDS_Priority** DS_GetPriorityTable(int32_t* count);
int32_t DS_CountPriorities(int32_t* highest, int32_t* tableCount);
