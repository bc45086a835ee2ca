// The default component editor: double-click hands the component's published properties to EditProperty.
#include "host/DesignIntf.h"

namespace host {

void TDefaultEditor::Edit() {
    TComponent* C = GetComponent();
    const TClassInfo* Info = C != nullptr ? GetClassInfo(C) : nullptr;
    if (Info == nullptr) return;
    bool Continue = true;
    for (const TPropInfo* P : Info->Properties()) {
        if (!Continue) break;
        if (P->Kind == TPropKind::Method) continue;
        std::unique_ptr<TPropertyEditor> Editor = GetPropertyEditor(GetDesigner(), {C}, P->Name);
        EditProperty(Editor.get(), Continue);
    }
}

} // namespace host
