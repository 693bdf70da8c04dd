// The null event pump: gives only what is pushed into it (headless runs, where nothing is, and tests).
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

    void Push(const Event& e) { m_queue.push_back(e); }
    bool TextInputOn() const { return m_textInput; }

  private:
    std::deque<Event> m_queue;
    bool m_textInput = true;
};

} // namespace Host
