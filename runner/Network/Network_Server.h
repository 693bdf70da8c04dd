// A listening server: accepts TCP and WebSocket clients up to a limit (each in its own table slot), runs the server
// side of the handshake unless raw, upgrades WebSocket clients, reads datagrams for UDP servers, and reports
// connections, disconnections and data through the networking async event. Main thread, under the socket lock.
#pragma once

#include "Network/Network_Socket.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int32_t SERVER_MAX_CLIENTS = 1014;

class qoServer
{
  public:
    explicit qoServer(bool raw);
    ~qoServer();
    qoServer(const qoServer&) = delete;
    qoServer& operator=(const qoServer&) = delete;

    // Opens the listener on the configured listen address: 0, or negative on failure.
    int Start(int32_t kind, int port, int32_t maxClients, bool forDebugger);
    void SetId(int32_t slot);
    void Poll();
    // Waits up to timeoutMs for a new connection or data from a client (true when something is waiting).
    bool WaitReadable(int timeoutMs);
    void PollTcp();
    // One message from a client (or, on a UDP server, from the listener).
    void HandleClientData(qoSocket* client, const uint8_t* data, size_t length, int32_t messageType);
    // The HTTP upgrade of a WebSocket client; false when it failed (the client is then dropped).
    bool UpgradeWebSocket(qoSocket* client, const uint8_t* request, size_t length);
    // Takes a client out of the poll list; true (and one client fewer) when it was listed.
    bool RemoveClient(qoSocket* client);
    bool Lists(const qoSocket* client) const;

    qoSocket* Listener() const { return m_listener.get(); }
    int32_t Id() const { return m_id; }
    int32_t Kind() const { return m_kind; }
    int32_t ClientCount() const { return m_clientCount; }

  private:
    void AcceptOne();
    // Drops the clients still in the handshake (or the WebSocket upgrade) past the settings' limit.
    void DropUnansweredClients();
    void Refuse(qoSocket* client);
    void Disconnect(qoSocket* client);
    // Sends the greeting (a binary frame on a WebSocket server); false when it could not go out whole.
    bool SendGreeting(qoSocket* client);

    std::unique_ptr<qoSocket> m_listener;
    std::vector<qoSocket*> m_clients; // accepted clients (the listener is polled on its own)
    int32_t m_id = -1;
    bool m_raw = false;
    int32_t m_kind = 0;
    int32_t m_maxClients = SERVER_MAX_CLIENTS;
    int32_t m_clientCount = 0;
};
