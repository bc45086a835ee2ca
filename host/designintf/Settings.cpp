// The per-user settings file of designer windows: "[Key\Section]" headers and "Name=Value" lines.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/DesignIntf.h"

namespace host {

// Keeps designer settings in memory between one load and an explicit save. The constructor parses
// the whole file into FAll, a map from full section header to name and value pairs, where sections
// of other keys are kept too. The Read methods answer from that map and the Write methods change
// it and set FDirty. Nothing written reaches the disk until UpdateFile runs, which puts the whole
// map back.
std::string TDesignSettings::FileName() {
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    std::string Dir;
    if (Config != nullptr && Config[0] == '/') {
        Dir = Config;
    } else {
        const char* Home = std::getenv("HOME");
        Dir = std::string(Home != nullptr ? Home : "/tmp") + "/.config";
    }
    return Dir + "/orvdesign/settings.ini";
}

// A missing file yields no lines, so reads then give their defaults. Lines before the first
// header, without '=' or starting with '=' are skipped and so are not written back by UpdateFile.
// "A=B=C" is stored as name "A", value "B=C", and a repeated name keeps its last value.
TDesignSettings::TDesignSettings(std::string Key) : FKey(std::move(Key)) {
    std::ifstream In(FileName());
    std::string Line, Section;
    while (std::getline(In, Line)) {
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') {
            Section = Line.substr(1, Line.size() - 2);
            continue;
        }
        const size_t Eq = Line.find('=');
        if (Section.empty() || Eq == std::string::npos || Eq == 0) continue;
        FAll[Section][Line.substr(0, Eq)] = Line.substr(Eq + 1);
    }
}

namespace {
std::string SectionName(const std::string& Key, const std::string& Section) { return Key + "\\" + Section; }
} // namespace

int TDesignSettings::ReadInteger(const std::string& Section, const std::string& Name, int Default) const {
    auto S = FAll.find(SectionName(FKey, Section));
    if (S == FAll.end()) return Default;
    auto V = S->second.find(Name);
    if (V == S->second.end()) return Default;
    const int64_t N = StrToIntDef(V->second, Default);
    // A number such as 3000000000 gives Default instead of being cut down to int.
    return N < INT32_MIN || N > INT32_MAX ? Default : static_cast<int>(N);
}

bool TDesignSettings::ReadBool(const std::string& Section, const std::string& Name, bool Default) const {
    auto S = FAll.find(SectionName(FKey, Section));
    if (S == FAll.end()) return Default;
    auto V = S->second.find(Name);
    if (V == S->second.end()) return Default;
    if (V->second == "1" || SameText(V->second, "True")) return true;
    if (V->second == "0" || SameText(V->second, "False")) return false;
    // Other text, such as "2", counts as unreadable and gives Default.
    return Default;
}

void TDesignSettings::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
    FAll[SectionName(FKey, Section)][Name] = std::to_string(Value);
    FDirty = true;
}

void TDesignSettings::WriteBool(const std::string& Section, const std::string& Name, bool Value) {
    // One character assigned: a literal assigned here gives GCC 12 a false -Wrestrict at -O3.
    FAll[SectionName(FKey, Section)][Name].assign(1, Value ? '1' : '0');
    FDirty = true;
}

void TDesignSettings::UpdateFile() {
    if (!FDirty) return;
    const std::filesystem::path Path(FileName());
    std::error_code Ec;
    // An error here is not tested by itself: without the directory the stream below fails to open,
    // and the check after the flush throws.
    std::filesystem::create_directories(Path.parent_path(), Ec);
    // The temporary file lies in the target's directory, so the rename stays on one file system
    // and the old settings remain until the new ones are complete.
    const std::string Temp = Path.string() + ".tmp";
    {
        std::ofstream Out(Temp, std::ios::trunc);
        for (const auto& [Section, Values] : FAll) {
            Out << '[' << Section << "]\n";
            for (const auto& [Name, Value] : Values) Out << Name << '=' << Value << '\n';
        }
        // Buffered write errors show in the stream state only after the flush.
        Out.flush();
        if (!Out) throw EDesignError("Cannot write the settings file " + Temp);
    }
    std::filesystem::rename(Temp, Path, Ec);
    if (Ec) {
        std::remove(Temp.c_str());
        throw EDesignError("Cannot write the settings file " + Path.string() + ": " + Ec.message());
    }
    // Cleared last, so that after an exception another UpdateFile tries again.
    FDirty = false;
}

} // namespace host
