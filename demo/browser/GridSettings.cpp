// The grid settings beside a column file, and the columns dialog.
#include "GridSettings.h"

#include <cstdlib>
#include <filesystem>

#include "host/Classes.h"
#include "host/SysUtils.h"
#include "runtime/dialogs/OrvDBColumnsDialog.h"

namespace demo {

// The grid settings that belong with a column file but are no part of it (frozen columns, lines per row), kept in a
// small text file beside it: "FixedCols=1" and "LinesCount=2", one a line.
std::string GridSettingsPath(const std::string& ColumnFile) {
    return ColumnFile + ".grid";
}

void SaveGridSettings(orv::TOrvCustomDBGrid* Grid, const std::string& Path) {
    host::TStringList Lines;
    Lines.Add("FixedCols=" + std::to_string(Grid->GetFixedCols()));
    Lines.Add("LinesCount=" + std::to_string(Grid->GetLinesCount()));
    Lines.SaveToFile(Path);
}

// A missing file leaves the grid as it is (a column file saved by another program); a line the demo cannot read
// is refused with its file and line before any setting changes.
void LoadGridSettings(orv::TOrvCustomDBGrid* Grid, const std::string& Path) {
    std::error_code Ec;
    if (!std::filesystem::exists(Path, Ec)) return;
    host::TStringList Lines;
    Lines.LoadFromFile(Path);
    int FixedCols = Grid->GetFixedCols(), LinesCount = Grid->GetLinesCount();
    for (int I = 0; I < Lines.Count(); ++I) {
        const std::string Line = host::Trim(Lines.Get(I));
        if (Line.empty()) continue;
        const size_t Eq = Line.find('=');
        const std::string Key = Eq == std::string::npos ? Line : host::Trim(Line.substr(0, Eq));
        const std::string Text = Eq == std::string::npos ? "" : host::Trim(Line.substr(Eq + 1));
        char* End = nullptr;
        const long Value = std::strtol(Text.c_str(), &End, 10);
        const bool Number = !Text.empty() && *End == '\0' && Value >= 0 && Value <= 1000;
        if (Key == "FixedCols" && Number)
            FixedCols = static_cast<int>(Value);
        else if (Key == "LinesCount" && Number && Value >= 1)
            LinesCount = static_cast<int>(Value);
        else
            throw host::Exception(Path + " line " + std::to_string(I + 1) + ": \"" + Line +
                                  "\" is no grid setting (FixedCols=N or LinesCount=N)");
    }
    Grid->SetFixedCols(FixedCols);
    Grid->SetLinesCount(LinesCount);
}

void ShowColumnsDialog(orv::TOrvDBGrid* Grid) {
    orv::TOrvDBColumnsDialog Dialog(nullptr);
    Dialog.SetDBGrid(Grid);
    Dialog.Execute();
}

} // namespace demo
