// The one start-up place where the main loop fills the interfaces lower areas declare for what they must ask of
// higher ones at run time. Runner_Init calls it before anything can reach them.
#pragma once

// In order: the scaffolds' defaults, the error reporting (the value layer's error handler, the script exception
// thrower, the interpreter's fatal errors), the collector's engine roots and its container's instance release, the
// interpreter's runner of interpreted methods and its maker of method values from function indices, its debugger hooks,
// the profiler's markers, the audio of sequences' audio tracks, the extension functions the interpreter calls and the
// instance ids it reports, the HTTP requests of sprites loaded from URLs.
void Runner_RegisterInterfaces();
