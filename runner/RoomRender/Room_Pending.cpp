// The pending-work pass.
#include "RoomRender/Room_Pending.h"

#include "Audio/Audio_Main.h"
#include "Base/ProfileMarkers.h"
#include "Instance/Instance_Main.h"
#include "Particle/Particle_Layers.h"

namespace
{

// The pass's id among the engine phases of the profiler's report.
constexpr uint32_t kPendingPhase = 7;

} // namespace

void Room_ProcessPending()
{
    ProfileMarker marker(PROFILE_ENGINE, kPendingPhase);
    Instance_ProcessPending();
    ParticleSystem_ApplyPendingDepths();
    Audio_PollOgg();
}
