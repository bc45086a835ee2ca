// Fuzzes the display form of a PostgreSQL connection string. Whatever the string, no piece of a password (four
// characters or more) shows that does not also come from a value shown in the open: the passwords are what libpq's
// own parse finds, a connection string held in dbname included, and what may show is gathered here from that parse
// on its own. A string libpq cannot parse shows nothing at all.
#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/db/PostgreSQL.h"
#include "tests/fuzz/FuzzOptions.h"

namespace {

bool IsURI(const std::string& S) {
    return S.rfind("postgresql://", 0) == 0 || S.rfind("postgres://", 0) == 0;
}

// Secrets and the open values (keywords too) of a parse, a dbname holding a connection string parsed in turn.
void Gather(const std::string& S, std::vector<std::string>& Secrets, std::string& Open, int Depth) {
    char* Why = nullptr;
    PQconninfoOption* Options = PQconninfoParse(S.c_str(), &Why);
    if (Why) PQfreemem(Why);
    if (!Options) {
        if (Depth > 0) Secrets.push_back(S); // shown as a mask: all of it is secret
        return;
    }
    for (PQconninfoOption* O = Options; O->keyword; ++O) {
        if (!O->val) continue;
        const std::string V = O->val;
        if (O->dispchar && O->dispchar[0] == '*') {
            if (!V.empty()) Secrets.push_back(V);
        } else if (std::strcmp(O->keyword, "dbname") == 0 && (IsURI(V) || V.find('=') != std::string::npos)) {
            if (Depth == 0)
                Gather(V, Secrets, Open, 1);
            else
                Secrets.push_back(V);
        } else {
            Open += std::string(O->keyword) + "\x01" + V + "\x01";
        }
    }
    PQconninfoFree(Options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 4096) return 0;
    const std::string Given(reinterpret_cast<const char*>(Data), Size);
    if (Given.find('\0') != std::string::npos) return 0; // a C string for libpq
    const std::string Shown = host::TPostgresDatabase::MaskPassword(Given);
    char* Why = nullptr;
    PQconninfoOption* Parsed = PQconninfoParse(Given.c_str(), &Why);
    if (Why) PQfreemem(Why);
    if (!Parsed) {
        if (!Shown.empty()) std::abort(); // nothing of a string libpq cannot parse
        return 0;
    }
    PQconninfoFree(Parsed);
    if (Shown.empty()) return 0; // refused as ambiguous: nothing shows
    std::vector<std::string> Secrets;
    std::string Open = "********";
    Gather(Given, Secrets, Open, 0);
    for (const std::string& Secret : Secrets)
        for (size_t Len = 4; Len <= Secret.size() && Len <= 24; ++Len)
            for (size_t At = 0; At + Len <= Secret.size(); ++At) {
                const std::string Piece = Secret.substr(At, Len);
                if (Shown.find(Piece) != std::string::npos && Open.find(Piece) == std::string::npos) std::abort();
            }
    return 0;
}
