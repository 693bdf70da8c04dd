// std::atan2 of floats with the last pair asked for and its result remembered on the calling thread. An instance on a
// path has its direction worked out from the step's two differences (its speeds), and the game's code then often asks
// point_direction for the angle between the same two places: the second call gives the bits the first worked out.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

inline float Atan2_Remembered(float y, float x)
{
    struct Last
    {
        uint32_t y, x;
        float angle;
    };
    // atan2(+0, +0) is +0.
    thread_local Last last{0, 0, 0.0f};
    const uint32_t yBits = std::bit_cast<uint32_t>(y), xBits = std::bit_cast<uint32_t>(x);
    if (yBits != last.y || xBits != last.x) last = {yBits, xBits, std::atan2(y, x)};
    return last.angle;
}
