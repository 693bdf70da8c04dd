// The SDL2 event pump: SDL's window, mouse, keyboard, text, touch and device events as Host events.
#pragma once

#include "Host/Events/Events.h"

#include <deque>

union SDL_Event;

namespace Host
{

class SdlVideo;

class SdlEventPump final : public EventPump
{
  public:
    explicit SdlEventPump(SdlVideo& video);
    bool Poll(Event& out) override;
    void SetTextInput(bool on) override;
    bool KeyHeld(uint8_t key) const override;
    bool NumLockOn() const override;
    void InjectKey(uint8_t key, bool down) override;

    // Turns one SDL event into zero, one or two Host events (appended to `out`). Exposed for tests.
    static void Translate(const SDL_Event& in, std::deque<Event>& out);

  private:
    std::deque<Event> m_ready;
};

} // namespace Host
