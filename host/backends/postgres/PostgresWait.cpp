// Requests waited for within the connection's bound, and the server named in messages.
#include "host/backends/postgres/PostgresWait_p.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace host {

namespace {

using TClock = std::chrono::steady_clock;

// Waits until C's socket is ready for Events or Deadline passes (no deadline when Bounded is false). False when
// the time is up.
bool WaitSocket(PGconn* C, short Events, bool Bounded, TClock::time_point Deadline) {
    for (;;) {
        int Left = -1;
        if (Bounded) {
            const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
            if (Ms <= 0) return false;
            Left = static_cast<int>(Ms);
        }
        pollfd P{PQsocket(C), Events, 0};
        if (P.fd < 0) return true; // no socket: the next libpq call reports the failure
        const int N = poll(&P, 1, Left);
        if (N > 0) return true;
        if (N < 0 && errno != EINTR) return true;
    }
}

// Gives up on a server that does not answer: the socket shut both ways makes libpq see the end of the
// connection, and the server, when it reads again, finds it closed and rolls back.
void Abandon(PGconn* C) {
    if (PQsocket(C) >= 0) shutdown(PQsocket(C), SHUT_RDWR);
    PQconsumeInput(C);
    while (PGresult* R = PQgetResult(C)) {
        PQclear(R);
        if (PQstatus(C) == CONNECTION_BAD) break;
        PQconsumeInput(C);
    }
}

} // namespace

PGresult* PGAwait(PGconn* C, int WaitMs, bool& TimedOut) {
    TimedOut = false;
    const bool Bounded = WaitMs > 0;
    const auto Deadline = TClock::now() + std::chrono::milliseconds(WaitMs);
    auto GiveUp = [&](PGresult* Kept) -> PGresult* {
        PQclear(Kept);
        Abandon(C);
        TimedOut = true;
        return nullptr;
    };
    // What a non-blocking connection has not sent yet; the server's answers are read meanwhile, so that a full
    // socket in both directions cannot stall.
    for (int F = PQflush(C); F > 0; F = PQflush(C)) {
        if (!WaitSocket(C, POLLIN | POLLOUT, Bounded, Deadline)) return GiveUp(nullptr);
        if (!PQconsumeInput(C)) break;
    }
    PGresult* Kept = nullptr;
    for (;;) {
        while (PQisBusy(C)) {
            if (!WaitSocket(C, POLLIN, Bounded, Deadline)) return GiveUp(Kept);
            if (!PQconsumeInput(C)) {
                if (PQstatus(C) != CONNECTION_BAD) break; // PQgetResult makes the failure a result
                // Gone: the server's last error if it sent one, else libpq's account in PQerrorMessage (asking
                // PQgetResult would only add "invalid socket" to it).
                if (Kept && PQresultStatus(Kept) != PGRES_FATAL_ERROR) {
                    PQclear(Kept);
                    Kept = nullptr;
                }
                return Kept;
            }
        }
        PGresult* R = PQgetResult(C);
        if (!R) break;
        const ExecStatusType S = PQresultStatus(R);
        if (Kept && PQresultStatus(Kept) == PGRES_FATAL_ERROR) {
            PQclear(R);
        } else {
            PQclear(Kept);
            Kept = R;
        }
        // COPY hands the connection over to its own calls, as PQexec does.
        if (S == PGRES_COPY_IN || S == PGRES_COPY_OUT || S == PGRES_COPY_BOTH) break;
        if (PQstatus(C) == CONNECTION_BAD) break;
    }
    return Kept;
}

std::string PGServerName(const PGconn* C) {
    if (!C) return "the server";
    const char* Db = PQdb(C);
    const char* Host = PQhost(C);
    const char* Port = PQport(C);
    std::string S = "database \"" + std::string(Db ? Db : "") + "\"";
    if (Host && *Host) S += " on " + std::string(Host);
    if (Port && *Port) S += " (port " + std::string(Port) + ")";
    return S;
}

} // namespace host
