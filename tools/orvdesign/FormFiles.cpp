/*
 * Reads a form from a binary or text file into a new form object and writes one back in the format
 * its file name asks for, both by way of memory streams. Loading decides by the first bytes, turns
 * text into binary and lets the component reader fill the form. Saving streams the component to
 * binary and, when the wanted Visible differs from the live form's, corrects that one line in the
 * text and converts back. The result goes to a temporary file that is renamed over the old one
 * last.
 */
#include "FormFiles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "host/Classes.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "host/classes/TypInfo.h"

namespace orvdesign {

namespace {
bool EndsWith(const std::string& S, const char* Tail) {
    const size_t N = std::strlen(Tail);
    return S.size() >= N && S.compare(S.size() - N, N, Tail) == 0;
}
// The root's own Visible line in the text form set to Visible (none when that is the default, as the writer does):
// the root's property lines are the ones indented by two spaces before its first nested object.
std::string WithVisible(const std::string& Text, bool Visible, bool IsDefault) {
    std::istringstream In(Text);
    std::string Line, Out;
    bool InRoot = false, Done = false;
    while (std::getline(In, Line)) {
        // Exactly two spaces mark the root's own lines: "  Left = 8" is the root's, "    Left = 8"
        // belongs to an object inside it.
        const bool Property = Line.size() > 2 && Line.compare(0, 2, "  ") == 0 && Line[2] != ' ';
        const bool Nested = Property && (Line.compare(2, 7, "object ") == 0 || Line.compare(2, 10, "inherited ") == 0 ||
                                         Line.compare(2, 7, "inline ") == 0);
        // The new line goes in before the first nested object or, without one, before the root's
        // "end". Done then keeps everything after that point unchanged.
        if (InRoot && !Done && (Nested || Line == "end")) {
            if (!IsDefault) Out += std::string("  Visible = ") + (Visible ? "True" : "False") + "\n";
            Done = true;
        }
        if (!InRoot && Line.rfind("object ", 0) == 0) InRoot = true;
        else if (InRoot && !Done && Property && Line.compare(2, 10, "Visible = ") == 0) continue;
        Out += Line + "\n";
    }
    return Out;
}
} // namespace

host::TForm* LoadForm(const std::string& FileName) {
    host::TMemoryStream File;
    try {
        File.LoadFromFile(FileName);
    } catch (const host::Exception& E) {
        throw host::EReadError(FileName + ": " + E.Message());
    }
    host::TMemoryStream Binary;
    const bool IsBinary = File.GetSize() >= 4 && std::memcmp(File.Memory(), "TPF0", 4) == 0;
    // Until the form is fully read it belongs to this pointer, which frees it when the conversion
    // or the reading raises.
    std::unique_ptr<host::TForm> Form(new host::TForm(nullptr));
    try {
        if (!IsBinary) host::ObjectTextToBinary(&File, &Binary);
        host::TMemoryStream& From = IsBinary ? File : Binary;
        From.SetPosition(0);
        From.ReadComponent(Form.get());
    } catch (const host::Exception& E) {
        throw host::EReadError(FileName + ": " + E.Message());
    }
    // The application frees what is left open at the end, as it does for its other forms.
    host::Application->InsertComponent(Form.get());
    return Form.release();
}

void SaveForm(host::TComponent* Root, const std::string& FileName, std::optional<bool> Visible) {
    host::TMemoryStream Binary;
    Binary.WriteComponent(Root);
    host::TMemoryStream Text;
    auto* Form = dynamic_cast<host::TCustomForm*>(Root);
    const bool Patch = Form != nullptr && Visible.has_value() && Form->GetVisible() != *Visible;
    if (EndsWith(FileName, ".txt") || Patch) {
        Binary.SetPosition(0);
        host::ObjectBinaryToText(&Binary, &Text);
    }
    if (Patch) {
        const host::TPropInfo* Prop = host::GetPropInfo(Form, "Visible");
        // When the property or its default is not known this is false, and the line is written out
        // in full.
        const bool IsDefault = Prop != nullptr && Prop->Default && (*Prop->Default != 0) == *Visible;
        const std::string Fixed = WithVisible(std::string(reinterpret_cast<const char*>(Text.Memory()),
                                                          static_cast<size_t>(Text.GetSize())), *Visible, IsDefault);
        Text.Clear();
        Text.Write(Fixed.data(), static_cast<int64_t>(Fixed.size()));
        Text.SetPosition(0);
        // The binary stream is made again from the corrected text, so the change reaches a binary
        // file as well as a text one.
        Binary.Clear();
        host::ObjectTextToBinary(&Text, &Binary);
    }
    // The temporary file stands beside the target, so the rename stays within one directory, and a
    // failed write leaves the old file as it was.
    const std::string Temporary = FileName + ".saving";
    try {
        (EndsWith(FileName, ".txt") ? Text : Binary).SaveToFile(Temporary);
    } catch (const host::Exception& E) {
        std::remove(Temporary.c_str());
        throw host::EWriteError(FileName + ": " + E.Message());
    }
    if (std::rename(Temporary.c_str(), FileName.c_str()) != 0) {
        std::remove(Temporary.c_str());
        throw host::EWriteError(FileName + ": cannot replace the file");
    }
}

} // namespace orvdesign
