// cArray: the engine's growable array of pointers (rooms, time sources, timeline moments) and its owning forms.
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>
#include <cstring>

// A length and a block of pointers. Releasing an element only clears its slot here; the owning forms below also
// destroy what the slot pointed at.
template <class T> class cArray
{
  public:
    cArray() = default;
    virtual ~cArray() { MemoryManager_Free(m_items); }
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    virtual void ReleaseElement(int32_t n) { m_items[n] = nullptr; }

    int32_t Length() const { return m_length; }
    T* Get(int32_t n) const { return n >= 0 && n < m_length ? m_items[n] : nullptr; }
    // Stores without releasing what the slot held (the caller owns that decision). False outside the array.
    bool Set(int32_t n, T* item)
    {
        if (n < 0 || n >= m_length) return false;
        m_items[n] = item;
        return true;
    }

    // Releases the elements from n up, reallocates to n slots (frees the block for 0) and clears new slots.
    void SetLength(int32_t n)
    {
        if (n < 0) n = 0;
        for (int32_t i = n; i < m_length; ++i)
            if (m_items[i]) ReleaseElement(i);
        if (n == 0)
        {
            MemoryManager_Free(m_items);
            m_items = nullptr;
        }
        else
        {
            m_items = static_cast<T**>(MemoryManager_ReAlloc(m_items, sizeof(T*) * size_t(n), "Run/Run_Array", 40));
            for (int32_t i = m_length; i < n; ++i)
                m_items[i] = nullptr;
        }
        m_length = n;
    }
    // Appends at the end; returns the new element's index.
    int32_t Add(T* item)
    {
        SetLength(m_length + 1);
        m_items[m_length - 1] = item;
        return m_length - 1;
    }
    // Releases element n and moves the later elements down one place.
    void Remove(int32_t n)
    {
        if (n < 0 || n >= m_length) return;
        if (m_items[n]) ReleaseElement(n);
        std::memmove(m_items + n, m_items + n + 1, sizeof(T*) * size_t(m_length - n - 1));
        m_items[m_length - 1] = nullptr;
        SetLength(m_length - 1);
    }
    // Releases every element and frees the block.
    void Clear() { SetLength(0); }

  protected:
    T** m_items = nullptr;
    int32_t m_length = 0;
};

// Deletes each element it releases (also when destroyed).
template <class T> class cOwningArrayDelete : public cArray<T>
{
  public:
    ~cOwningArrayDelete() override { this->Clear(); }
    void ReleaseElement(int32_t n) override
    {
        delete this->m_items[n];
        this->m_items[n] = nullptr;
    }
};

// Frees each element it releases through the memory manager (elements allocated there, without destructors).
template <class T> class cOwningArrayFree : public cArray<T>
{
  public:
    ~cOwningArrayFree() override { this->Clear(); }
    void ReleaseElement(int32_t n) override
    {
        MemoryManager_Free(this->m_items[n]);
        this->m_items[n] = nullptr;
    }
};
