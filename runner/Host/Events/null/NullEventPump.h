// The null event pump: gives only what is pushed into it (headless runs, where nothing is, and tests), with a
// keyboard whose physical state follows the key events pushed.
#pragma once

#include "Host/Events/Events.h"

#include <deque>

namespace Host
{

class NullEventPump final : public EventPump
{
  public:
    bool Poll(Event& out) override;
    void SetTextInput(bool on) override { m_textInput = on; }

    bool KeyHeld(uint8_t key) const override { return m_held[key]; }
    bool NumLockOn() const override { return m_numLock; }
    void InjectKey(uint8_t key, bool down) override;

    // Queues an event; a key event also sets the key's physical state (both codes of a sided one).
    void Push(const Event& e);
    bool TextInputOn() const { return m_textInput; }
    void SetKeyHeld(uint8_t key, bool held) { m_held[key] = held; }
    void SetNumLock(bool on) { m_numLock = on; }

  private:
    std::deque<Event> m_queue;
    bool m_textInput = true;
    bool m_held[256] = {};
    bool m_numLock = false;
};

} // namespace Host
