// Fuzzes the display form of a PostgreSQL connection string. Whatever the string, no piece of a password (four
// characters or more) shows outside what may show in the open: the passwords are what libpq's own parse finds, a
// connection string held in dbname included, and the open pieces (key words, values that are no secret) are
// gathered here from that parse on its own. A string libpq cannot parse shows nothing at all.
#include <libpq-fe.h>

#include <algorithm>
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

std::string Escaped(const std::string& V) {
    std::string E;
    for (char C : V)
        E += C == '\'' || C == '\\' ? std::string("\\") + C : std::string(1, C);
    return E;
}

// Secrets and the open pieces (key words with their '=', values as written and as quoted) of a parse, a dbname
// holding a connection string parsed in turn.
void Gather(const std::string& S, std::vector<std::string>& Secrets, std::vector<std::string>& Keys,
            std::vector<std::string>& Open, int Depth) {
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
        Keys.push_back(std::string(O->keyword) + "="); // every key word shows, a password's too
        if (O->dispchar && O->dispchar[0] == '*') {
            if (!V.empty()) Secrets.push_back(V);
        } else if (std::strcmp(O->keyword, "dbname") == 0 && (IsURI(V) || V.find('=') != std::string::npos)) {
            if (Depth == 0) Gather(V, Secrets, Keys, Open, 1);
            else Secrets.push_back(V);
        } else {
            // As the display quotes it: once, and once more inside a dbname's connection string.
            Open.push_back(V);
            Open.push_back(Escaped(V));
            if (Depth > 0) Open.push_back(Escaped(Escaped(V)));
        }
    }
    PQconninfoFree(Options);
}

// The display read back as a connection string: each secret of the given string shows as the mask, each other
// value as it was given, and a dbname holding a connection string as that string's own display (or the mask,
// when it cannot be read). When this holds nothing of a secret can show.
bool ShowsAsGiven(const std::string& Display, const std::string& Given, int Depth) {
    char* Why = nullptr;
    PQconninfoOption* Shown = PQconninfoParse(Display.c_str(), &Why);
    if (Why) PQfreemem(Why);
    Why = nullptr;
    PQconninfoOption* Parsed = PQconninfoParse(Given.c_str(), &Why);
    if (Why) PQfreemem(Why);
    bool Holds = Shown != nullptr && Parsed != nullptr;
    for (PQconninfoOption* S = Shown; Holds && S && S->keyword; ++S) {
        if (!S->val) continue;
        const PQconninfoOption* G = Parsed;
        while (G->keyword && std::strcmp(G->keyword, S->keyword) != 0) ++G;
        if (!G->keyword || !G->val) {
            Holds = false; // a value the given string did not have
        } else if (G->dispchar && G->dispchar[0] == '*') {
            Holds = std::strcmp(S->val, "********") == 0;
        } else if (std::strcmp(S->keyword, "dbname") == 0 && (IsURI(G->val) || std::strchr(G->val, '=') != nullptr)) {
            Holds = std::strcmp(S->val, "********") == 0 || (Depth == 0 && ShowsAsGiven(S->val, G->val, 1));
        } else {
            Holds = std::strcmp(S->val, G->val) == 0;
        }
    }
    if (Shown) PQconninfoFree(Shown);
    if (Parsed) PQconninfoFree(Parsed);
    return Holds;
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
    if (ShowsAsGiven(Shown, Given, 0)) return 0;
    std::vector<std::string> Secrets, Keys, Open{"********"};
    Gather(Given, Secrets, Keys, Open, 0);
    // What is left of the display once every open piece is taken out is the glue between them (blanks, quotes): a
    // piece of a password there came from nowhere but the password. Pieces overlap (a value may hold a key word,
    // a key word may start with a short value), so the display is taken apart twice: key words first, and every
    // piece longest first. Only what both leave counts.
    auto Without = [&Shown](std::vector<std::vector<std::string>> Passes) {
        std::string Rest = Shown;
        for (auto& Pieces : Passes) {
            std::sort(Pieces.begin(), Pieces.end(), [](const std::string& A, const std::string& B) {
                return A.size() > B.size();
            });
            for (const std::string& Piece : Pieces) {
                if (Piece.empty()) continue;
                for (size_t At = Rest.find(Piece); At != std::string::npos; At = Rest.find(Piece, At + 1))
                    Rest.replace(At, Piece.size(), 1, '\0');
            }
        }
        return Rest;
    };
    std::vector<std::string> All = Open;
    All.insert(All.end(), Keys.begin(), Keys.end());
    const std::string KeysFirst = Without({Keys, Open}), LongestFirst = Without({All});
    // The display's own syntax (quotes, backslashes, blanks) is glue, never a secret: a piece counts by its other
    // characters, four of them at least.
    auto Bare = [](const std::string& S) {
        std::string B;
        for (char C : S)
            if (C != '\'' && C != '\\' && C != ' ') B += C;
        return B;
    };
    const std::string KeysFirstBare = Bare(KeysFirst), LongestFirstBare = Bare(LongestFirst);
    for (const std::string& Given : Secrets) {
        const std::string Secret = Bare(Given);
        for (size_t Len = 4; Len <= Secret.size() && Len <= 24; ++Len)
            for (size_t At = 0; At + Len <= Secret.size(); ++At)
                if (KeysFirstBare.find(Secret.substr(At, Len)) != std::string::npos &&
                    LongestFirstBare.find(Secret.substr(At, Len)) != std::string::npos)
                    std::abort();
    }
    return 0;
}
