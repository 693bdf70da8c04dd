// A small relay server for the tests (no relay server exists to rely on). One UDP socket on 127.0.0.1.
//
// Opening exchange: a client sends request-info (reliably: the server acknowledges its id) carrying the room id, the
// room size it asks for and its user token. The first client of a room fixes the room's size; each client gets the
// next player index, answered with response-info (sent reliably until acknowledged). A client past the room's size
// is answered with connection-rejected, reason 1 (the room is full). Pings are answered with pongs.
//
// Relaying: an endpoint datagram from a room's player carries the room id as its connection id and the destination
// player's index as its queue byte; the server forwards it to that player with the queue byte replaced by the
// sender's index, so the receiver can tell its peers apart. Start-game requests become start-game messages to every
// player of the room; chat goes to its destination; player preferences go to every other player (with the sender's
// index filled in); checksum reports are kept for the tests to compare.
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"
#include "Multiplayer/Lib/Network/RelayMsg.h"

#include "Host/Socket/Socket.h"

#include <map>
#include <vector>

class TestRelayServer
{
  public:
    explicit TestRelayServer(Rollback::NetClock& clock);
    ~TestRelayServer();
    bool Open();
    Rollback::NetAddress Address() const { return {Host::kLoopbackAddress, m_port}; }
    void Pump();

    // Checksum reports by player index: frame -> checksum.
    std::map<int, std::map<uint32_t, uint32_t>> checksums;
    std::vector<std::vector<uint8_t>> tokens; // user tokens of the request-infos, in arrival order
    uint32_t relayed = 0;

  private:
    struct Room
    {
        int size = 0;
        std::vector<Rollback::NetAddress> players;
        uint32_t startSequence = 0;
        std::map<int, uint32_t> chatSequence, prefsSequence;
    };
    struct Pending
    {
        Rollback::NetAddress to;
        std::vector<uint8_t> bytes;
        uint32_t due = 0;
    };
    void Send(const Rollback::NetAddress& to, Rollback::UdpRelayMsg msg, bool reliable);
    void OnRelay(const Rollback::NetAddress& from, const Rollback::UdpRelayMsg& msg);
    void OnEndpoint(const Rollback::NetAddress& from, std::vector<uint8_t> bytes);
    bool Find(const Rollback::NetAddress& from, Room** room, int* index);

    Rollback::NetClock& m_clock;
    Host::SocketHandle m_socket = Host::kNoSocket;
    uint16_t m_port = 0;
    std::map<uint32_t, Room> m_rooms;
    std::map<uint32_t, Pending> m_pending;
    uint32_t m_nextId = 1;
};
