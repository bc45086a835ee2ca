// Waiting for the server within a bound, and naming the server in messages (private to the PostgreSQL backend,
// not API).
//
// libpq's own calls wait for as long as the server takes: a server that stops answering without closing the
// socket (paused, or a machine gone) holds the program up for good. Every request of the backend goes through
// PGAwait instead, which gives the server the connection's bound and then gives the connection up.
#pragma once

#include <libpq-fe.h>

#include <string>

namespace host {

// The result of the request just sent on C (PQsendQuery and its kin), as PQexec would return it: the first error
// or else the last result; nullptr when the connection failed (PQerrorMessage tells why). WaitMs bounds the wait
// (0: none). A server that has not answered by then is given up: the socket is shut, so that C is
// CONNECTION_BAD and the server, once it runs again, rolls back what it was doing; TimedOut is set and nullptr
// returned.
PGresult* PGAwait(PGconn* C, int WaitMs, bool& TimedOut);

// Which server C talks to, for messages: database "name" on host (port p). No secret is part of it.
std::string PGServerName(const PGconn* C);

} // namespace host
