// The scripted player's pointer on the things the game shows: pointing at an instance (the window's point where view
// 0 shows it, checked against where the game says the pointer is), clicking it, and finding the cards a menu deals.
// Each play-back passes the way it runs its frames, so that its own bookkeeping sees every frame of the clicks.
#pragma once

#include "Road/RealGame.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

namespace road_game
{

class PlayerClicks
{
  public:
    // `frames` runs n frames of the play-back; (restX, restY) is where the pointer goes back to after a click.
    PlayerClicks(std::function<void(int32_t)> frames, int32_t restX, int32_t restY)
        : m_frames(std::move(frames)), m_restX(restX), m_restY(restY)
    {
    }

    // Moves the pointer over the centre of an instance's bounding box (PointAtInstance); false when the game never
    // puts the pointer within a few pixels of it.
    bool PointAt(CInstance* i, int32_t& x, int32_t& y) { return PointAtInstance(i, x, y, m_frames); }

    // Points at an instance and clicks it with the left button (held for `hold` frames), then points back at the
    // resting point. False when there is nothing to click or the pointer never got onto it.
    bool ClickOn(CInstance* i, int32_t hold = 2)
    {
        if (!i) return false;
        int32_t x = 0, y = 0;
        const bool on = PointAt(i, x, y);
        std::printf("click %s at %d %d (in the room %g %g)\n",
                    Object_GetName(compat_test::Get(i, "object_index").int32()), x, y,
                    compat_test::Builtin("device_mouse_x", nullptr, {0}).real(),
                    compat_test::Builtin("device_mouse_y", nullptr, {0}).real());
        m_frames(1);
        PushButton(true, x, y);
        m_frames(hold);
        PushButton(false, x, y);
        m_frames(2);
        PushPointer(m_restX, m_restY);
        m_frames(1);
        return on;
    }
    bool ClickOn(const char* object) { return ClickOn(Nth(object, 0)); }

    // Runs frames until `done` holds or `most` frames have run.
    void Until(const std::function<bool()>& done, int32_t most)
    {
        for (int32_t n = 0; n < most && !done(); ++n)
            m_frames(1);
    }
    // Runs until a menu has dealt all its cards and they have slid in.
    void WaitForDeal(const char* menu)
    {
        Until([&] { return Count(menu) > 0 && Number(Nth(menu, 0), "done_spawning") > 0.5; }, 200);
        m_frames(30);
    }
    // Opens a shop from its HUD icon and waits until every card is dealt.
    bool OpenShop(const char* icon, const char* menu)
    {
        const bool clicked = ClickOn(icon);
        WaitForDeal(menu);
        return clicked && Count(menu) > 0;
    }

    static CInstance* Nth(const char* object, int32_t n)
    {
        return Instance_FindNth(nullptr, nullptr, Object_Find(object), n);
    }
    static int32_t Count(const char* object)
    {
        return compat_test::Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Number(CInstance* i, const char* name)
    {
        const pwl::Value v = i ? compat_test::Get(i, name) : pwl::Value();
        return v.undefined() ? -1 : v.real();
    }
    // The first instance of `object` whose `field` is `value` (a dealt card by its item, say).
    static CInstance* With(const char* object, const char* field, double value)
    {
        for (int32_t n = 0; CInstance* c = Nth(object, n); ++n)
            if (Number(c, field) == value) return c;
        return nullptr;
    }

  private:
    std::function<void(int32_t)> m_frames;
    int32_t m_restX, m_restY;
};

} // namespace road_game
