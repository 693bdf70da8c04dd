/*
 * Defines the one global object through which LoadSave_ReadBundleFileAsync hands file reads to
 * workers.
 */
#include "Base/JobManager.h"

JobManager g_JobManager;
