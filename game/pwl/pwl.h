// The game-code façade: include this one header in every file of compiled game code.
#pragma once

#include "Define.h"
#include "Names.h"
#include "Scope.h"
#include "Value.h"
