/*
 * Moves whole forms between disk and memory streams, so the file is touched in one read or one
 * write. LoadForm turns text into the binary stream before it reads components; SaveForm streams
 * to binary first and converts that to text when the name asks for it.
 */
#include "FormFiles.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/Classes.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"

namespace orvdesign {

namespace {
bool EndsWith(const std::string& S, const char* Tail) {
    const size_t N = std::strlen(Tail);
    // The size test keeps the subtraction from wrapping: "a.txt" compares from 5 - 4 = 1, while
    // "txt" fails at once.
    return S.size() >= N && S.compare(S.size() - N, N, Tail) == 0;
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
    // Content decides, not the name; anything without the signature is parsed as text.
    const bool IsBinary = File.GetSize() >= 4 && std::memcmp(File.Memory(), "TPF0", 4) == 0;
    std::unique_ptr<host::TForm> Form(new host::TForm(nullptr));
    try {
        if (!IsBinary) host::ObjectTextToBinary(&File, &Binary);
        host::TMemoryStream& From = IsBinary ? File : Binary;
        // Conversion leaves Binary at its end, so reading needs the rewind.
        From.SetPosition(0);
        From.ReadComponent(Form.get());
    } catch (const host::Exception& E) {
        throw host::EReadError(FileName + ": " + E.Message());
    }
    // The application frees what is left open at the end, as it does for its other forms.
    host::Application->InsertComponent(Form.get());
    return Form.release();
}

void SaveForm(host::TComponent* Root, const std::string& FileName) {
    host::TMemoryStream Binary;
    Binary.WriteComponent(Root);
    host::TMemoryStream Text;
    if (EndsWith(FileName, ".txt")) {
        Binary.SetPosition(0);
        host::ObjectBinaryToText(&Binary, &Text);
    }
    // Beside the target, so the rename stays within one file system.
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
