// The runner interface table handed to extension libraries (QoRunnerInterface.h holds its layout).
#pragma once

#include "Value/RValue.h"

#define PW_ENGINE_VALUE_RECORD 1
#include "Extension/QoRunnerInterface.h"

// The filled table: built once, its functions and data cells valid for the life of the process.
const QoRunnerInterface& Extension_RunnerInterface();
