// Component writer and reader for the host's binary component stream format (signature TPF0), and the
// conversion between that format and the host's text form-file syntax.
//
// The binary format, as this host writes and reads it:
//   stream     = "TPF0" component
//   component  = [prefix] shortstr(ClassName) shortstr(Name) { property } 0x00 { component } 0x00
//   prefix     = byte 0xF0|flags (ffInherited 1, ffChildPos 2, ffInline 4), then an integer value when ffChildPos
//   property   = shortstr(dotted name, e.g. "Title.Font.Name") value
//   value      = type byte (TValueType) and its data, little-endian; lists end with vaNull, sets with an empty
//                shortstr, collections are vaCollection { [int value] vaList { property } 0x00 } 0x00
//   shortstr   = length byte, bytes
//
// Invariants:
//  1. The reader never trusts a length: every count is checked against the bytes left in the stream before
//     anything is allocated, and nesting is limited, so bad input raises EReadError and nothing else.
//  2. After ReadRootComponent/ReadComponent, successful or not, no component read is left in csLoading/csReading,
//     components the reader created are freed on failure, and pending references are dropped.
//  3. The writer writes a property only when its stored rule holds and its value differs from its default (or,
//     with an ancestor, from the ancestor's value).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/classes/Collections.h"
#include "host/classes/Lists.h"
#include "host/classes/Persistent.h"
#include "host/classes/Streams.h"
#include "host/classes/TypInfo.h"

namespace host {

// Value types of the binary format, with the host's numeric codes.
enum TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// Component header flags.
enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag>;

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

// Common base of the writer and the reader: the stream, the root, the ancestor and defined properties.
class TFiler : public TObject {
public:
    HOST_CLASS_NAME(TFiler)
    explicit TFiler(TStream* Stream);

    TStream* Stream() const { return FStream; }
    TComponent* Root() const { return FRoot; }
    void SetRoot(TComponent* Value) { FRoot = Value; }
    TComponent* LookupRoot() const { return FLookupRoot; }
    // The object this one is written relative to (inherited forms), or nil. Set by the writer for every object
    // whose properties it writes; always nil while reading.
    TPersistent* Ancestor() const { return FAncestor; }
    void SetAncestor(TPersistent* Value) { FAncestor = Value; }

    // A property of the object's own: the writer calls WriteData when HasData; the reader calls ReadData when the
    // stream holds a property of this name.
    virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    // The same for raw bytes, stored as one vaBinary value.
    virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                      const TStreamProc& WriteData, bool HasData) = 0;

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
};

// Writes components and values in the binary format.
class TWriter : public TFiler {
public:
    HOST_CLASS_NAME(TWriter)
    explicit TWriter(TStream* Stream) : TFiler(Stream) {}

    // Signature, then Root as the root component (with its children).
    void WriteRootComponent(TComponent* ARoot);
    // Writes Root relative to AAncestor (an instance of the class Root inherits from, or nil).
    void WriteDescendent(TComponent* ARoot, TComponent* AAncestor);
    // One component record: header, properties, children, end markers.
    void WriteComponent(TComponent* Component);
    // Published properties of Instance in table order, then its defined properties.
    void WriteProperties(TPersistent* Instance);
    // vaCollection, one item list per item, the end marker.
    void WriteCollection(TCollection* Value);

    void WriteSignature();
    // Writes nothing for empty flags unless Always (needed when a class name of 240 or more bytes follows, whose
    // length byte would read as a prefix).
    void WritePrefix(TFilerFlags Flags, int ChildPos, bool Always = false);
    void WriteValue(TValueType Value);
    // Smallest of vaInt8/vaInt16/vaInt32 that holds the value, vaInt64 beyond 32 bits.
    void WriteInteger(int64_t Value);
    void WriteBoolean(bool Value);
    // UTF-8 text: ASCII as vaString / vaLString, anything else as vaWString (UTF-16), since a one-byte string
    // means the reading host's single-byte text. Bytes that are no UTF-8 are taken as Windows-1252 characters.
    void WriteString(const std::string& Value);
    void WriteUTF8Str(const std::string& Value);
    void WriteWideString(const std::string& Value);
    void WriteIdent(const std::string& Ident);
    // vaExtended (the host's 10-byte float).
    void WriteFloat(double Value);
    void WriteSingle(float Value);
    void WriteDouble(double Value);
    void WriteCurrency(int64_t ScaledBy10000);
    void WriteDate(double Value);
    void WriteBinary(const void* Data, int64_t Count);
    void WriteSetIdents(const std::vector<std::string>& Members);
    void WriteListBegin();
    void WriteListEnd();
    // A short string: length byte and up to 255 bytes (EWriteError when longer).
    void WriteStr(const std::string& Value);
    void WritePropName(const std::string& PropName);

    void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

private:
    void WriteProperty(TPersistent* Instance, const TPropInfo& Prop);
    void WriteData(TComponent* Component);
    std::string ComponentReference(TComponent* Component) const;
    void Write(const void* Buf, int64_t Count) { FStream->WriteBuffer(Buf, Count); }

