// The wall avoidance shared by the fish_avoid_wall family: a probe ahead, a fan of 20 directions 18 degrees apart
// for a scrape along the rock, the put-back onto the last clear position (shaken loose on a second call running), the
// safe memory and the push.
#pragma once

#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{

// How one member of the family turns its fan and pushes.
struct WallFan
{
    double start;       // offset of the first candidate from the heading, degrees
    double turn;        // degrees between candidates (the sense is applied to it)
    pwl::Value frames;  // push frames on a clear direction
    pwl::Value perStep; // push per frame
};

inline void AvoidWall(pwl::Instance& self, const pwl::Value& probe, const WallFan& fan, double sense)
{
    constexpr int kFan = 20, kShakes = 10;
    if (InWall(self[x] + lengthdir_x(probe, self[direction]), self[y] + lengthdir_y(probe, self[direction])))
    {
        self[speed] *= 0.8;
        self[scrape] = 0;
        const pwl::Value heading = self[direction];
        for (self[i] = 0; self[i] < kFan; self[i] += 1)
        {
            self[checkdir] = heading + fan.start + fan.turn * self[i] * sense;
            if (!InWall(self[x] + lengthdir_x(probe, self[checkdir]), self[y] + lengthdir_y(probe, self[checkdir])))
            {
                self[scrape] = fan.frames;
                break;
            }
        }
    }
    self[collided_previous] = self[collided];
    self[collided] = false;
    if (InWall(self[x], self[y]))
    {
        self[collided] = true;
        self[x] = self[safe_x];
        self[y] = self[safe_y];
        self[direction] = self[safe_dir] + 180;
        if (self[collided_previous])
            for (self[i] = 0; self[i] < kShakes; self[i] += 1)
            {
                const pwl::Value cx = self[x] + pwl::Library::random(2 * self[i]),
                                 cy = self[y] + pwl::Library::random(2 * self[i]);
                if (!InWall(cx, cy))
                {
                    self[x] = cx;
                    self[y] = cy;
                    break;
                }
            }
    }
    if (!self[collided])
    {
        self[safe_dir] = self[direction];
        self[safe_x] = self[x];
        self[safe_y] = self[y];
    }
    if (self[scrape] > 0)
    {
        self[hspeed] += lengthdir_x(fan.perStep, self[checkdir]);
        self[vspeed] += lengthdir_y(fan.perStep, self[checkdir]);
        self[scrape] -= 1;
    }
}

} // namespace game::fish::behaviour
