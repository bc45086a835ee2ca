// The component writer and reader of the host's binary component stream format.
//
// Sections: values (writer) - properties and components (writer) - values (reader) - properties and components
// (reader) - references - defined properties of the class library's own classes.
#include "host/classes/Filer.h"

#include <algorithm>
#include <unordered_set>
#include <cstdio>
#include <cstring>

#include "host/classes/Encoding_p.h"
#include "host/classes/ScopeGuard.h"

namespace host {

namespace {

// SkipValue, ReadProperties, ReadCollection and ReadComponent count on the same FDepth, so mixed
// nesting adds up. A component takes two levels while its own properties are read and one while
// its children are. The limit keeps a deeply nested stream from exhausting the call stack.
constexpr int kMaxDepth = 128; // nesting of lists, collections and components the reader accepts

TFindGlobalComponent& GlobalFinder() {
    // A local static is built on first use, so a finder can be installed from another file's
    // static initialiser. SetFindGlobalComponent and FindGlobalComponent share it through the
    // returned reference.
    static TFindGlobalComponent finder;
    return finder;
}

// The length of the valid UTF-8 sequence at Text[I] and its code point, 0 when none starts there.
size_t Utf8Sequence(std::string_view Text, size_t I, uint32_t& Cp) {
    const auto B = static_cast<uint8_t>(Text[I]);
    size_t N = B < 0x80 ? 1 : (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : (B & 0xF8) == 0xF0 ? 4 : 0;
    if (N == 0 || I + N > Text.size()) return 0;
    // The mask strips the length marker from the lead byte: 0x7F >> N leaves 0x1F for two bytes,
    // 0x0F for three and 0x07 for four.
    Cp = N == 1 ? B : B & (0x7F >> N);
    for (size_t K = 1; K < N; ++K) {
        const auto C = static_cast<uint8_t>(Text[I + K]);
        if ((C & 0xC0) != 0x80) return 0;
        Cp = (Cp << 6) | (C & 0x3F);
    }
    // The least code point each length may encode, indexed by N. It rejects overlong forms: C0 AF
    // decodes to 0x2F, which is below 0x80.
    static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Cp < Least[N] || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
    return N;
}

// Characters that move the cursor, change the terminal's state or reorder the text around them.
bool IsControlOrDirection(uint32_t Cp) {
    return Cp < 0x20 || (Cp >= 0x7F && Cp < 0xA0) || Cp == 0x061C || Cp == 0x200E || Cp == 0x200F ||
           (Cp >= 0x2028 && Cp <= 0x202E) || (Cp >= 0x2066 && Cp <= 0x2069) || Cp == 0xFEFF;
}

// Escapes as MessageText does, cut after MaxChars characters (0: never).
std::string EscapedText(std::string_view Text, int MaxChars) {
    static const char* Hex = "0123456789ABCDEF";
    std::string Out;
    int Chars = 0;
    for (size_t I = 0; I < Text.size(); ++Chars) {
        // Tested only while input is left, so a text of exactly MaxChars characters gets no dots.
        // An escape counts as one character, however many it prints.
        if (MaxChars > 0 && Chars == MaxChars) return Out + "...";
        uint32_t Cp = 0;
        const size_t N = Utf8Sequence(Text, I, Cp);
        if (N == 0) {
            const auto B = static_cast<uint8_t>(Text[I++]);
            Out += "\\x";
            Out += Hex[B >> 4];
            Out += Hex[B & 15];
        } else if (Cp == '\\') {
            // Doubling the backslash keeps the result unambiguous: text that already contains \x41
            // cannot be mistaken for an escaped byte.
            Out += "\\\\";
            I += N;
        } else if (IsControlOrDirection(Cp)) {
            char Buf[16];
            std::snprintf(Buf, sizeof Buf, "\\u{%04X}", static_cast<unsigned>(Cp));
            Out += Buf;
            I += N;
        } else {
            Out.append(Text.substr(I, N));
            I += N;
        }
    }
    return Out;
}

// A setter's message may quote the value it refused, which came from the stream.
std::string SetterMessage(const Exception& E) {
    return EscapedText(E.Message(), 0);
}

// Looks a class up by a name read from a stream; the message quotes the name escaped.
const TClassInfo& StreamClass(const std::string& ClassName) {
    const TClassInfo* Info = GetClass(ClassName);
    if (Info == nullptr) throw EClassNotFound("Class " + MessageText(ClassName) + " not found");
    return *Info;
}

} // namespace

std::string MessageText(std::string_view Text) {
    return EscapedText(Text, 64);
}

// An empty Finder removes the current one, after which FindGlobalComponent returns nil for each
// name.
void SetFindGlobalComponent(TFindGlobalComponent Finder) {
    GlobalFinder() = std::move(Finder);
}

TComponent* FindGlobalComponent(const std::string& Name) {
    auto& f = GlobalFinder();
    return f ? f(Name) : nullptr;
}

TFiler::TFiler(TStream* Stream) : FStream(Stream) {
    if (Stream == nullptr) throw EInvalidArgument("A filer needs a stream");
}

// --- Values (writer) -----------------------------------------------------------------------------------------------

void TWriter::WriteSignature() {
    Write("TPF0", 4);
}

void TWriter::WritePrefix(TFilerFlags Flags, int ChildPos, bool Always) {
    if (Flags.Empty() && !Always) return;
    // The high four bits mark a prefix and the low four carry the flags. ReadPrefix tells this
    // byte from a class name's length by the value 0xF0 alone, so a name of 240 or more characters
    // needs a prefix even without flags. That is what Always is for.
    uint8_t b = static_cast<uint8_t>(0xF0 | (Flags.Raw() & 0x0F));
    Write(&b, 1);
    if (Flags.Contains(ffChildPos)) WriteInteger(ChildPos);
}

void TWriter::WriteValue(TValueType Value) {
    uint8_t b = Value;
    Write(&b, 1);
}

// Picks the smallest type that holds the value, so the type written depends on the number and not
// on the property: 100 takes one byte, 300 goes as vaInt16 with the bytes 2C 01. Readers must
// accept each width, as ReadInteger does.
void TWriter::WriteInteger(int64_t Value) {
    if (Value >= INT8_MIN && Value <= INT8_MAX) {
        WriteValue(vaInt8);
        int8_t v = static_cast<int8_t>(Value);
        Write(&v, 1);
    } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
        WriteValue(vaInt16);
        // The unsigned copy keeps the two's complement bits and makes the shifts independent of
        // the sign: -300 is 0xFED4 and goes out as D4 FE.
        uint16_t v = static_cast<uint16_t>(Value);
        uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        Write(b, 2);
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        uint32_t v = static_cast<uint32_t>(Value);
        uint8_t b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        Write(b, 4);
    } else {
        WriteValue(vaInt64);
        uint64_t v = static_cast<uint64_t>(Value);
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        Write(b, 8);
    }
}

static void PutInt32(TWriter& w, TStream* s, int32_t v) {
    (void)w;
    // A bare length with no value type before it, unlike WriteInteger. ReadLength reads it back.
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(u >> (8 * i));
    s->WriteBuffer(b, 4);
}

static int32_t CheckedLength(size_t n) {
    // The format's lengths are signed 32-bit numbers and the reader refuses negative ones, so a
    // larger size must fail here instead of wrapping.
    if (n > static_cast<size_t>(INT32_MAX)) throw EWriteError("Value too long for a component stream");
    return static_cast<int32_t>(n);
}

void TWriter::WriteBoolean(bool Value) {
    WriteValue(Value ? vaTrue : vaFalse);
}

void TWriter::WriteString(const std::string& Value) {
    // A one-byte string is read as the reading host's single-byte text, which differs between hosts: only ASCII
    // means the same everywhere. Everything else goes as UTF-16, the Unicode value every reader of the format reads.
    const bool ascii = std::all_of(Value.begin(), Value.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    if (!ascii) {
        std::string utf8; // bytes that are no UTF-8 are taken as Windows-1252 characters
        for (uint32_t cp : enc::DecodeUtf8Lenient(Value))
            AppendUtf8(utf8, cp);
        WriteWideString(utf8);
        return;
    }
    // The short form has a one-byte length: 255 characters still fit, while 256 switch to
    // vaLString with the length bytes 00 01 00 00.
    if (Value.size() <= 255) {
        WriteValue(vaString);
        uint8_t n = static_cast<uint8_t>(Value.size());
        Write(&n, 1);
    } else {
        WriteValue(vaLString);
        PutInt32(*this, FStream, CheckedLength(Value.size()));
    }
    Write(Value.data(), static_cast<int64_t>(Value.size()));
}

void TWriter::WriteUTF8Str(const std::string& Value) {
    WriteValue(vaUTF8String);
    PutInt32(*this, FStream, CheckedLength(Value.size()));
    Write(Value.data(), static_cast<int64_t>(Value.size()));
}

void TWriter::WriteWideString(const std::string& Value) {
    // The length written counts UTF-16 units, neither characters nor bytes. U+1F600 is written
    // with length 2 followed by the four bytes 3D D8 00 DE, so the reader doubles the length to
    // get the byte count.
    std::vector<uint16_t> units = enc::ToUtf16(Value);
    WriteValue(vaWString);
    PutInt32(*this, FStream, CheckedLength(units.size()));
    std::vector<uint8_t> b(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        b[2 * i] = static_cast<uint8_t>(units[i]);
        b[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    Write(b.data(), static_cast<int64_t>(b.size()));
}

// These four names have value types of their own and carry no text. The match ignores case, so
// "FALSE" comes back from ReadIdent as "False".
void TWriter::WriteIdent(const std::string& Ident) {
    if (SameText(Ident, "False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, "True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, "nil"))
        WriteValue(vaNil);
    else if (SameText(Ident, "Null"))
        WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteFloat(double Value) {
    WriteValue(vaExtended);
    uint8_t b[10];
    enc::DoubleToExtended(Value, b);
    Write(b, 10);
}

void TWriter::WriteSingle(float Value) {
    WriteValue(vaSingle);
    uint8_t b[4];
    std::memcpy(b, &Value, 4);
    Write(b, 4);
}

void TWriter::WriteDouble(double Value) {
    WriteValue(vaDouble);
    uint8_t b[8];
    std::memcpy(b, &Value, 8);
    Write(b, 8);
}

// The value is already an integer of ten-thousandths: 12.5 is passed as 125000, and ReadFloat
// divides by 10000 again.
void TWriter::WriteCurrency(int64_t ScaledBy10000) {
    WriteValue(vaCurrency);
    uint8_t b[8];
    std::memcpy(b, &ScaledBy10000, 8);
    Write(b, 8);
}

void TWriter::WriteDate(double Value) {
    WriteValue(vaDate);
    uint8_t b[8];
    std::memcpy(b, &Value, 8);
    Write(b, 8);
}

void TWriter::WriteBinary(const void* Data, int64_t Count) {
    // Checked before the type byte goes out, so a refused value leaves nothing of itself in the
    // stream.
    if (Count < 0 || Count > INT32_MAX) throw EWriteError("Binary value too long for a component stream");
    WriteValue(vaBinary);
    PutInt32(*this, FStream, static_cast<int32_t>(Count));
    Write(Data, Count);
}

void TWriter::WriteSetIdents(const std::vector<std::string>& Members) {
    WriteValue(vaSet);
    // An empty string ends the set, so an empty member name has to be left out or the reader would
    // stop there and take the remaining names for something else.
    for (const std::string& m : Members)
        if (!m.empty()) WriteStr(m);
    WriteStr("");
}

void TWriter::WriteListBegin() {
    WriteValue(vaList);
}
void TWriter::WriteListEnd() {
    // The reader peeks for this byte where the next element would begin. The same terminator
    // closes property lists, child lists, collections and their items.
    WriteValue(vaNull);
}

void TWriter::WriteStr(const std::string& Value) {
    // The length is a single byte. For a property the limit covers the whole dotted path, because
    // WritePropName puts FPropPath in front before it calls this.
    if (Value.size() > 255) throw EWriteError("Name too long for a component stream: " + Value.substr(0, 64) + "...");
    uint8_t n = static_cast<uint8_t>(Value.size());
    Write(&n, 1);
    Write(Value.data(), n);
}

void TWriter::WritePropName(const std::string& PropName) {
    WriteStr(FPropPath + PropName);
}

// --- Properties and components (writer) ----------------------------------------------------------------------------

void TWriter::WriteRootComponent(TComponent* ARoot) {
    WriteDescendent(ARoot, nullptr);
}

// Sets the state the whole run depends on before anything is written: WriteData finds the
// ancestors of children through FRootAncestor, and ComponentReference decides with FLookupRoot
// whether a name needs its owner in front. FAncestor starts as the root's ancestor and then
// follows the component or nested object being written.
void TWriter::WriteDescendent(TComponent* ARoot, TComponent* AAncestor) {
    if (ARoot == nullptr) throw EInvalidArgument("WriteComponent needs a component");
    FRoot = ARoot;
    FLookupRoot = ARoot;
    FRootAncestor = AAncestor;
    FAncestor = AAncestor;
    WriteSignature();
    WriteComponent(ARoot);
}

void TWriter::WriteComponent(TComponent* Component) {
    if (Component == nullptr) throw EInvalidArgument("WriteComponent needs a component");
    // The flag is cleared only by the call that set it, so a nested write of the same component
    // does not end the outer one's state. The guard also clears it when writing throws.
    bool wasWriting = Component->ComponentState().Contains(csWriting);
    Component->SetComponentStateFlag(csWriting, true);
    TScopeGuard endWriting([&] {
        if (!wasWriting) Component->SetComponentStateFlag(csWriting, false);
    });
    WriteData(Component);
}

// A component is laid out as optional prefix, class name, name, properties, terminator, children,
// terminator. Both terminators are written even when a list is empty, since ReadComponent expects
// them.
void TWriter::WriteData(TComponent* Component) {
    auto* ancestor = dynamic_cast<TComponent*>(FAncestor);
    TFilerFlags flags;
    if (ancestor != nullptr) flags.Include(ffInherited);
    std::string className = Component->ClassName();
    WritePrefix(flags, 0, className.size() >= 0xF0);
    WriteStr(className);
    WriteStr(Component->GetName());
    std::string savedPath = FPropPath;
    // A component's property names start at its own level, so a path left from an enclosing object
    // must not be put before them. The saved path comes back at the end.
    FPropPath.clear();
    WriteProperties(Component);
    WriteListEnd();
    TPersistent* savedAncestor = FAncestor;
    Component->GetChildren(
        [&](TComponent* child) {
            // A child is paired with the ancestor's component of the same name. An unnamed or
            // unmatched child gets no ancestor, so it is written without ffInherited and compared
            // with the defaults.
            TComponent* childAncestor = nullptr;
            if (FRootAncestor != nullptr && !child->GetName().empty())
                childAncestor = FRootAncestor->FindComponent(child->GetName());
            FAncestor = childAncestor;
            WriteComponent(child);
        },
        FRoot);
    // The callback above changed FAncestor for each child, and the caller still needs its own for
    // what it writes next.
    FAncestor = savedAncestor;
    WriteListEnd();
    FPropPath = savedPath;
}

// Published properties go first, filtered by IsStored and then by the comparison in WriteProperty.
// DefineProperties follows and calls back into this writer for data that is not published, such as
// the lines of a TStrings.
void TWriter::WriteProperties(TPersistent* Instance) {
    if (Instance == nullptr) return;
    const TClassInfo* info = GetClassInfo(Instance);
    if (info != nullptr)
        for (const TPropInfo* p : info->Properties())
            if (p->IsStored(Instance)) WriteProperty(Instance, *p);
    Instance->DefineProperties(this);
}

// A component of the form being written, or one without an owner, goes by its plain name; one
// owned elsewhere goes as "Owner.Name", such as "Data1.Query1". An empty result means it cannot be
// named, and WriteProperty then leaves the property out. ResolveFixups is the reading side.
std::string TWriter::ComponentReference(TComponent* Component) const {
    if (Component == nullptr) return {};
    if (Component == FLookupRoot || Component->Owner() == FLookupRoot || Component->Owner() == nullptr)
        return Component->GetName();
    if (Component->GetName().empty() || Component->Owner()->GetName().empty()) return {};
    return Component->Owner()->GetName() + "." + Component->GetName();
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop) {
    // With an ancestor of the same class, a value is compared with the ancestor's; otherwise with the default.
    TPersistent* anc = FAncestor;
    // Prop's accessors are about to be applied to the ancestor too, so it must be of the same
    // class as Instance.
    if (anc != nullptr && GetClassInfo(anc) != GetClassInfo(Instance)) anc = nullptr;
    switch (Prop.Kind) {
    case TPropKind::Integer:
    case TPropKind::Enumeration:
    case TPropKind::Boolean:
    case TPropKind::Set: {
        int64_t v = Prop.GetOrd(Instance);
        // An ancestor replaces the default as the yardstick: with default 0 and an ancestor value
        // of 5, a 0 must be written, or the reader would keep the 5. Without an ancestor, a
        // property that has no default is written whatever its value.
        if (anc != nullptr ? v == Prop.GetOrd(anc) : (Prop.Default && v == *Prop.Default)) return;
        WritePropName(Prop.Name);
        if (Prop.Kind == TPropKind::Boolean) {
            WriteBoolean(v != 0);
        } else if (Prop.Kind == TPropKind::Enumeration && Prop.Enum != nullptr && !Prop.Enum->Name(v).empty()) {
            WriteIdent(Prop.Enum->Name(v));
        } else if (Prop.Kind == TPropKind::Set) {
            // Members are written by name, so the stream does not depend on bit positions. Sets
            // are limited to 64 members, the width of the ordinal, and a set without enumeration
            // data is written empty.
            std::vector<std::string> members;
            auto bits = static_cast<uint64_t>(v);
            int count = Prop.Enum != nullptr ? std::min(Prop.Enum->Count(), 64) : 0;
            for (int i = 0; i < count; ++i)
                if (bits & (uint64_t{1} << i)) members.push_back(Prop.Enum->Name(i));
            WriteSetIdents(members);
        } else {
            std::string ident;
            if (Prop.Idents != nullptr && Prop.Idents->ToIdent(v, ident))
                WriteIdent(ident);
            else if (Prop.OrdUnsigned && Prop.OrdSize == 4)
                WriteInteger(static_cast<int32_t>(static_cast<uint32_t>(v)));
            else
                WriteInteger(v);
        }
        return;
    }
    case TPropKind::String: {
        std::string v = Prop.GetStr(Instance);
        // With an ancestor, an empty string is written when the ancestor's text is not empty; that
        // is how a cleared text overrides an inherited one.
        if (anc != nullptr ? v == Prop.GetStr(anc) : v.empty()) return;
        WritePropName(Prop.Name);
        WriteString(v);
        return;
    }
    case TPropKind::Float: {
        double v = Prop.GetFloat(Instance);
        if (anc != nullptr ? v == Prop.GetFloat(anc) : v == 0.0) return;
        WritePropName(Prop.Name);
        WriteFloat(v);
        return;
    }
    case TPropKind::Object: {
        TObject* obj = Prop.GetObject(Instance);
        if (obj == nullptr) return;
        TObject* ancObj = anc != nullptr ? Prop.GetObject(anc) : nullptr;
        // The order of the casts matters: components and collections are persistent objects too,
        // so the general case must come last. A component here is written as a reference by name
        // and not by its contents.
        if (auto* comp = dynamic_cast<TComponent*>(obj)) {
            std::string name = ComponentReference(comp);
            auto* ancComp = dynamic_cast<TComponent*>(ancObj);
            if (name.empty() || (ancComp != nullptr && SameText(ancComp->GetName(), comp->GetName()))) return;
            WritePropName(Prop.Name);
            WriteIdent(name);
        } else if (auto* coll = dynamic_cast<TCollection*>(obj)) {
            // A collection is written whole or not at all. One differing item brings out all of
            // them, because the reader clears the collection before it reads.
            if (anc != nullptr && CollectionsEqual(coll, dynamic_cast<TCollection*>(ancObj))) return;
            WritePropName(Prop.Name);
            WriteCollection(coll);
        } else if (auto* pers = dynamic_cast<TPersistent*>(obj)) {
            // The nested object gets no value of its own; its properties are written flat under
            // dotted names such as "Font.Size". The path and the ancestor are swapped together, so
            // each nested property is compared with the same property of the ancestor's nested
            // object. Both return to their old values at the end of the block.
            TValueHold path(FPropPath, FPropPath + Prop.Name + ".");
            TValueHold ancestor(FAncestor, dynamic_cast<TPersistent*>(ancObj));
            WriteProperties(pers);
        }
        return;
    }
    case TPropKind::Component: {
        auto* comp = dynamic_cast<TComponent*>(Prop.GetObject(Instance));
        auto* ancComp = anc != nullptr ? dynamic_cast<TComponent*>(Prop.GetObject(anc)) : nullptr;
        if (comp == nullptr) {
            // A nil reference is written only to undo one the ancestor has. Otherwise leaving the
            // property out already reads back as nil.
            if (ancComp != nullptr) {
                WritePropName(Prop.Name);
                WriteValue(vaNil);
            }
            return;
        }
        std::string name = ComponentReference(comp);
        if (name.empty() || (ancComp != nullptr && SameText(ancComp->GetName(), comp->GetName()))) return;
        WritePropName(Prop.Name);
        WriteIdent(name);
        return;
    }
    case TPropKind::Method:
        return;
    }
}

// Each item is an unnamed list of properties. The path is emptied because names inside an item
// start afresh, and the ancestor is dropped so that items are written against their defaults,
// complete enough to be rebuilt from nothing. A nil collection is written as an empty one.
void TWriter::WriteCollection(TCollection* Value) {
    WriteValue(vaCollection);
    if (Value != nullptr) {
        TValueHold path(FPropPath, std::string());
        TValueHold ancestor(FAncestor, static_cast<TPersistent*>(nullptr));
        for (int i = 0; i < Value->Count(); ++i) {
            WriteListBegin();
            WriteProperties(Value->GetItem(i));
            WriteListEnd();
        }
    }
    WriteListEnd();
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
    (void)ReadData;
    // The caller, a DefineProperties method, has already compared with the ancestor and passes the
    // outcome as HasData. The name must precede the value, which WriteData puts straight into this
    // writer.
    if (!HasData || !WriteData) return;
    WritePropName(Name);
    WriteData(this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData) {
    (void)ReadData;
    if (!HasData || !WriteData) return;
    // The length stands before the bytes in the stream but is known only after WriteData has run,
    // so the data is collected in memory first.
    TMemoryStream data;
    WriteData(&data);
    WritePropName(Name);
    WriteBinary(data.Memory(), data.GetSize());
}

// --- Values (reader) -----------------------------------------------------------------------------------------------

TReader::~TReader() = default;

// Refuses one more level of nesting past the limit (invariant 1); the caller holds FDepth for its nested read.
void TReader::CheckNestingDepth() {
    if (FDepth >= kMaxDepth) Error("Invalid stream format: values nested too deeply");
}

void TReader::Error(const std::string& Message) {
    // Throws on each call. Value-returning functions below rely on it and end their default case
    // here without a return.
    throw EReadError(Message);
}

int64_t TReader::Remaining() {
    int64_t pos = FStream->GetPosition();
    int64_t size = FStream->GetSize();
    return size > pos ? size - pos : 0;
}

void TReader::CheckRemaining(int64_t Count) {
    // Called with a length taken from the stream before a buffer of that size is allocated, so a
    // short stream that claims two gigabytes fails here and not in the allocation. Negative counts
    // are refused as well.
    if (Count < 0 || Count > Remaining()) Error("Invalid stream format: unexpected end of stream");
}

void TReader::ReadBytes(void* Buf, int64_t Count) {
    if (Count == 0) return;
    CheckRemaining(Count);
    if (FStream->Read(Buf, Count) != Count) Error("Stream read error");
}

uint8_t TReader::ReadByte() {
    uint8_t b = 0;
    if (FStream->Read(&b, 1) != 1) Error("Invalid stream format: unexpected end of stream");
    return b;
}

void TReader::ReadSignature() {
    char sig[4] = {};
    if (FStream->Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0)
        Error("Invalid stream format: not a component stream");
}

void TReader::ReadPrefix(TFilerFlags& Flags, int& ChildPos) {
    Flags = TFilerFlags();
    ChildPos = 0;
    uint8_t b = ReadByte();
    // Without the prefix mark the byte is already the length of the class name, so it is put back
    // for ReadStr. This needs a stream that can seek, as the peeking in NextValue and EndOfList
    // does.
    if ((b & 0xF0) != 0xF0) {
        FStream->Seek(-1, soCurrent);
        return;
    }
    Flags = TFilerFlags::FromRaw(b & 0x07);
    if (Flags.Contains(ffChildPos)) {
        int64_t v = ReadInteger();
        // ReadInteger accepts 64-bit values, so the range is checked before narrowing to int.
        if (v < INT32_MIN || v > INT32_MAX) Error("Invalid stream format: bad child position");
        ChildPos = static_cast<int>(v);
    }
}

TValueType TReader::ReadValue() {
    uint8_t b = ReadByte();
    // vaDouble is the highest type accepted. The check keeps the cast from producing a value that
    // the switches over TValueType have no case for.
    if (b > vaDouble) Error("Invalid stream format: unknown value type " + IntToStr(b));
    return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
    TValueType v = ReadValue();
    FStream->Seek(-1, soCurrent);
    return v;
}

// The byte peeked may be a name's length rather than a value type, so it is not checked as one.
bool TReader::EndOfList() {
    uint8_t b = ReadByte();
    FStream->Seek(-1, soCurrent);
    return b == vaNull;
}

void TReader::ReadListBegin() {
    if (ReadValue() != vaList) Error("Invalid stream format: list expected");
}

void TReader::ReadListEnd() {
    if (ReadValue() != vaNull) Error("Invalid stream format: end of list expected");
}

static int64_t LittleEndian(const uint8_t* b, int n) {
    // Starts with the last byte, the most significant, and does not extend the sign. Callers cast
    // to the width they read: D4 FE gives 0xFED4, which as int16_t is -300.
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return static_cast<int64_t>(v);
}

int64_t TReader::ReadInteger() {
    uint8_t b[8];
    switch (ReadValue()) {
    case vaInt8:
        ReadBytes(b, 1);
        return static_cast<int8_t>(b[0]);
    case vaInt16:
        ReadBytes(b, 2);
        return static_cast<int16_t>(LittleEndian(b, 2));
    case vaInt32:
        ReadBytes(b, 4);
        return static_cast<int32_t>(LittleEndian(b, 4));
    case vaInt64:
        ReadBytes(b, 8);
        return LittleEndian(b, 8);
    default:
        Error("Invalid property value: integer expected");
    }
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaTrue:
        return true;
    case vaFalse:
        return false;
    default:
        Error("Invalid property value: boolean expected");
    }
}

static int32_t ReadLength(TReader& r, TStream* s) {
    uint8_t b[4];
    // The result may be negative. Callers test it themselves or pass it to CheckRemaining, which
    // refuses it.
    if (s->Read(b, 4) != 4) throw EReadError("Invalid stream format: unexpected end of stream");
    (void)r;
    return static_cast<int32_t>(LittleEndian(b, 4));
}

std::string TReader::ReadString() {
    TValueType t = ReadValue();
    std::string bytes;
    int64_t n = 0;
    switch (t) {
    case vaString:
        n = ReadByte();
        break;
    case vaLString:
    case vaUTF8String:
        n = ReadLength(*this, FStream);
        break;
    case vaWString: {
        // Held in 64 bits so that doubling the count to bytes cannot overflow. The check against
        // the rest of the stream comes before either vector is allocated.
        int64_t count = ReadLength(*this, FStream);
        if (count < 0) Error("Invalid stream format: negative string length");
        CheckRemaining(count * 2);
        std::vector<uint8_t> raw(static_cast<size_t>(count * 2));
        ReadBytes(raw.data(), count * 2);
        std::vector<uint16_t> units(static_cast<size_t>(count));
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        return enc::FromUtf16(units);
    }
    default:
        Error("Invalid property value: string expected");
    }
    if (n < 0) Error("Invalid stream format: negative string length");
    CheckRemaining(n);
    // The buffer is sized only after n has been found to fit in the rest of the stream. A zero
    // length is valid and gives an empty string.
    bytes.resize(static_cast<size_t>(n));
    ReadBytes(bytes.data(), n);
    if (t == vaUTF8String) {
        // Valid UTF-8 stays as it is; a byte of a broken sequence is mended as its Windows-1252 character.
        std::string text;
        for (uint32_t cp : enc::DecodeUtf8Lenient(bytes))
            AppendUtf8(text, cp);
        return text;
    }
    // A one-byte string of another writer: UTF-8 when it is valid UTF-8, else Windows-1252.
    return enc::FromSingleByte(bytes);
}

std::string TReader::ReadStr() {
    uint8_t n = ReadByte();
    std::string s(n, '\0');
    ReadBytes(s.data(), n);
    return s;
}

std::string TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent:
        return ReadStr();
    case vaFalse:
        return "False";
    case vaTrue:
        return "True";
    case vaNil:
        return "nil";
    case vaNull:
        return "Null";
    default:
        Error("Invalid property value: identifier expected");
    }
}

double TReader::ReadFloat() {
    uint8_t b[10];
    // Whole numbers are accepted for a float property. The type is only peeked here because
    // ReadInteger reads the type byte itself; the other types are read by the second switch.
    switch (NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        return static_cast<double>(ReadInteger());
    default:
        break;
    }
    switch (ReadValue()) {
    case vaExtended:
        ReadBytes(b, 10);
        return enc::ExtendedToDouble(b);
    case vaDouble:
    case vaDate: {
        ReadBytes(b, 8);
        double d;
        std::memcpy(&d, b, 8);
        return d;
    }
    case vaSingle: {
        ReadBytes(b, 4);
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
    case vaCurrency:
        // The comma expression fills b before it is decoded. Eight bytes holding 125000 give 12.5.
        return static_cast<double>(LittleEndian((ReadBytes(b, 8), b), 8)) / 10000.0;
    default:
        Error("Invalid property value: number expected");
    }
}

std::vector<std::string> TReader::ReadSetIdents() {
    std::vector<std::string> members;
    for (;;) {
        std::string m = ReadStr();
        if (m.empty()) break;
        members.push_back(std::move(m));
    }
    return members;
}

void TReader::ReadBinary(std::vector<uint8_t>& Data) {
    // The type byte must have been consumed already, as DefineBinaryProperty does; this starts at
    // the length.
    int64_t n = ReadLength(*this, FStream);
    if (n < 0) Error("Invalid stream format: negative binary length");
    CheckRemaining(n);
    Data.resize(static_cast<size_t>(n));
    ReadBytes(Data.data(), n);
}

// Steps over exactly one value of whatever type, so that the next read begins at the next property
// name. ReadProperty relies on this when OnError chose to go on after an unknown property. Nested
// lists recurse under the shared depth limit.
void TReader::SkipValue() {
    CheckNestingDepth();
    TCounterHold nesting(FDepth);
    auto skip = [&](int64_t n) {
        // The check also catches a negative length, which would otherwise move the stream
        // backwards.
        CheckRemaining(n);
        FStream->Seek(n, soCurrent);
    };
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return;
    case vaList:
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        return;
    case vaInt8:
        skip(1);
        return;
    case vaInt16:
        skip(2);
        return;
    case vaInt32:
    case vaSingle:
        skip(4);
        return;
    case vaInt64:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        skip(8);
        return;
    case vaExtended:
        skip(10);
        return;
    case vaString:
    case vaIdent:
        skip(ReadByte());
        return;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        skip(ReadLength(*this, FStream));
        return;
    case vaWString:
        skip(int64_t{ReadLength(*this, FStream)} * 2);
        return;
    case vaSet:
        ReadSetIdents();
        return;
    case vaCollection:
        // Mirrors ReadCollection without creating items: an optional position number, then a list
        // of names each followed by a value. The names have no type byte, so they go through
        // ReadStr and only the values through SkipValue.
        while (!EndOfList()) {
            TValueType t = NextValue();
            if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadInteger();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    }
}

// --- Properties and components (reader) ----------------------------------------------------------------------------

bool TReader::HandleError(const std::string& Message) {
    // Stays false when no OnError is set, in which case the caller throws. A handler that returns
    // true obliges the caller to skip the value still waiting in the stream.
    bool handled = false;
    if (OnError) OnError(this, Message, handled);
    return handled;
}

void TReader::ReadProperties(TPersistent* Instance) {
    CheckNestingDepth();
    TCounterHold nesting(FDepth);
    // The instance's values follow each other as name and value until the terminator, which is
    // consumed here. Callers must not read it again.
    while (!EndOfList())
        ReadProperty(Instance);
    ReadListEnd();
}

// Splits "Title.Font.Name" and walks the nested objects down to the last part.
void TReader::ReadProperty(TPersistent* Instance) {
    // Kept in a member because DefineProperty compares against it and ReadPropValue quotes it in
    // errors.
    FPropName = ReadStr();
    if (FPropName.empty()) Error("Invalid stream format: empty property name");
    TPersistent* obj = Instance;
    size_t start = 0;
    std::string part;
    for (;;) {
        size_t dot = FPropName.find('.', start);
        // For "Title.Font.Name" the loop steps into Title, then into its Font, and leaves with
        // part "Name" and obj at the Font object.
        part = FPropName.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) break;
        const TPropInfo* p = GetPropInfo(obj, part);
        TPersistent* next = nullptr;
        if (p != nullptr && p->Kind == TPropKind::Object) next = dynamic_cast<TPersistent*>(p->GetObject(obj));
        // A path may lead through nested objects but not through a component, which is a reference
        // to something with properties of its own. When the error is handled, the value is still
        // unread and must be skipped before the next name.
        if (next == nullptr || dynamic_cast<TComponent*>(next) != nullptr) {
            if (HandleError("Property " + MessageText(FPropName) + " does not exist")) return SkipValue();
            Error("Error reading " + MessageText(FPropName) + ": Property " + MessageText(part) + " does not exist");
        }
        obj = next;
        start = dot + 1;
    }
    if (const TPropInfo* p = GetPropInfo(obj, part)) {
        ReadPropValue(obj, *p);
        return;
    }
    // Not published: one of the object's defined properties, matched against the last part of the name.
    std::string full = FPropName;
    // The object's DefineProperties calls DefineProperty on this reader once per name it knows,
    // and the one equal to FPropName reads the value. For "Lines.Strings" the object reached is
    // the string list, which knows only "Strings". The full name is put back for the messages, as
    // nested reads may have changed the member.
    FPropName = part;
    FPropHandled = false;
    obj->DefineProperties(this);
    bool handled = FPropHandled;
    FPropName = full;
    if (handled) return;
    if (HandleError("Property " + MessageText(full) + " does not exist")) return SkipValue();
    Error("Error reading " + MessageText(full) + ": Property " + MessageText(full) + " does not exist");
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop) {
    try {
        switch (Prop.Kind) {
        case TPropKind::Integer: {
            int64_t v;
            // An integer may come as a symbolic name, which the property's Idents turns back into
            // a number. A name that is unknown, or a property without such a table, is an error.
            if (NextValue() == vaIdent) {
                std::string ident = ReadIdent();
                if (Prop.Idents == nullptr || !Prop.Idents->ToInt(ident, v)) Error("Invalid property value " + MessageText(ident));
            } else {
                // For a four-byte unsigned property -16777216 becomes 4278190080, and for a
                // one-byte one -1 becomes 255. A negative number too large for the width is left
                // alone and fails the range check below.
                v = ReadInteger();
                // Unsigned values come as the signed value of the same width.
                if (Prop.OrdUnsigned && Prop.OrdSize < 8 && v < 0 && v >= -(int64_t{1} << (Prop.OrdSize * 8 - 1)))
                    v += int64_t{1} << (Prop.OrdSize * 8);
            }
            // Checked here because the setter receives a 64-bit ordinal, whatever the property's
            // own width is.
            if (v < Prop.MinValue() || v > Prop.MaxValue()) Error("Invalid property value " + IntToStr(v));
            Prop.SetOrd(Instance, v);
            return;
        }
        case TPropKind::Enumeration: {
            TValueType t = NextValue();
            if (t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64) {
                // A value without a member name is written as its ordinal.
                int64_t v = ReadInteger();
                if (v < Prop.MinValue() || v > Prop.MaxValue()) Error("Invalid property value " + IntToStr(v));
                Prop.SetOrd(Instance, v);
                return;
            }
            std::string ident = ReadIdent();
            int v = Prop.Enum != nullptr ? Prop.Enum->ValueOf(ident) : -1;
            if (v < 0) Error("Invalid property value " + MessageText(ident));
            Prop.SetOrd(Instance, v);
            return;
        }
        case TPropKind::Boolean:
            Prop.SetOrd(Instance, ReadBoolean() ? 1 : 0);
            return;
        case TPropKind::Set: {
            if (ReadValue() != vaSet) Error("Invalid property value: set expected");
            uint64_t bits = 0;
            for (const std::string& m : ReadSetIdents()) {
                int v = Prop.Enum != nullptr ? Prop.Enum->ValueOf(m) : -1;
                // Besides unknown names this refuses positions from 64 up, since shifting a 64-bit
                // value that far is undefined.
                if (v < 0 || v >= 64) Error("Invalid property value " + MessageText(m));
                bits |= uint64_t{1} << v;
            }
            Prop.SetOrd(Instance, static_cast<int64_t>(bits));
            return;
        }
        case TPropKind::String:
            Prop.SetStr(Instance, ReadString());
            return;
        case TPropKind::Float:
            Prop.SetFloat(Instance, ReadFloat());
            return;
        case TPropKind::Object: {
            TObject* obj = Prop.GetObject(Instance);
            // A collection property whose value is of another type fails this test, matches none
            // of the cases below and ends in the error.
            if (auto* coll = dynamic_cast<TCollection*>(obj); coll != nullptr && NextValue() == vaCollection) {
                ReadValue();
                // Pending references into items about to be deleted would dangle.
                FFixups.erase(std::remove_if(FFixups.begin(), FFixups.end(),
                                             [&](const Fixup& f) {
                                                 // Follows the owners upward from the object that
                                                 // holds the reference, so objects nested inside an
                                                 // item are found as well. The count of 32 ends the
                                                 // walk if the owner chain should be circular.
                                                 int guard = 0;
                                                 for (TPersistent* o = f.Instance; o != nullptr && guard < 32;
                                                      o = o->GetOwner(), ++guard)
                                                     if (o == coll) return true;
                                                 return false;
                                             }),
                              FFixups.end());
                // The bracket turns the changes of Clear and of each added item into a single
                // update at the end. Clearing first matches the writer, which writes the complete
                // list of items.
                WithUpdate(*coll, [&] {
                    coll->Clear();
                    ReadCollection(coll);
                });
                return;
            }
            if (dynamic_cast<TComponent*>(obj) != nullptr || (obj == nullptr && NextValue() == vaIdent)) {
                std::string name = ReadIdent();
                // The named component may come later in the stream, so the name is only noted here
                // and ResolveFixups sets it once the whole tree is read. Nothing is noted for nil
                // or for a property without a setter.
                if (Prop.SetObject && name != "nil") FFixups.push_back({Instance, &Prop, name});
                return;
            }
            Error("Invalid property value");
        }
        case TPropKind::Component: {
            TValueType t = NextValue();
            if (t == vaNil) {
                ReadValue();
                // Nil needs no lookup, so it is set at once and removes a reference the instance
                // already had.
                Prop.SetObject(Instance, nullptr);
                return;
            }
            if (t != vaIdent) Error("Invalid property value: component name expected");
            FFixups.push_back({Instance, &Prop, ReadIdent()});
            return;
        }
        case TPropKind::Method: {
            TValueType t = NextValue();
            if (t == vaNil) {
                ReadValue();
                return;
            }
            if (t != vaIdent) Error("Invalid property value: method name expected");
            std::string method = ReadIdent();
            // The reader does not bind handlers itself; it passes the name on. Without OnSetMethod
            // the name has still been consumed, so reading continues at the next property.
            if (OnSetMethod) OnSetMethod(this, Instance, Prop.Name, method);
            return;
        }
        }
    } catch (EReadError& e) {
        // An error from a property nested deeper, such as one in a collection item, already names
        // its property and passes unchanged; otherwise each level would add its own "Error
        // reading".
        if (e.Message().rfind("Error reading ", 0) == 0) throw;
        throw EReadError("Error reading " + MessageText(FPropName) + ": " + e.Message());
    } catch (Exception& e) {
        // A setter refusing the value: the stream is what was wrong.
        throw EReadError("Error reading " + MessageText(FPropName) + ": " + SetterMessage(e));
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    CheckNestingDepth();
    TCounterHold nesting(FDepth);
    while (!EndOfList()) {
        TValueType t = NextValue();
        // The number is read to get past it but not used: items are added in the order of the
        // stream.
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadInteger(); // item position of inherited forms
        ReadListBegin();
        TCollectionItem* item = Collection->Add();
        // Also consumes the terminator of the item's list, which is why ReadListBegin above has no
        // matching ReadListEnd here.
        ReadProperties(item);
    }
    ReadListEnd();
}

// Reads the header once to find or check the root's class, then goes back and lets ReadComponent
// read it again with the rest. Control then passes through three stages: the tree is built with
// references left open, ResolveFixups connects them, and Loaded is called on each component. On
// failure, what this call created is freed and the exception goes on to the caller.
TComponent* TReader::ReadRootComponent(TComponent* ARoot) {
    ReadSignature();
    int64_t start = FStream->GetPosition();
    TFilerFlags flags;
    int childPos;
    ReadPrefix(flags, childPos);
    std::string className = ReadStr();
    std::string name = ReadStr();
    bool created = false;
    if (ARoot == nullptr) {
        const TClassInfo& info = StreamClass(className);
        TObject* obj = info.CanCreate() ? info.CreateInstance(nullptr) : nullptr;
        ARoot = dynamic_cast<TComponent*>(obj);
        if (ARoot == nullptr) {
            // The class may be registered and creatable without being a component. The object is
            // then still held only by obj, since the failed cast gave nil, and is freed before the
            // error.
            delete obj;
            Error("Invalid stream format: class " + MessageText(className) + " is not a component");
        }
        created = true;
    } else if (!SameText(className, ARoot->ClassName())) {
        Error("Invalid stream format: the stream holds a " + MessageText(className) + ", not a " + ARoot->ClassName());
    }
    // Returns to just after the signature, because ReadComponent expects to start at the prefix.
    FStream->SetPosition(start);
    FRoot = ARoot;
    FLookupRoot = ARoot;
    FOwner = ARoot;
    try {
        // Registered inside the try, so that the handler frees a root made here. A root passed in
        // by the caller is not listed and survives a failure. The entry also lets ReadComponent
        // recognise the root as fresh.
        if (created) FCreated.push_back(ARoot);
        ReadComponent(ARoot);
        ResolveFixups();
    } catch (...) {
        // The pending references hold pointers into objects that are about to be deleted.
        FFixups.clear();
        // Freeing one component read may free others read after it (a control frees the controls it parents,
        // whatever the file made their parent): a watcher told of every destruction keeps each from a second free.
        struct TCreatedWatch : TComponent {
            using TComponent::TComponent;
            std::unordered_set<TComponent*> Alive;
            void Notification(TComponent* AComponent, TOperation Operation) override {
                if (Operation == opRemove) Alive.erase(AComponent);
                TComponent::Notification(AComponent, Operation);
            }
        } watch(nullptr);
        // Both lists are watched: FCreated decides what is freed, while FLoaded also holds
        // components that existed before and may disappear along with the others.
        for (const auto* list : {&FCreated, &FLoaded})
            for (TComponent* c : *list) {
                watch.Alive.insert(c);
                watch.FreeNotification(c);
            }
        // Newest first, so that children normally go before the components that contain them.
        // Alive is asked each time because an earlier delete may have taken this one along.
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
            if (watch.Alive.count(*it)) delete *it;
        FCreated.clear();
        // Those left are the ones that were there before (the root, one found by name): loading ends for them.
        FLoaded.erase(std::remove_if(FLoaded.begin(), FLoaded.end(), [&](TComponent* c) { return !watch.Alive.count(c); }),
                      FLoaded.end());
        for (TComponent* c : FLoaded) {
            c->SetComponentStateFlag(csReading, false);
            try {
                c->Loaded();
            } catch (...) {
                // the read error is the one to report
            }
            c->SetComponentStateFlag(csLoading, false);
        }
        FLoaded.clear();
        throw;
    }
    // The lists are taken out of the reader before any Loaded runs. From here on the components
    // belong to their owner or the caller, and a throwing Loaded no longer frees them.
    std::vector<TComponent*> loaded = std::move(FLoaded);
    FLoaded.clear();
    FCreated.clear();
    // Done for all components before the first Loaded, so a Loaded that looks at another component
    // does not find it still marked as reading. csLoading goes one by one, each after its own
    // Loaded.
    for (TComponent* c : loaded)
        c->SetComponentStateFlag(csReading, false);
    std::exception_ptr first;
    for (TComponent* c : loaded) {
        try {
            c->Loaded();
        } catch (...) {
            // An exception does not stop the round: each component gets its Loaded and loses
            // csLoading, and the first exception is thrown again afterwards.
            if (!first) first = std::current_exception();
        }
        c->SetComponentStateFlag(csLoading, false);
    }
    if (first) std::rethrow_exception(first);
    return ARoot;
}

// Called with the root by ReadRootComponent and with nil for each child. A child that the root
// already has by name is updated in place, which is how a stream changes an inherited form;
// otherwise an instance of the named class is created.
TComponent* TReader::ReadComponent(TComponent* Component) {
    CheckNestingDepth();
    TCounterHold nesting(FDepth);
    TFilerFlags flags;
    int childPos;
    ReadPrefix(flags, childPos);
    std::string className = ReadStr();
    std::string name = ReadStr();
    if (className.empty()) Error("Invalid stream format: empty class name");
    // The enclosing component, set by the call one level up. It is distinct from the owner:
    // children at each depth are inserted into FOwner, the root, but parented here.
    TComponent* parent = FParentComponent;
    if (Component == nullptr) {
        TComponent* lookup = FRoot != nullptr ? FRoot : FOwner;
        if (lookup != nullptr && !name.empty()) {
            Component = lookup->FindComponent(name);
            if (Component != nullptr && !SameText(Component->ClassName(), className))
                Error("Invalid stream format: " + MessageText(name) + " is a " + Component->ClassName() + ", not a " +
                      MessageText(className));
        }
        if (Component == nullptr) {
            const TClassInfo& info = StreamClass(className);
            TObject* obj = info.CanCreate() ? info.CreateInstance(nullptr) : nullptr;
            Component = dynamic_cast<TComponent*>(obj);
            if (Component == nullptr) {
                delete obj;
                Error("Invalid stream format: class " + MessageText(className) + " is not a component");
            }
            // Listed before its name is set and it is inserted, since both may throw, for instance
            // when the name is refused. The handler in ReadRootComponent then frees it.
            FCreated.push_back(Component);
            try {
                Component->SetName(name);
                if (FOwner != nullptr) FOwner->InsertComponent(Component);
                if (FRoot != nullptr && FRoot->ComponentState().Contains(csDesigning)) Component->SetDesigning(true);
            } catch (Exception& e) {
                Error("Error reading " + MessageText(name) + ": " + SetterMessage(e));
            }
        }
    } else if (Component == FRoot && !name.empty() && Component->GetName() != name) {
        try {
            Component->SetName(name);
        } catch (Exception& e) {
            Error("Error reading " + MessageText(name) + ": " + SetterMessage(e));
        }
    }
    // Only a component that was there before (the root, or one found by name) can be listed already.
    const bool Fresh = !FCreated.empty() && FCreated.back() == Component;
    // A new component sits at the end of FCreated and cannot be listed yet, so the search through
    // FLoaded is skipped for it; otherwise large forms would take quadratic time. A second entry
    // would make Loaded run twice.
    if (Fresh || std::find(FLoaded.begin(), FLoaded.end(), Component) == FLoaded.end()) FLoaded.push_back(Component);
    // Set before the first property is read, so that setters can tell loading from a later change.
    Component->SetComponentStateFlag(csLoading, true);
    Component->SetComponentStateFlag(csReading, true);
    // The parent is set before the properties, so setters that depend on it find it in place.
    if (parent != nullptr && Component != parent) Component->SetParentComponent(parent);
    ReadProperties(Component);
    {
        // While the children are read this component is their parent. The old value returns at the
        // end of the block, ready for this component's next sibling.
        TValueHold parentOfChildren(FParentComponent, Component);
        while (!EndOfList())
            ReadComponent(nullptr);
        ReadListEnd();
    }
    return Component;
}

// --- References ----------------------------------------------------------------------------------------------------

void TReader::ResolveFixups() {
    // Runs after the whole tree has been read, so references to components later in the stream are
    // found as well. Setters called below work with a reader whose list is already empty.
    std::vector<Fixup> fixups = std::move(FFixups);
    FFixups.clear();
    auto find = [&](const std::string& name) -> TComponent* {
        TComponent* root = FLookupRoot;
        if (root != nullptr) {
            // The tree just read takes precedence over global components: first the root itself,
            // then what it owns. Only then is a name such as "Data1.Query1" split at the dot, with
            // Data1 being the root or a global component and Query1 looked up in it.
            if (SameText(root->GetName(), name)) return root;
            if (TComponent* c = root->FindComponent(name)) return c;
        }
        size_t dot = name.find('.');
        if (dot == std::string::npos) return FindGlobalComponent(name);
        std::string ownerName = name.substr(0, dot), rest = name.substr(dot + 1);
        TComponent* owner =
            root != nullptr && SameText(root->GetName(), ownerName) ? root : FindGlobalComponent(ownerName);
        return owner != nullptr ? owner->FindComponent(rest) : nullptr;
    };
    for (const Fixup& f : fixups) {
        TComponent* c = find(f.Name);
        if (c == nullptr) continue; // stays nil, as an unresolved reference does
        try {
            f.Prop->SetObject(f.Instance, c);
        } catch (Exception& e) {
            Error("Error reading " + f.Prop->Name + ": " + SetterMessage(e));
        }
    }
}

// --- Defined properties (reader) -----------------------------------------------------------------------------------

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
    (void)WriteData;
    (void)HasData;
    // A DefineProperties method offers each name it knows, and the one that ReadProperty is
    // looking for is read. HasData concerns writing only and is ignored. Setting FPropHandled
    // tells ReadProperty that the value has been consumed, so it must not be skipped.
    if (FPropHandled || !ReadData || !SameText(Name, FPropName)) return;
    FPropHandled = true;
    ReadData(this);
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData) {
    (void)WriteData;
    (void)HasData;
    if (FPropHandled || !ReadData || !SameText(Name, FPropName)) return;
    FPropHandled = true;
    if (ReadValue() != vaBinary) Error("Invalid property value: binary data expected");
    // The callback gets a copy of its own and not the main stream. Whatever it reads or leaves
    // unread, the main stream already stands at the next property.
    std::vector<uint8_t> data;
    ReadBinary(data);
    TMemoryStream m;
    m.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // Writing left the position at the end, where ReadData would find nothing.
    m.SetPosition(0);
    ReadData(&m);
}

// --- Defined properties of the class library's own classes ---------------------------------------------------------

void TComponent::DefineProperties(TFiler* Filer) {
    // FDesignInfo packs two signed 16-bit numbers, Left in the low half and Top in the high half:
    // Left 100 and Top 50 give 0x00320064. Each is written only if it differs from the ancestor's,
    // or from 0 without one. The same calls serve both directions, depending on whether Filer is a
    // reader or a writer.
    auto* ancestor = dynamic_cast<TComponent*>(Filer->Ancestor());
    int32_t ancInfo = ancestor != nullptr ? ancestor->FDesignInfo : 0;
    auto lo = [](int32_t v) { return static_cast<int16_t>(v & 0xFFFF); };
    auto hi = [](int32_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); };
    Filer->DefineProperty(
        "Left",
        [this, hi](TReader* R) {
            int64_t v = R->ReadInteger();
            // The casts to uint16_t stop the sign from spreading: Left -8 must go in as 0xFFF8, as
            // its extended form would set each bit of Top. Values beyond 16 bits keep their low
            // half.
            FDesignInfo = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(hi(FDesignInfo))) << 16) |
                                               static_cast<uint16_t>(v));
        },
        [this, lo](TWriter* W) { W->WriteInteger(lo(FDesignInfo)); }, lo(FDesignInfo) != lo(ancInfo));
    Filer->DefineProperty(
        "Top",
        [this](TReader* R) {
            int64_t v = R->ReadInteger();
            FDesignInfo = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16) |
                                               (static_cast<uint32_t>(FDesignInfo) & 0xFFFF));
        },
        [this, hi](TWriter* W) { W->WriteInteger(hi(FDesignInfo)); }, hi(FDesignInfo) != hi(ancInfo));
}

void TStrings::DefineProperties(TFiler* Filer) {
    // With an ancestor, a list that was emptied still counts as data and is written as an empty
    // list, so that reading it clears the inherited lines.
    bool hasData;
    if (auto* ancestor = dynamic_cast<TStrings*>(Filer->Ancestor()))
        hasData = !Equals(*ancestor);
    else
        hasData = Count() > 0;
    Filer->DefineProperty(
        "Strings",
        [this](TReader* R) {
            R->ReadListBegin();
            // All lines are read before the list is touched, so an error in the middle of the
            // stream leaves the old lines as they were. The bracket then joins the clearing and
            // the adding into one change.
            std::vector<std::string> lines;
            while (!R->EndOfList())
                lines.push_back(R->ReadString());
            R->ReadListEnd();
            WithUpdate(*this, [&] {
                Clear();
                for (const std::string& s : lines)
                    Add(s);
            });
        },
        [this](TWriter* W) {
            W->WriteListBegin();
            for (int i = 0; i < Count(); ++i)
                W->WriteString(Get(i));
            W->WriteListEnd();
        },
        hasData);
}

} // namespace host
