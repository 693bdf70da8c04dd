// The variable and member names sit with the objects that are keyed by them (Collector/MemberNames.h); compiled game
// code includes them through this header.
#pragma once

#include "Collector/MemberNames.h"
