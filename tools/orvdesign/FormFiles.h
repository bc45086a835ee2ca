// Form files as the designer reads and writes them: the binary component stream (signature TPF0) or its text form.
#pragma once

#include <optional>
#include <string>

#include "host/Forms.h"

namespace orvdesign {

// A new form (owned by the application) read from FileName, binary or text whichever the file holds. On bad input
// raises EReadError naming the file, and no form is left behind.
host::TForm* LoadForm(const std::string& FileName);
// Writes Root to FileName: the text form when the name ends in ".txt", else the binary form. The file is replaced
// only once the whole form has been written (EWriteError naming the file otherwise). Visible, when given, is the
// form's own Visible as the file keeps it: at design time the form's window shows and hides as the person works,
// which is no change of the form.
void SaveForm(host::TComponent* Root, const std::string& FileName, std::optional<bool> Visible = std::nullopt);

} // namespace orvdesign
