// Test helper: fixture games run in the offscreen window, with SDL events pushed into its queue as the player's keys,
// mouse, wheel, text and fingers, and instances whose 16 x 16 sprite box (centred on them) the pointer tests see.
#pragma once

#include "Host/Window/Window.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Run/FrameDriver.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace input_test
{

class Player : public frame_test::FrameRun
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FrameRun::SetUp();
    }
    bool StartWindowed(frame_test::FixtureGame& game)
    {
        // Sprite 0: 16 x 16 with its origin at the centre and a box over all of it.
        gamedata::SpriteDesc sprite{.name = "spr_box", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15};
        sprite.xOrigin = sprite.yOrigin = 8;
        sprite.frames = {-1};
        game.Writer().sprites = {sprite};
        RunTestDriver::Options options;
        options.windowed = true;
        if (!Start(game, options)) return false;
        // The placed instances (ids from 100001) take sprite 0, so the pointer tests see their boxes.
        for (int32_t id = 100001; id < 100010; ++id)
            if (CInstance* i = Instance_Find(id)) i->SetSpriteIndex(0);
        return true;
    }

    static gamedata::RoomDesc OneRoom(std::vector<gamedata::RoomInstanceDesc> instances)
    {
        gamedata::RoomDesc room{.name = "rmSea"};
        room.instances = std::move(instances);
        return room;
    }

    static uint32_t WindowId()
    {
        Host::Window* w = Window_Get();
        return w ? w->Id() : 0;
    }
    static SDL_Event Make(uint32_t type)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        return e;
    }
    static SDL_Event Motion(int x, int y)
    {
        SDL_Event e = Make(SDL_MOUSEMOTION);
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // Button 1 left, 2 right, 3 middle.
    static SDL_Event Button(bool down, int button, int x, int y)
    {
        SDL_Event e = Make(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
        e.button.windowID = WindowId();
        e.button.button = uint8_t(button == 2 ? SDL_BUTTON_RIGHT : button == 3 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Wheel(int dy)
    {
        SDL_Event e = Make(SDL_MOUSEWHEEL);
        e.wheel.windowID = WindowId();
        e.wheel.y = dy;
        e.wheel.preciseY = float(dy);
        return e;
    }
    static SDL_Event Key(bool down, SDL_Keycode key, bool repeat = false)
    {
        SDL_Event e = Make(down ? SDL_KEYDOWN : SDL_KEYUP);
        e.key.windowID = WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        return e;
    }
    static SDL_Event Text(const char* utf8)
    {
        SDL_Event e = Make(SDL_TEXTINPUT);
        e.text.windowID = WindowId();
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    // A finger at window pixels (x, y).
    static SDL_Event Finger(uint32_t type, int64_t id, float x, float y)
    {
        SDL_Event e = Make(type);
        e.tfinger.windowID = WindowId();
        e.tfinger.fingerId = id;
        int w = 1, h = 1;
        if (SDL_Window* win = SDL_GetWindowFromID(WindowId())) SDL_GetWindowSize(win, &w, &h);
        e.tfinger.x = x / float(w);
        e.tfinger.y = y / float(h);
        e.tfinger.pressure = 1;
        return e;
    }

    static void Push(SDL_Event e) { SDL_PushEvent(&e); }

    // One frame after the queued events reach the window; what it logged of one event type, without the instance.
    std::vector<std::string> FrameOf(int32_t type, bool runFrame = true)
    {
        if (runFrame)
        {
            Window_ProcessMessages();
            frame_test::game::ClearLog();
            Frames(1);
        }
        std::vector<std::string> out;
        for (const frame_test::EventRecord& r : frame_test::game::Log())
            if (r.type == type)
            {
                std::string t = r.Text();
                out.push_back(t.substr(t.find(' ') + 1));
            }
        return out;
    }
};

} // namespace input_test
