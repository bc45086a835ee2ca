// A grid on an inherited form: written against the ancestor form's grid, it stores its columns only where they
// differ from the ancestor's, and reading the ancestor's stream and then its own gives back its columns.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "runtime/OrvDBGrids.h"

using namespace orv;

namespace {

std::string Describe(TOrvCustomDBGrid* Grid) {
    TOrvDBGridColumns* Cols = Grid->GetColumns();
    // Default columns are rebuilt by each layout; only a customised set is the form's own.
    if (Cols->GetState() == csDefault) return "default";
    std::string S = "customised:";
    for (int I = 0; I < Cols->Count(); ++I)
        S += " " + Cols->GetColumn(I)->GetFieldName() + "/" + std::to_string(Cols->GetColumn(I)->GetTrueWidth());
    return S;
}

void Customise(TOrvDBGrid& Grid, std::initializer_list<const char*> Names) {
    for (const char* Name : Names) Grid.GetColumns()->Add()->SetFieldName(Name);
}

std::string Text(host::TMemoryStream& Binary) {
    Binary.SetPosition(0);
    host::TMemoryStream Out;
    host::ObjectBinaryToText(&Binary, &Out);
    return std::string(reinterpret_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.GetSize()));
}

TEST(InheritedFormStream, ColumnsAreWrittenOnlyWhereTheyDifferFromTheAncestors) {
    using Setup = std::function<void(TOrvDBGrid&)>;
    struct Case {
        const char* What;
        Setup Ancestor, Descendant;
        bool Written;
    } Cases[] = {
        {"both default", [](TOrvDBGrid&) {}, [](TOrvDBGrid&) {}, false},
        {"same customised columns", [](TOrvDBGrid& G) { Customise(G, {"ID", "NAME"}); },
         [](TOrvDBGrid& G) { Customise(G, {"ID", "NAME"}); }, false},
        {"a width changed", [](TOrvDBGrid& G) { Customise(G, {"ID", "NAME"}); },
         [](TOrvDBGrid& G) {
             Customise(G, {"ID", "NAME"});
             G.GetColumns()->GetColumn(1)->SetWidth(120);
         },
         true},
        {"a column more", [](TOrvDBGrid& G) { Customise(G, {"ID"}); },
         [](TOrvDBGrid& G) { Customise(G, {"ID", "CITY"}); }, true},
        {"customised over default", [](TOrvDBGrid&) {}, [](TOrvDBGrid& G) { Customise(G, {"CITY"}); }, true},
        {"back to default columns", [](TOrvDBGrid& G) { Customise(G, {"ID"}); }, [](TOrvDBGrid&) {}, true},
    };
    for (const Case& C : Cases) {
        TOrvDBGrid Ancestor(nullptr), Descendant(nullptr);
        Ancestor.SetName("Grid1");
        Descendant.SetName("Grid1");
        C.Ancestor(Ancestor);
        C.Descendant(Descendant);

        host::TMemoryStream AncestorStream;
        AncestorStream.WriteComponent(&Ancestor);
        host::TMemoryStream Delta;
        {
            host::TWriter Writer(&Delta);
            Writer.WriteDescendent(&Descendant, &Ancestor);
        }
        EXPECT_EQ(Text(Delta).find("Columns") != std::string::npos, C.Written) << C.What << "\n" << Text(Delta);

        // Loading an inherited form: the ancestor's stream first, then the form's own.
        TOrvDBGrid Read(nullptr);
        AncestorStream.SetPosition(0);
        AncestorStream.ReadComponent(&Read);
        Delta.SetPosition(0);
        Delta.ReadComponent(&Read);
        EXPECT_EQ(Describe(&Read), Describe(&Descendant)) << C.What;
    }
}

} // namespace
