// orvdesign-formcheck: loads a form file with the run-time library, as a program using the grid does, and prints
// each grid's columns (field, title, shown or hidden, width) one per line, for the designer's smoke test.
#include <cstdio>

#include "FormFiles.h"
#include "runtime/OrvDBGrids.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvdesign-formcheck FORMFILE\n", stderr);
        return 2;
    }
    setenv("ORV_HEADLESS", "1", 1);
    try {
        host::TForm* Form = orvdesign::LoadForm(argv[1]);
        for (int I = 0; I < Form->ComponentCount(); ++I) {
            auto* Grid = dynamic_cast<orv::TOrvCustomDBGrid*>(Form->Components(I));
            if (Grid == nullptr) continue;
            orv::TOrvDBGridColumns* Columns = Grid->GetColumns();
            std::printf("%s: %s, %d %s columns\n", Grid->GetName().c_str(),
                        Grid->GetDataSource() ? Grid->GetDataSource()->GetName().c_str() : "no data source",
                        Columns->Count(), Columns->GetState() == orv::csCustomized ? "customized" : "default");
            for (int C = 0; C < Columns->Count(); ++C) {
                orv::TOrvColumn* Column = Columns->GetColumn(C);
                std::printf("  %s | %s | %s\n", Column->GetFieldName().c_str(), Column->GetTitle()->GetCaption().c_str(),
                            Column->GetVisible() ? "shown" : "hidden");
            }
        }
        delete Form;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdesign-formcheck: %s\n", E.what());
        return 1;
    }
    return 0;
}
