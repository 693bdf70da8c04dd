// Byte ring buffer: indices read under the lock, then the copy and the index update under it again.
#include "Platform/RingBuffer.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>

// Passes bytes through a circular array in which equal indices mean empty, so one byte stays
// unused to tell full from empty. Read moves only the read index and Write only the write index.
RingBuffer::RingBuffer(int64_t size)
    : m_lock("QoRingBufferMutex"),
      m_data(static_cast<uint8_t*>(MemoryManager_Alloc(size_t(std::max<int64_t>(size, 1)), __FILE__, __LINE__, true))),
      m_size(std::max<int64_t>(size, 1))
{
}

RingBuffer::~RingBuffer()
{
    MemoryManager_Free(m_data);
}

int64_t RingBuffer::Available()
{
    MutexGuard guard(m_lock);
    return (m_size + m_write - m_read) % m_size;
}

int64_t RingBuffer::Free()
{
    MutexGuard guard(m_lock);
    // With size 8, read 2 and write 6 this gives (8 + 2 - 6 - 1) % 8 = 3, while 4 bytes wait.
    return (m_size + m_read - m_write - 1) % m_size;
}

int64_t RingBuffer::Read(void* destination, int64_t length)
{
    // The lock is released between this count and the copy; with a single reader, the writer can
    // only raise the count meanwhile, so n stays valid.
    int64_t n = std::min(Available(), std::max<int64_t>(length, 0));
    MutexGuard guard(m_lock);
    auto* out = static_cast<uint8_t*>(destination);
    // Size 8, read index 6 and n 4: two bytes come from the end, two from the start, and the index
    // becomes 2.
    int64_t first = std::min(n, m_size - m_read);
    std::memcpy(out, m_data + m_read, size_t(first));
    std::memcpy(out + first, m_data, size_t(n - first));
    m_read = int32_t((m_read + n) % m_size);
    return n;
}

int64_t RingBuffer::Write(const void* source, int64_t length)
{
    int64_t n = std::min(Free(), std::max<int64_t>(length, 0));
    MutexGuard guard(m_lock);
    const auto* in = static_cast<const uint8_t*>(source);
    int64_t first = std::min(n, m_size - m_write);
    std::memcpy(m_data + m_write, in, size_t(first));
    std::memcpy(m_data, in + first, size_t(n - first));
    m_write = int32_t((m_write + n) % m_size);
    return n;
}
