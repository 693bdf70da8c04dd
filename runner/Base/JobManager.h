// The job manager of the run.
#pragma once

#include "Platform/Jobs.h"

// The job manager of the run: created with its worker threads by "Create Error Form", stopped and joined by
// Runner_Shutdown.
extern JobManager g_JobManager;
