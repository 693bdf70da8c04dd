// The networked backend of a session. Until it is built, sessions of more than one player cannot be started (the
// session answers 5).
#include "Multiplayer/Lib/Session.h"

namespace Rollback
{

Backend* NewPeer2PeerBackend(SessionListener*, const char*, uint16_t, int32_t, int32_t, uint64_t)
{
    return nullptr;
}

} // namespace Rollback
