// The engine mutex over the host's recursive mutex.
#include "Platform/Mutex.h"

#include "Host/Threads/Threads.h"

// Creates the host lock on demand and publishes it through an atomic pointer, either from this
// constructor or from the first Lock.
Mutex::Mutex(const char* name)
{
    Init(name);
}

Mutex::~Mutex()
{
    delete m_section.exchange(nullptr, std::memory_order_acq_rel);
}

void Mutex::Init(const char*)
{
    if (m_section.load(std::memory_order_acquire)) return;
    auto* made = new Host::RecursiveMutex;
    Host::RecursiveMutex* expected = nullptr;
    // When two threads race, one pointer is installed and the loser deletes its own, so both go on
    // to use the same lock.
    if (!m_section.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) delete made;
}

bool Mutex::Lock()
{
    Host::RecursiveMutex* s = m_section.load(std::memory_order_acquire);
    if (!s)
    {
        Init(nullptr);
        s = m_section.load(std::memory_order_acquire);
    }
    s->Lock();
    return true;
}

void Mutex::Unlock()
{
    if (Host::RecursiveMutex* s = m_section.load(std::memory_order_acquire)) s->Unlock();
}
