// The designer's own palette pages and the SQLite table's table-name editor.
#include "StandardComponents.h"

#include "host/DesignIntf.h"
#include "host/db/SQLite.h"

namespace orvdesign {

using namespace host;

namespace {

// A SQLite table's TableName offers the tables of its connection's file (connecting for a moment if need be).
class TSQLiteTableNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override { return {paValueList, paSortList, paMultiSelect, paRevertable}; }
    void GetValues(const TGetStrProc& Proc) override {
        auto* Table = dynamic_cast<TSQLiteTable*>(GetComponent(0));
        TSQLiteDatabase* Db = Table ? Table->GetDatabase() : nullptr;
        if (Db == nullptr || Db->GetFileName().empty()) return;
        const bool WasConnected = Db->GetConnected();
        TStringList Names;
        if (!WasConnected) Db->Open();
        try {
            Db->GetTableNames(&Names);
        } catch (...) {
            if (!WasConnected) Db->Close();
            throw;
        }
        if (!WasConnected) Db->Close();
        for (int I = 0; I < Names.Count(); ++I) Proc(Names.Get(I));
    }
};

} // namespace

void RegisterStandardComponents() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    // A class this host build lacks leaves its page without it, not the designer without a palette.
    auto Page = [](const char* Name, std::initializer_list<const char*> Classes) {
        for (const char* C : Classes) try {
                RegisterComponents(Name, {C});
            } catch (const EDesignError&) {
                // not streamable in this host build: a form could not keep it
            }
    };
    Page("Data Access", {"TSQLiteDatabase", "TSQLiteTable", "TSQLiteQuery", "TDataSource"});
    Page("Standard", {"TLabel", "TEdit", "TButton", "TCheckBox", "TPanel"});
    RegisterPropertyEditor(TPropertyType::String(), "TSQLiteTable", "TableName",
                           PropertyEditorOf<TSQLiteTableNameProperty>());
}

} // namespace orvdesign
