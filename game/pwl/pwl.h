// The game-code façade: include this one header in every file of compiled game code.
#pragma once

#include "Access.h"
#include "Assets.h"
#include "Define.h"
#include "Events.h"
#include "Library.h"
#include "Names.h"
#include "ObjectTable.h"
#include "Scope.h"
#include "Value.h"
