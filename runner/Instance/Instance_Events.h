// The event types and subtypes that instances and rooms run themselves (through PerformEventForInstance).
#pragma once

#include <cstdint>

inline constexpr int32_t EVENT_CREATE = 0;
inline constexpr int32_t EVENT_DESTROY = 1;
inline constexpr int32_t EVENT_OTHER = 7;
inline constexpr int32_t EVENT_OTHER_PATH_END = 8;
inline constexpr int32_t EVENT_CLEAN_UP = 12;
inline constexpr int32_t EVENT_PRE_CREATE = 14;
