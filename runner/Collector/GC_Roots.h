// The engine's own roots: objects the engine holds that nothing else references. Every marking asks for them first;
// the main loop registers their source at start-up (Runner_RegisterInterfaces).
#pragma once

// Pushes every engine-held root gray (GC_PushGray, forced).
using GC_EngineRootsSource = void (*)();
// Installs the source (null: no engine roots, as before a runner starts).
void GC_SetEngineRootsSource(GC_EngineRootsSource source);
GC_EngineRootsSource GC_GetEngineRootsSource();
