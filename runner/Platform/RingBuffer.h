// Byte ring buffer for one writer thread and one reader thread; holds at most size - 1 bytes.
#pragma once

#include "Platform/Mutex.h"

#include <cstddef>
#include <cstdint>

class RingBuffer
{
  public:
    explicit RingBuffer(int64_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    int64_t Size() const { return m_size; }
    // Bytes waiting to be read.
    int64_t Available();
    // Bytes that can be written before the buffer is full.
    int64_t Free();
    // Copies up to length waiting bytes out; returns how many.
    int64_t Read(void* destination, int64_t length);
    // Copies up to length bytes in (what does not fit is dropped); returns how many.
    int64_t Write(const void* source, int64_t length);

  private:
    Mutex m_lock;
    uint8_t* m_data;
    int64_t m_size;
    int32_t m_read = 0;
    int32_t m_write = 0;
};