    std::string FPropPath;
    TComponent* FRootAncestor = nullptr;
};

// Handler for a recoverable read error (unknown property, bad value): set Handled to skip the property.
using TReaderError = std::function<void(TReader* Reader, const std::string& Message, bool& Handled)>;
// Handler for an event property's method name.
using TSetMethodEvent =
    std::function<void(TReader* Reader, TPersistent* Instance, const std::string& PropName, const std::string& Method)>;

// Reads components and values in the binary format. Every read raises EReadError on bad or truncated input.
class TReader : public TFiler {
public:
    HOST_CLASS_NAME(TReader)
    explicit TReader(TStream* Stream) : TFiler(Stream) {}
    ~TReader() override;

    // Signature, then the root component into ARoot (created from the stream's class when nil). Children are
    // found among ARoot's owned components by name, else created and owned by ARoot. References are resolved,
    // then Loaded is called on every component read.
    TComponent* ReadRootComponent(TComponent* ARoot);
    // One component record (header, properties, children) into Component, or a new one owned by Owner().
    TComponent* ReadComponent(TComponent* Component);
    // Properties of Instance up to the end of its property list (consumes the end marker).
    void ReadProperties(TPersistent* Instance);
    // Reads the items of a collection value whose vaCollection marker was already consumed (ReadValue), up to its
    // end marker, into Collection; each item is a fresh Collection->Add(). The caller clears Collection first.
    void ReadCollection(TCollection* Collection);

    void ReadSignature();
    void ReadPrefix(TFilerFlags& Flags, int& ChildPos);
    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    int64_t ReadInteger(); // vaInt8/16/32/64
    int64_t ReadInt64() { return ReadInteger(); }
    bool ReadBoolean();
    std::string ReadString();                    // any string value, as UTF-8
    std::string ReadIdent();                     // vaIdent, vaFalse, vaTrue, vaNil, vaNull as their identifiers
    double ReadFloat();                          // vaExtended, vaDouble, vaSingle, vaCurrency, vaDate, or an integer
    std::vector<std::string> ReadSetIdents();    // after vaSet: the member identifiers
    std::string ReadStr();                       // a short string
    void ReadBinary(std::vector<uint8_t>& Data); // after vaBinary
    // Skips one whole value of any type.
    void SkipValue();

    // The owner given to components created by ReadComponent (the root while reading a root).
    TComponent* Owner() const { return FOwner; }
    void SetOwner(TComponent* Value) { FOwner = Value; }
    // Name of the property being read (dotted path), for error messages and defined properties.
    const std::string& PropName() const { return FPropName; }

    void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    TReaderError OnError;
    TSetMethodEvent OnSetMethod;

private:
    struct Fixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        std::string Name;
    };
    void ReadProperty(TPersistent* Instance);
    void ReadPropValue(TPersistent* Instance, const TPropInfo& Prop);
    void ReadBytes(void* Buf, int64_t Count);
    uint8_t ReadByte();
    int64_t Remaining();
    void CheckRemaining(int64_t Count);
    [[noreturn]] void Error(const std::string& Message);
    bool HandleError(const std::string& Message);
    void ResolveFixups();
    void CheckNestingDepth();

    TComponent* FOwner = nullptr;
    TComponent* FParentComponent = nullptr; // the component whose children are being read
    std::string FPropName;
    bool FPropHandled = false;
    int FDepth = 0;
    std::vector<Fixup> FFixups;
    std::vector<TComponent*> FLoaded;  // components read, in reading order, for Loaded
    std::vector<TComponent*> FCreated; // components this reader created (freed on failure)
};

// Converts a binary component stream (from Input's position) to the host's text form, written to Output as UTF-8:
//   object Name: TClass
//     Prop = Value          integers, 'strings'#13, identifiers, True/False, nil, [set, members], 1.5 (floats),
//                           { hex bytes }, ( list values ), < item ... end >
//     object Child: TChildClass ... end
//   end
// Raises EReadError on bad binary input.
void ObjectBinaryToText(TStream* Input, TStream* Output);
// The reverse; raises EParserError (an EReadError) naming the line on bad text.
// Both conversions write Output only once the whole input converted: on failure Output is left as it was.
void ObjectTextToBinary(TStream* Input, TStream* Output);

HOST_DECLARE_EXCEPTION(EParserError, EReadError)

// Text read from a stream as a message may quote it: control and direction-changing characters as \u{XXXX}, bytes
// that are no UTF-8 as \xNN, "\" as "\\", and at most 64 characters (then "..."), so that a hostile file cannot
// write to the terminal or log showing the message.
std::string MessageText(std::string_view Text);

// Global component lookup for references naming components of other roots ("Form1.PopupMenu1"): the forms layer
// registers a finder; with none, such references stay nil.
using TFindGlobalComponent = std::function<TComponent*(const std::string& Name)>;
void SetFindGlobalComponent(TFindGlobalComponent Finder);
TComponent* FindGlobalComponent(const std::string& Name);

} // namespace host
