// Streams, the class registry, the component writer and reader, and the text form of component streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "StreamFixtures.h"

using namespace host;
using namespace fx;

namespace {

// Bytes written by hand from the format's rules.
struct Bytes {
    std::string s;
    Bytes& raw(std::string_view v) {
        s += v;
        return *this;
    }
    // Keeps only the low 8 bits, so signed and unsigned values can both be passed. It returns the
    // object itself, as the other builders do, so that calls can be chained in stream order.
    Bytes& u8(int v) {
        s += static_cast<char>(v & 0xFF);
        return *this;
    }
    // Appends the n lowest bytes of v, least significant first: le(300, 2) gives 0x2C and then
    // 0x01.
    Bytes& le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            u8(static_cast<int>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // A short string is one length byte followed by its characters. The length passes through u8,
    // so v must not be longer than 255 bytes or the length would wrap.
    Bytes& str(std::string_view v) { return u8(static_cast<int>(v.size())).raw(v); }
    // Starts a stream: the four signature bytes, then class name and component name as short
    // strings. Properties, children and their two end markers are left to the caller.
    Bytes& header(std::string_view cls, std::string_view name) { return raw("TPF0").str(cls).str(name); }
};

// Writes the component to memory and returns the stream as a string, so that tests can compare,
// cut or alter its bytes. The bytes are copied because the memory belongs to the local stream.
std::string WriteBinary(TComponent* c) {
    TMemoryStream m;
    m.WriteComponent(c);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

// Reads the component held in bytes into an existing instance. Exceptions from the reader pass
// through to the caller, and the error tests rely on that.
void ReadBinary(const std::string& bytes, TComponent* into) {
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing left the position at the end, so without this step the reader would find no data.
    m.SetPosition(0);
    m.ReadComponent(into);
}

// Converts a binary component stream to its text form. Like ReadBinary, it has to rewind the input
// after filling it.
std::string ToText(const std::string& bytes) {
    TMemoryStream in;
    in.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    in.SetPosition(0);
    TStringStream out;
    ObjectBinaryToText(&in, &out);
    return out.DataString();
}

// The opposite of ToText: parses the text form and returns the binary stream. Parser errors reach
// the caller unchanged.
std::string ToBinary(const std::string& text) {
    TStringStream in(text);
    TMemoryStream out;
    ObjectTextToBinary(&in, &out);
    return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.GetSize()));
}

// A component with every kind of value set away from its default.
std::unique_ptr<TFxComp> FullComp() {
    auto c = std::make_unique<TFxComp>(nullptr);
    c->SetName("Comp1");
    c->SetTag(-3);
    c->I8 = -100;
    c->I16 = 30000;
    c->I32 = -2000000000;
    c->I64 = int64_t{1} << 40;
    // As a signed 32-bit number this is -16, which is the form the writer test expects in the
    // text.
    c->U32 = 0xFFFFFFF0u;
    c->Color = 0xFF; // clRed
    c->Flag = true;
    c->Fruit = frPlum;
    c->Fruits = TFruits{frPear, frPlum};
    // Mixes Latin letters, the euro sign, CJK, quotes and a line break, so one value exercises the
    // choice of encoding as well as quoting in the text form.
    c->Text = "Größe €uro 日本 'quoted'\r\nline";
    c->Ratio = 0.1;
    c->Font.Name = "Mono";
    c->Font.Size = 11;
    // The empty third line must survive as an entry of its own in the written list.
    c->Lines.SetText("one\ntwo\n\nfour");
    auto* it = static_cast<TFxItem*>(c->Items.Add());
    it->Width = 120;
    it->Title.Caption = "Naïve";
    it->Title.Font.Color = -16777211; // clWindow
    it->PickList.Add("a");
    it->Visible = false;
    // A second item with nothing changed shows what is written for an item at its defaults.
    c->Items.Add();
    c->Cond = 4;
    c->Hidden = 9;
    c->Extra = "defined";
    c->Blob = {0, 1, 2, 0xFE, 0xFF};
    // The upper 16 bits hold the top position and the lower 16 the left one, so this value appears
    // in the stream as Left = 10 and Top = 20.
    c->SetDesignInfo((20 << 16) | 10);
    return c;
}

// A subclass that publishes an inherited property again with another default, and one of its own.
class TFxDerived : public TFxComp {
public:
    HOST_CLASS_NAME(TFxDerived)
    using TFxComp::TFxComp;
    int Own = 0;
};

} // namespace

// clang-format off
HOST_PUBLISHED(TFxDerived, TFxComp, P) {
    // Publishes I32 again under its inherited name, now with 5 as the default. A TFxDerived
    // holding 5 therefore leaves it out, whereas a value of 0 would have to be written.
    P.Int("I32", [](const TFxDerived& c) { return c.I32; }, [](TFxDerived& c, int32_t v) { c.I32 = v; }).Default(5);
    P.Int("Own", [](const TFxDerived& c) { return c.Own; }, [](TFxDerived& c, int v) { c.Own = v; }).Default(0);
}
// clang-format on

// --- Streams -------------------------------------------------------------------------------------------------------

TEST(Streams, MemoryStreamReadsWritesSeeksAndRefusesShortReads) {
    TMemoryStream m;
    m.WriteBuffer("abcdef", 6);
    EXPECT_EQ(m.GetSize(), 6);
    m.SetPosition(8); // beyond the end: a write fills the gap with zeros
    // The size was 6, so bytes 6 and 7 form the gap, the x lands at offset 8 and the size becomes
    // 9.
    m.WriteBuffer("x", 1);
    EXPECT_EQ(m.GetSize(), 9);
    EXPECT_EQ(m.Memory()[6], 0);
    // Three bytes before the end is offset 6. Read asks for 10 and returns the 3 available, and at
    // the end it returns 0 rather than raising.
    m.Seek(-3, soEnd);
    char buf[4] = {};
    EXPECT_EQ(m.Read(buf, 10), 3);
    EXPECT_EQ(m.Read(buf, 1), 0);
    // Only two bytes remain from offset 7. ReadBuffer wants four and raises, in contrast to Read,
    // which would return a smaller count.
    m.SetPosition(7);
    EXPECT_THROW(m.ReadBuffer(buf, 4), EReadError);
    EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
    // The position was beyond the new end and is pulled back to 2.
    m.SetSize(2);
    EXPECT_EQ(m.GetPosition(), 2);
    TMemoryStream copy;
    // A count of 0 means the whole source from its beginning, even though m currently stands at
    // its end.
    EXPECT_EQ(copy.CopyFrom(&m, 0), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.Memory()), 2), "ab");
}

TEST(Streams, FileStreamsNameTheFileInTheirErrors) {
    // The process id keeps the folders of test runs going on at the same time apart.
    auto dir = std::filesystem::temp_directory_path() / ("orv_h1_streams_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string missing = (dir / "missing.bin").string();
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (EFOpenError& e) {
        EXPECT_NE(e.Message().find(missing), std::string::npos) << e.Message();
    }
    std::string bad = (dir / "no" / "such" / "dir.bin").string();
    try {
        TFileStream f(bad, fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (EFCreateError& e) {
        EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
    }
    // A directory can be opened for reading at system level on POSIX, so the stream has to refuse
    // it explicitly instead of failing at the first read.
    EXPECT_THROW(TFileStream(dir.string(), fmOpenRead), EFOpenError);

    std::string path = (dir / "data.bin").string();
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("hello world", 11);
    }
    {
        TFileStream f(path, fmCreate); // replaces the old contents
        f.WriteBuffer("hi", 2);
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.GetSize(), 2);
    TFileStream r(path, fmOpenRead);
    EXPECT_EQ(r.GetSize(), 2);
    // The stream was opened for reading only, so the write must raise instead of being dropped
    // silently.
    EXPECT_THROW(r.WriteBuffer("x", 1), EWriteError);

    // Components written back to back into a file read back one after the other.
    std::string two = (dir / "two.bin").string();
    {
        TFxComp a(nullptr), b(nullptr);
        a.I32 = 1;
        b.I32 = 2;
        TFileStream f(two, fmCreate);
        f.WriteComponent(&a);
        f.WriteComponent(&b);
    }
    // The same stream object serves both reads. The first must stop exactly after its own end
    // markers, or the second would not begin at a signature.
    TFileStream f(two, fmOpenRead);
    TFxComp a(nullptr), b(nullptr);
    f.ReadComponent(&a);
    f.ReadComponent(&b);
    EXPECT_EQ(a.I32, 1);
    EXPECT_EQ(b.I32, 2);
    // Nothing is left over, which confirms that neither read stopped short of its component's end.
    EXPECT_EQ(f.GetPosition(), f.GetSize());
    std::filesystem::remove_all(dir);
}

// --- Registry ------------------------------------------------------------------------------------------------------

TEST(Registry, TablesListInheritedPropertiesFirstAndFindClassesByName) {
    // Classes are looked up without regard to case, while Name() returns the registered spelling.
    // The property lookup for fruits further down follows the same rule.
    const TClassInfo& info = FindClass("tfxcomp");
    EXPECT_EQ(info.Name(), "TFxComp");
    EXPECT_TRUE(info.InheritsFrom("TComponent"));
    const auto& props = info.Properties();
    ASSERT_GE(props.size(), 3u);
    EXPECT_EQ(props[0]->Name, "Name");
    EXPECT_EQ(props[1]->Name, "Tag");
    EXPECT_EQ(props[2]->Name, "I8");
    EXPECT_NE(info.FindProperty("fruits"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
    // GetClass answers null for an unknown name where FindClass raises, so callers of GetClass
    // have to check the result.
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);

    // A property published again keeps its inherited place and takes the new rules; new ones come last.
    const auto& derived = FindClass("TFxDerived").Properties();
    // One entry more than the base: I32 replaced the inherited entry instead of adding a second
    // one, and only Own is new.
    ASSERT_EQ(derived.size(), props.size() + 1);
    for (size_t i = 0; i < props.size(); ++i)
        EXPECT_EQ(derived[i]->Name, props[i]->Name) << i;
    EXPECT_EQ(derived.back()->Name, "Own");
    TFxDerived d(nullptr);
    // Equal to the default given in the derived table, so I32 must be missing from the text below.
    // Under the base table's rule it would have been written.
    d.I32 = 5;
    d.Own = 1;
    EXPECT_EQ(ToText(WriteBinary(&d)), "object TFxDerived\n  Items = <>\n  Own = 1\nend\n");

    // A subclass that registered nothing is described by its registered base.
    struct TUnregistered : TFxComp {
        using TFxComp::TFxComp;
        // Gives the object a name with no table registered under it, so the lookup has to move on
        // to the class it derives from.
        const char* ClassName() const override { return "TUnregistered"; }
    } u(nullptr);
    // Compares addresses: the result is the very same table object, not a copy with equal
    // contents.
    EXPECT_EQ(GetClassInfo(&u), &info);
}

// --- Writer --------------------------------------------------------------------------------------------------------

TEST(Writer, WritesTheHostsBytesForAComponent) {
    TFxComp c(nullptr);
    c.SetName("C");
    c.I16 = 300;
    c.Text = "hi";
    // The empty set differs from this property's default, so it has to be written. It appears as a
    // set value whose member list consists of just the terminating empty string.
    c.Fruits = TFruits{};
    // clang-format off
    std::string expected = Bytes()
                               .header("TFxComp", "C")
                               .str("I16").u8(vaInt16).le(300, 2)
                               .str("Fruits").u8(vaSet).str("")
                               .str("Text").u8(vaString).str("hi")
                               .str("Items").u8(vaCollection).u8(vaNull)
                               .u8(0).u8(0)
                               .s;
    // clang-format on
    EXPECT_EQ(WriteBinary(&c), expected);
}

TEST(Writer, DefaultsAndStoredRulesDecideWhatIsWritten) {
    auto c = FullComp();
    // FullComp sets 4, which is stored. Changing it to 5 makes the predicate say no, although the
    // value differs from the one a new component has.
    c->Cond = 5; // its predicate says "not stored"
    std::string text = ToText(WriteBinary(c.get()));
    // Hidden holds 9 here, so its absence comes from its stored rule and not from an unchanged
    // value.
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    EXPECT_EQ(text.find("Cond"), std::string::npos);
    EXPECT_EQ(text.find("OnClick"), std::string::npos);
    EXPECT_NE(text.find("  Tag = -3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Color = clRed\n"), std::string::npos);
    EXPECT_NE(text.find("  U32 = -16\n"), std::string::npos); // unsigned as the signed 32-bit value
    EXPECT_NE(text.find("  Fruits = [frPear, frPlum]\n"), std::string::npos);
    EXPECT_NE(text.find("  Font.Name = 'Mono'\n"), std::string::npos);
    EXPECT_NE(text.find("  Lines.Strings = (\n    'one'\n    'two'\n    ''\n    'four')\n"), std::string::npos);
    EXPECT_NE(text.find("      Title.Font.Color = clWindow\n"), std::string::npos);
    EXPECT_NE(text.find("  Left = 10\n  Top = 20\n"), std::string::npos);
    // Visible has no default: written even though true on the second item; Width 64 is its default.
    EXPECT_NE(text.find("    item\n      Visible = True\n    end>"), std::string::npos) << text;

    TFxComp plain(nullptr);
    // Even an untouched component writes its empty collection, because Items has no default to be
    // compared with.
    EXPECT_EQ(ToText(WriteBinary(&plain)), "object TFxComp\n  Items = <>\nend\n");
}

TEST(Writer, AsciiStaysOneByteAndOtherTextIsWrittenAsUnicode) {
    // A one-byte string is the reading host's single-byte text: non-ASCII text in one reads back as other
    // characters on another host ("Z?rich"), so it goes as a wide string.
    struct Case {
        std::string text;
        TValueType type;
    };
    // Pairs each text with the value type expected for it. ASCII is vaString while it fits a
    // one-byte length and vaLString beyond; a single character outside ASCII makes the whole text
    // a vaWString, whatever its length.
    const Case cases[] = {
        {"plain", vaString},
        {std::string(300, 'x'), vaLString},
        {"Z\xC3\xBCrich", vaWString},      // was a one-byte string of Windows-1252 bytes
        {"\xE2\x82\xAC", vaWString},        // so was the euro sign
        {"\xCE\xA9mega", vaWString},        // was UTF-8, which the other reader took for two Latin characters
        {"\xE6\x97\xA5", vaWString},        // CJK
        {"abc\xE2\x82\xB9", vaWString},     // was UTF-8 for being shorter
        {"\xC3\x83\xC2\xA9", vaWString},   // "Ã©"
        {std::string(300, 'x') + "\xC3\xA9", vaWString},
    };
    for (const Case& k : cases) {
        TMemoryStream m;
        TWriter w(&m);
        w.WriteString(k.text);
        // The type byte comes first in a written value, so it can be checked directly at offset 0
        // of the memory.
        EXPECT_EQ(m.Memory()[0], k.type) << k.text;
        m.SetPosition(0);
        TReader r(&m);
        EXPECT_EQ(r.ReadString(), k.text);
    }
    // Bytes that are no UTF-8 are taken as Windows-1252 characters, the way they read back from a one-byte string.
    TMemoryStream m;
    TWriter w(&m);
    // 0xFC cannot start a UTF-8 sequence, so the bytes are converted one by one and 0xFC becomes
    // U+00FC, which is C3 BC in UTF-8.
    w.WriteString("Z\xFCrich");
    EXPECT_EQ(m.Memory()[0], vaWString);
    m.SetPosition(0);
    EXPECT_EQ(TReader(&m).ReadString(), "Z\xC3\xBCrich");
}

TEST(Reader, ReadsEveryStringValueTypeOfOtherWriters) {
    // Each pair holds the encoded value and the UTF-8 text it must give. The long forms carry a
    // four-byte length; for vaWString it counts 16-bit units, not bytes. Some literals are split,
    // as in "\x80" "ab", because the hex escape would otherwise take in the letters that follow
    // it.
    const std::pair<std::string, std::string> cases[] = {
        {Bytes().u8(vaString).str("Z\xFCrich").s, "Z\xC3\xBCrich"},          // Windows-1252 bytes
        {Bytes().u8(vaString).str("Z\xC3\xBCrich").s, "Z\xC3\xBCrich"},      // UTF-8 bytes in a one-byte string
        {Bytes().u8(vaLString).le(3, 4).raw("\x80" "ab").s, "\xE2\x82\xAC" "ab"},
        {Bytes().u8(vaUTF8String).le(6, 4).raw("\xCE\xA9mega").s, "\xCE\xA9mega"},
        {Bytes().u8(vaUTF8String).le(3, 4).raw("a\xE9" "b").s, "a\xC3\xA9" "b"}, // a broken sequence is mended
        {Bytes().u8(vaWString).le(5, 4).le(0x3A9, 2).le('m', 2).le('e', 2).le('g', 2).le('a', 2).s, "\xCE\xA9mega"},
        {Bytes().u8(vaWString).le(1, 4).le(0xD800, 2).s, "\xEF\xBF\xBD"},       // a lone surrogate
        {Bytes().u8(vaString).u8(0).s, ""},
        {Bytes().u8(vaWString).le(0, 4).s, ""},
        {Bytes().u8(vaUTF8String).le(0, 4).s, ""},
    };
    for (const auto& [bytes, text] : cases) {
        TMemoryStream m;
        m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        m.SetPosition(0);
        TReader r(&m);
        EXPECT_EQ(r.ReadString(), text);
        // A length misread by even one unit would leave the position short of the end or beyond
        // the value, and in a real stream the next property name would be misread.
        EXPECT_EQ(m.GetPosition(), m.GetSize()) << "the whole value is consumed";
        // The text form shows the same characters and writes them back as this host writes them.
        const std::string one = Bytes().header("TX", "X").str("T").s + bytes + std::string(2, '\0');
        const std::string printed = ToText(one);
        TMemoryStream again;
        TWriter w(&again);
        w.WriteString(text);
        const std::string own(reinterpret_cast<const char*>(again.Memory()), static_cast<size_t>(again.GetSize()));
        // The result is compared with this host's own encoding and not with the original bytes: a
        // one-byte Z\xFCrich, for instance, comes back from the text as a wide string.
        EXPECT_EQ(ToBinary(printed), Bytes().header("TX", "X").str("T").s + own + std::string(2, '\0')) << printed;
    }
}

TEST(Writer, AgainstAnAncestorOnlyDifferencesAreWritten) {
    TFxComp base(nullptr), derived(nullptr);
    base.SetName("Form1");
    derived.SetName("Form2");
    // Both components get the same values and a child of the same name, so the only differences
    // are the ones made after this loop.
    for (TFxComp* c : {&base, &derived}) {
        c->I32 = 5;
        c->Text = "same";
        c->Items.Add();
        auto* kid = new TFxComp(c);
        kid->SetName("Kid");
        kid->I16 = 2;
    }
    derived.Fruit = frPear;
    // An empty text has to be written explicitly here. If it were left out, reading on top of the
    // ancestor would keep its value, same.
    derived.Text = "";
    static_cast<TFxComp*>(derived.FindComponent("Kid"))->I16 = 3;
    TMemoryStream m;
    TWriter w(&m);
    // The component to write comes first and the one it is compared with second. Children are
    // matched by name, so Kid is compared with the ancestor's Kid and only its I16 is written.
    w.WriteDescendent(&derived, &base);
    m.SetPosition(0);
    TStringStream text;
    ObjectBinaryToText(&m, &text);
    EXPECT_EQ(text.DataString(), "inherited Form2: TFxComp\n"
                                 "  Fruit = frPear\n"
                                 "  Text = ''\n"
                                 "  inherited Kid: TFxComp\n"
                                 "    I16 = 3\n"
                                 "  end\n"
                                 "end\n");
}

// --- Reader --------------------------------------------------------------------------------------------------------

TEST(Reader, ReadsHandWrittenValuesOfEveryType) {
    // The bytes are little-endian: the 64-bit significand is 0xC000000000000000, which stands for
    // 1.5, and the exponent field is 0x3FFF, the bias itself, so the scale is 2 to the power 0.
    uint8_t oneAndHalf[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}; // 1.5 as a 10-byte float
    Bytes b;
    // clang-format off
    b.header("TFxComp", "Root")
        .str("I8").u8(vaInt8).u8(0x85)                                   // -123
        .str("I16").u8(vaInt8).u8(5)                                     // narrower encodings are fine
        .str("I32").u8(vaInt32).le(0x80000000u, 4)                       // INT32_MIN
        .str("I64").u8(vaInt64).le(0x8000000000000001ull, 8)
        .str("U32").u8(vaInt32).le(0xFFFFFFFFu, 4)                       // -1 read into an unsigned
        .str("Color").u8(vaIdent).str("clNone")
        .str("Flag").u8(vaTrue)
        .str("Fruit").u8(vaIdent).str("FRPEAR")                          // identifiers ignore case
        .str("Fruits").u8(vaSet).str("frApple").str("frPlum").str("")
        .str("Text").u8(vaWString).le(2, 4).le(0xD83D, 2).le(0xDE00, 2)  // U+1F600 as a surrogate pair
        .str("Ratio").u8(vaExtended).raw(std::string(reinterpret_cast<char*>(oneAndHalf), 10))
        .str("Font.Name").u8(vaLString).le(3, 4).raw("Arl")
        .str("Font.Color").u8(vaIdent).str("clRed")
        .str("Lines.Strings").u8(vaList).u8(vaString).str("x").u8(vaUTF8String).le(2, 4).raw("\xC3\xA9").u8(vaNull)
        .str("Items").u8(vaCollection)
        .u8(vaList).str("Width").u8(vaInt16).le(500, 2).str("Title.Caption").u8(vaString).str("\xE9t\xE9").u8(vaNull)
        .u8(vaInt8).u8(3).u8(vaList).str("Popup").u8(vaIdent).str("Kid").u8(vaNull)  // with an item position
        .u8(vaNull)
        .str("Ref").u8(vaIdent).str("Kid")
        .str("OnClick").u8(vaIdent).str("RootClick")
        .str("Extra").u8(vaString).str("ex")
        .str("Blob").u8(vaBinary).le(2, 4).raw("\x01\x02")
        .str("Top").u8(vaInt8).u8(7)
        .u8(0)                                                           // end of the root's properties
        .str("TFxComp").str("Kid").str("I32").u8(vaInt8).u8(1).u8(0).u8(0) // one child component
        .u8(0);                                                          // end of the children
    // clang-format on

    TFxComp root(nullptr);
    std::string method;
    TMemoryStream m;
    m.WriteBuffer(b.s.data(), static_cast<int64_t>(b.s.size()));
    m.SetPosition(0);
    TReader reader(&m);
    // The reader cannot turn a method name into a pointer by itself and hands property and name to
    // this callback. It must be set before the read starts.
    reader.OnSetMethod = [&](TReader*, TPersistent*, const std::string& prop, const std::string& name) {
        method = prop + "=" + name;
    };
    reader.ReadRootComponent(&root);

    EXPECT_EQ(root.GetName(), "Root");
    // 0x85 is 133 unsigned; as a signed byte it is 133 - 256 = -123.
    EXPECT_EQ(root.I8, -123);
    EXPECT_EQ(root.I16, 5);
    EXPECT_EQ(root.I32, INT32_MIN);
    EXPECT_EQ(root.I64, static_cast<int64_t>(0x8000000000000001ull));
    EXPECT_EQ(root.U32, 0xFFFFFFFFu);
    EXPECT_EQ(root.Color, 0x1FFFFFFF);
    EXPECT_TRUE(root.Flag);
    EXPECT_EQ(root.Fruit, frPear);
    EXPECT_EQ(root.Fruits, (TFruits{frApple, frPlum}));
    // The pair decodes as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes in
    // UTF-8.
    EXPECT_EQ(root.Text, "\xF0\x9F\x98\x80");
    EXPECT_EQ(root.Ratio, 1.5);
    EXPECT_EQ(root.Font.Name, "Arl");
    EXPECT_EQ(root.Font.Color, 0xFF);
    EXPECT_EQ(root.Lines.GetText(), "x\n\xC3\xA9\n");
    ASSERT_EQ(root.Items.Count(), 2);
    EXPECT_EQ(root.Items.Item(0)->Width, 500);
    EXPECT_EQ(root.Items.Item(0)->Title.Caption, "\xC3\xA9t\xC3\xA9"); // single bytes read as Windows-1252
    EXPECT_EQ(method, "OnClick=RootClick");
    EXPECT_EQ(root.Extra, "ex");
    EXPECT_EQ(root.Blob, (std::vector<uint8_t>{1, 2}));
    // The stream held only Top, so the upper half is 7 and the left position in the lower half
    // stays 0.
    EXPECT_EQ(root.GetDesignInfo(), 7 << 16);
    // The child was created, owned by the root, and references to it were resolved after the whole read.
    auto* kid = dynamic_cast<TFxComp*>(root.FindComponent("Kid"));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->I32, 1);
    EXPECT_TRUE(kid->LoadingSeen);
    // Ref and the second item's Popup name Kid before the child appears in the stream, so they can
    // only be set once the children have been read.
    EXPECT_EQ(root.Ref, kid);
    EXPECT_EQ(root.Items.Item(1)->Popup, kid);
    // Loaded must run once for each component, on the root as well as on the child, and the
    // loading state must be gone afterwards.
    EXPECT_EQ(root.LoadedCalls, 1);
    EXPECT_EQ(kid->LoadedCalls, 1);
    EXPECT_FALSE(root.ComponentState().Contains(csLoading));
    EXPECT_FALSE(kid->ComponentState().Intersects({csLoading, csReading}));
}

TEST(Reader, RoundTripRestoresEveryValueAndReusesOwnedChildren) {
    auto c = FullComp();
    auto* kid = new TFxComp(c.get());
    kid->SetName("Kid");
    kid->Text = "child";
    c->SetRef(kid);
    std::string bytes = WriteBinary(c.get());

    TFxComp back(nullptr);
    auto* existing = new TFxComp(&back);
    // The name has to be set before reading, because the reader finds the existing child by it.
    // The count of 1 below shows that no second Kid was created.
    existing->SetName("Kid");
    ReadBinary(bytes, &back);
    EXPECT_EQ(back.ComponentCount(), 1);
    EXPECT_EQ(back.FindComponent("Kid"), existing);
    EXPECT_EQ(existing->Text, "child");
    EXPECT_EQ(back.Ref, existing);
    EXPECT_EQ(back.GetTag(), -3);
    EXPECT_EQ(back.I64, c->I64);
    EXPECT_EQ(back.U32, c->U32);
    EXPECT_EQ(back.Text, c->Text);
    EXPECT_EQ(back.Ratio, 0.1);
    EXPECT_EQ(back.Fruits, c->Fruits);
    EXPECT_EQ(back.Lines.GetText(), c->Lines.GetText());
    EXPECT_EQ(back.Hidden, 0); // never stored
    EXPECT_EQ(back.Cond, 4);
    EXPECT_EQ(back.Blob, c->Blob);
    EXPECT_EQ(back.GetDesignInfo(), c->GetDesignInfo());
    ASSERT_EQ(back.Items.Count(), 2);
    EXPECT_TRUE(CollectionsEqual(&back.Items, &c->Items));
    // Writing the restored component again must give the same bytes, which also covers properties
    // that are not compared one by one above.
    EXPECT_EQ(WriteBinary(&back), bytes);
}

TEST(Reader, RootClassMustMatchTheInstance) {
    TFxComp c(nullptr);
    std::string bytes = WriteBinary(&c);
    TFxOther other(nullptr);
    try {
        ReadBinary(bytes, &other);
        FAIL();
    } catch (EReadError& e) {
        EXPECT_NE(e.Message().find("TFxComp"), std::string::npos) << e.Message();
    }
    // The failed read must take the loading flag off again, or the object would go on behaving as
    // if half loaded.
    EXPECT_FALSE(other.ComponentState().Contains(csLoading));
    // With no instance, the reader creates one of the stream's class.
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    // With nullptr the reader picks the class from the stream, and the caller owns the new
    // component, hence the unique_ptr.
    std::unique_ptr<TComponent> made(m.ReadComponent(nullptr));
    EXPECT_NE(dynamic_cast<TFxComp*>(made.get()), nullptr);
}

TEST(Reader, BadStreamsRaiseReadErrorsAndLeaveTheObjectOutOfLoading) {
    // The full component gives a stream with many kinds of values, so cutting it at each length
    // below breaks off inside many different structures.
    std::string good = WriteBinary(FullComp().get());
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Signature, class and empty name. A case adds a property directly after it, or a zero byte
    // first to end the properties and go on to a child.
    const std::string body = Bytes().header("TFxComp", "").s;
    // clang-format off
    const Case cases[] = {
        {"empty", ""},
        {"foreign signature", "PK\x03\x04" + good.substr(4)},
        {"unknown property", body + Bytes().str("Nope").u8(vaInt8).u8(1).u8(0).u8(0).s},
        {"unknown value type", body + Bytes().str("I32").u8(0x7F).s},
        {"ident for an integer", body + Bytes().str("I32").u8(vaIdent).str("clWhat").u8(0).u8(0).s},
        {"integer out of range", body + Bytes().str("I8").u8(vaInt16).le(1000, 2).u8(0).u8(0).s},
        {"unknown enum member", body + Bytes().str("Fruit").u8(vaIdent).str("frKiwi").u8(0).u8(0).s},
        {"string for a boolean", body + Bytes().str("Flag").u8(vaString).str("yes").u8(0).u8(0).s},
        {"huge long string", body + Bytes().str("Text").u8(vaLString).le(0x7FFFFFF0, 4).raw("abc").s},
        {"negative length", body + Bytes().str("Text").u8(vaUTF8String).le(0xFFFFFFFF, 4).s},
        {"huge wide string", body + Bytes().str("Text").u8(vaWString).le(0x40000000, 4).s},
        {"nested path through a value", body + Bytes().str("I8.X").u8(vaInt8).u8(1).u8(0).u8(0).s},
        {"unknown child class", body + Bytes().u8(0).str("TNoSuch").str("X").u8(0).u8(0).u8(0).s},
        {"child clashing with a name", body + Bytes().u8(0).str("TFxOther").str("Dup").u8(0).u8(0).s},
        {"deep lists", body + Bytes().str("Lines.Strings").s + std::string(100000, char(vaList))},
    };
    // clang-format on
    for (const Case& k : cases) {
        // Each case starts with a fresh root that already owns a TFxComp called Dup. The clash
        // case asks for a TFxOther of the same name, which can be neither reused nor added.
        TFxComp c(nullptr);
        auto* dup = new TFxComp(&c);
        dup->SetName("Dup");
        EXPECT_THROW(ReadBinary(k.bytes, &c), EReadError) << k.what;
        EXPECT_FALSE(c.ComponentState().Intersects({csLoading, csReading})) << k.what;
        // The one remaining component is Dup, which was there before the read and must not be
        // freed along with the children the reader created.
        EXPECT_EQ(c.ComponentCount(), 1) << k.what; // created children are freed on failure
    }
    // The text form refuses names that no stream holds rather than print them.
    for (const std::string& bad : {Bytes().header("TFx\nComp", "").u8(0).u8(0).s,
                                   body + Bytes().str("I32").u8(vaIdent).str("a\x1B").u8(0).u8(0).s,
                                   body + Bytes().str("Fruits").u8(vaSet).str("\x07").str("").u8(0).u8(0).s})
        EXPECT_THROW(ToText(bad), EReadError);
    // Every truncation of a good stream fails cleanly.
    for (size_t n = 0; n < good.size(); ++n) {
        TFxComp c(nullptr);
        EXPECT_THROW(ReadBinary(good.substr(0, n), &c), EReadError) << n;
        EXPECT_EQ(c.ComponentCount(), 0);
    }
}

// A message quoting a name or value from the file shows it escaped: no control byte from a hostile file reaches
// the terminal, and what is no UTF-8 shows as its bytes.
TEST(Reader, MessagesQuoteFileContentEscaped) {
    // Combines what must not reach a message as it is: escape, bell, carriage return, line feed, a
    // byte that is no UTF-8, and the right-to-left override U+202E. The backslash checks that the
    // escapes themselves stay unambiguous.
    const std::string hostile = "T\x1B[2J\x07\r\nZ\xFF\\\xE2\x80\xAE";
    const std::string body = Bytes().header("TFxComp", "").s;
    struct Case {
        const char* what;
        std::string bytes;
        bool root; // read with no root given: the class comes from the stream
    };
    // clang-format off
    const Case cases[] = {
        {"unknown root class", Bytes().header(hostile, "").u8(0).u8(0).s, true},
        {"root of another class", Bytes().header(hostile, "").u8(0).u8(0).s, false},
        {"unknown child class", body + Bytes().u8(0).str(hostile).str("X").u8(0).u8(0).u8(0).s, false},
        {"child of another class", body + Bytes().u8(0).str(hostile).str("Dup").u8(0).u8(0).s, false},
        {"unknown property", body + Bytes().str(hostile).u8(vaInt8).u8(1).u8(0).u8(0).s, false},
        {"unknown nested property", body + Bytes().str(hostile + ".X").u8(vaInt8).u8(1).u8(0).u8(0).s, false},
        {"bad identifier", body + Bytes().str("I32").u8(vaIdent).str(hostile).u8(0).u8(0).s, false},
        {"bad enum member", body + Bytes().str("Fruit").u8(vaIdent).str(hostile).u8(0).u8(0).s, false},
        {"bad set member", body + Bytes().str("Fruits").u8(vaSet).str(hostile).str("").u8(0).u8(0).s, false},
        {"bad component name", body + Bytes().u8(0).str("TFxComp").str(hostile).u8(0).u8(0).u8(0).s, false},
    };
    // clang-format on
    for (const Case& k : cases) {
        TFxComp c(nullptr);
        (new TFxComp(&c))->SetName("Dup");
        TMemoryStream m;
        m.WriteBuffer(k.bytes.data(), static_cast<int64_t>(k.bytes.size()));
        m.SetPosition(0);
        TReader r(&m);
        // Filled only when the expected exception arrives. If the read is accepted, it stays empty
        // and the search for the escaped text fails as well.
        std::string message;
        try {
            if (k.root)
                delete r.ReadRootComponent(nullptr);
            else
                r.ReadRootComponent(&c);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << k.what << ": accepted";
        } catch (const EReadError& e) {
            message = e.Message();
        }
        SCOPED_TRACE(std::string(k.what) + ": " + message);
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // wrongly count as below 0x20.
        for (char ch : message)
            EXPECT_FALSE(static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F || static_cast<uint8_t>(ch) == 0xFF);
        EXPECT_EQ(message.find("\xE2\x80\xAE"), std::string::npos) << "a direction override";
        EXPECT_NE(message.find("T\\u{001B}[2J\\u{0007}\\u{000D}\\u{000A}Z\\xFF\\\\\\u{202E}"), std::string::npos);
    }
    // Long content is cut to 64 characters and marked with three dots, so a huge name cannot flood
    // the message.
    EXPECT_EQ(MessageText(std::string(100, 'x')), std::string(64, 'x') + "...");
    EXPECT_EQ(MessageText("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9") << "printable text stays as it is";
    // The text parser quotes what it found escaped as well.
    try {
        ToBinary("object R: T\n  X = \xFF\nend\n");
        ADD_FAILURE() << "accepted";
    } catch (const EParserError& e) {
        EXPECT_EQ(e.Message().find('\xFF'), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("'\\xFF'"), std::string::npos) << e.Message();
    }
}

TEST(Reader, CorruptedBytesRaiseOnlyReadErrors) {
    auto full = FullComp();
    new TFxComp(full.get()); // an unnamed child
    std::string good = WriteBinary(full.get());
    // Starts behind the four signature bytes. A wrong signature is refused at once and would tell
    // nothing about the parsing after it.
    for (size_t i = 4; i < good.size(); ++i) {
        for (int v : {0x00, 0x01, 0x0E, 0x13, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(v);
            TFxComp c(nullptr);
            // No exception is demanded, because some changes still leave a readable stream, for
            // example a different character in a text. An exception of another type is not caught
            // here and fails the test.
            try {
                ReadBinary(bad, &c);
            } catch (EReadError&) {
            }
            EXPECT_FALSE(c.ComponentState().Intersects({csLoading, csReading}));
        }
    }
}

// The unknown property holds a list with a string, a collection and a set inside it. To skip it
// the reader has to walk through the nested values, since the stream gives no total length for
// them.
TEST(Reader, OnErrorCanSkipUnknownProperties) {
    // clang-format off
    std::string bytes = Bytes()
                            .header("TFxComp", "")
                            .str("GoneWithAVeryLongPropertyName").u8(vaList).u8(vaString).str("a").u8(vaCollection).u8(vaList).str("P")
                            .u8(vaSet).str("x").str("").u8(vaNull).u8(vaNull).u8(vaNull)
                            .str("I32").u8(vaInt8).u8(9)
                            .u8(0).u8(0)
                            .s;
    // clang-format on
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    TReader r(&m);
    std::vector<std::string> errors;
    // Setting handled to true tells the reader to drop the value and continue. Otherwise the
    // unknown property would end the read with an EReadError, as in the bad-stream test above.
    r.OnError = [&](TReader*, const std::string& msg, bool& handled) {
        errors.push_back(msg);
        handled = true;
    };
    TFxComp c(nullptr);
    r.ReadRootComponent(&c);
    // I32 comes right after the skipped value, so reading 9 shows that the skip ended exactly at
    // the next property name.
    EXPECT_EQ(c.I32, 9);
    // The property P inside the skipped collection is not reported separately; the whole value
    // counts as one error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GoneWithAVeryLongPropertyName"), std::string::npos);
}

TEST(Reader, ReferencesToOtherRootsResolveThroughTheGlobalFinder) {
    TFxComp form(nullptr);
    form.SetName("Form2");
    auto* menu = new TFxOther(&form);
    menu->SetName("Menu");
    // The finder is global and holds form by reference, so it has to be reset below while form
    // still exists.
    SetFindGlobalComponent([&](const std::string& n) -> TComponent* { return SameText(n, "Form2") ? &form : nullptr; });

    TFxComp c(nullptr);
    // The menu belongs to form and not to c, so its own name would not be enough; the reference is
    // written with the root's name in front, as Form2.Menu.
    c.SetRef(menu);
    std::string bytes = WriteBinary(&c);
    EXPECT_NE(ToText(bytes).find("Ref = Form2.Menu"), std::string::npos);
    TFxComp back(nullptr);
    ReadBinary(bytes, &back);
    EXPECT_EQ(back.Ref, menu);
    // With no finder, the same bytes name a root that cannot be found. The read still succeeds and
    // leaves the reference empty.
    SetFindGlobalComponent(nullptr);
    TFxComp lost(nullptr);
    ReadBinary(bytes, &lost); // unresolved references stay nil
    EXPECT_EQ(lost.Ref, nullptr);
}

// --- Text form -----------------------------------------------------------------------------------------------------

TEST(TextForm, BinaryTextBinaryIsByteIdentical) {
    auto c = FullComp();
    auto* kid = new TFxComp(c.get());
    kid->SetName("Kid");
    // The text is 301 bytes long and so needs the long string form. The control character in the
    // middle also forces the printed literal to be broken up, and the parser has to join the parts
    // into one value again.
    kid->Text = std::string(200, 'y') + "\x01" + std::string(100, 'z'); // long, with a control character
    c->SetRef(kid);
    std::string bytes = WriteBinary(c.get());
    std::string text = ToText(bytes);
    EXPECT_EQ(ToBinary(text), bytes) << text;
    // rfind with position 0 can match only at the very beginning, so this checks how the text
    // starts.
    EXPECT_EQ(text.rfind("object Comp1: TFxComp\n", 0), 0u) << text;
    EXPECT_NE(text.find("  object Kid: TFxComp\n"), std::string::npos);

    // Values the property tables never write: single, currency, date, double, wide strings, child positions.
    TMemoryStream m;
    TWriter w(&m);
    w.WriteSignature();
    // The prefix with the flags and the child position must come before the class name, because
    // the reader looks for it there.
    w.WritePrefix(TFilerFlags{ffInherited, ffChildPos}, 3);
    w.WriteStr("TX");
    w.WriteStr("");
    // Each entry writes one value directly through the writer. 1e300 * 1e10 overflows to infinity,
    // and the currency value counts ten-thousandths, so -123456789 stands for -12345.6789.
    const std::pair<const char*, std::function<void()>> values[] = {
        {"S", [&] { w.WriteSingle(0.1f); }},
        {"C", [&] { w.WriteCurrency(-123456789); }},
        {"D", [&] { w.WriteDate(45000.25); }},
        {"E", [&] { w.WriteFloat(-2.5e-300); }},
        {"Big", [&] { w.WriteFloat(1e300 * 1e10); }},
        {"I", [&] { w.WriteInteger(INT64_MIN); }},
        {"N", [&] { w.WriteIdent("Null"); }},
        {"B", [&] { w.WriteBinary("\x00\xAB", 2); }},
        {"Empty", [&] { w.WriteString(""); }},
        {"Q", [&] { w.WriteString("it's"); }},
        {"Set", [&] { w.WriteSetIdents({}); }},
        {"AVeryLongPropertyName.WithAPath", [&] { w.WriteInteger(1); }}, // a name length above any value type
    };
    for (auto& [name, write] : values) {
        // A property is its name followed directly by its value, so the two calls must stay in
        // this order.
        w.WriteStr(name);
        write();
    }
    // The first marker ends the properties and the second the list of children; both are needed
    // even though there are none.
    w.WriteListEnd();
    w.WriteListEnd();
    std::string raw(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
    std::string rawText = ToText(raw);
    EXPECT_EQ(ToBinary(rawText), raw) << rawText;
    // The component has no name, so the class stands alone after the keyword, followed by the
    // child position 3 in brackets.
    EXPECT_NE(rawText.find("inherited TX [3]\n"), std::string::npos) << rawText;
    EXPECT_NE(rawText.find("C = -12345.6789c\n"), std::string::npos) << rawText;
    EXPECT_NE(rawText.find("Q = 'it''s'\n"), std::string::npos);
}

// One property holding one value, in the smallest stream around it: signature, header "TX" "X", the property, the
// end markers.
static std::string OneValue(const std::string& prop, const std::function<void(TWriter&)>& write) {
    TMemoryStream m;
    TWriter w(&m);
    w.WriteSignature();
    w.WriteStr("TX");
    w.WriteStr("X");
    w.WriteStr(prop);
    // The callback must write exactly one complete value, otherwise the end markers below would be
    // read as part of it.
    write(w);
    w.WriteListEnd();
    w.WriteListEnd();
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

TEST(TextForm, EveryValueTypeRoundTripsByteForByte) {
    // One byte more than a one-byte length can express, so this is the shortest ASCII text that
    // needs vaLString. The case with 255 bytes covers the other side of that limit.
    const std::string longAscii(256, 'a');
    const std::string longLatin = std::string(150, 'x') + "\xC3\xA9" + std::string(150, 'y');
    const std::string longUtf8 = std::string(300, 'z') + "\xE2\x82\xB9";
    std::string longWide;
    for (int i = 0; i < 200; ++i)
        longWide += "\xE6\x97\xA5"; // CJK: UTF-16 is shorter
    struct Case {
        const char* what;
        std::string prop;
        std::function<void(TWriter&)> write;
        TValueType type;
        const char* text; // the value as printed; nil to check only the round trip
    };
    // clang-format off
    const Case cases[] = {
        {"int8 low", "I", [](TWriter& w) { w.WriteInteger(-128); }, vaInt8, "-128"},
        {"int8 high", "I", [](TWriter& w) { w.WriteInteger(127); }, vaInt8, "127"},
        {"int16 low", "I", [](TWriter& w) { w.WriteInteger(-32768); }, vaInt16, "-32768"},
        {"int16 past int8", "I", [](TWriter& w) { w.WriteInteger(128); }, vaInt16, "128"},
        {"int32 low", "I", [](TWriter& w) { w.WriteInteger(INT32_MIN); }, vaInt32, "-2147483648"},
        {"int32 past int16", "I", [](TWriter& w) { w.WriteInteger(32768); }, vaInt32, "32768"},
        {"int64 past int32", "I", [](TWriter& w) { w.WriteInteger(int64_t{INT32_MAX} + 1); }, vaInt64, "2147483648"},
        {"int64 high", "I", [](TWriter& w) { w.WriteInteger(INT64_MAX); }, vaInt64, "9223372036854775807"},
        {"int64 low", "I", [](TWriter& w) { w.WriteInteger(INT64_MIN); }, vaInt64, "-9223372036854775808"},
        {"false", "B", [](TWriter& w) { w.WriteBoolean(false); }, vaFalse, "False"},
        {"true", "B", [](TWriter& w) { w.WriteBoolean(true); }, vaTrue, "True"},
        {"enumeration", "E", [](TWriter& w) { w.WriteIdent("frPear"); }, vaIdent, "frPear"},
        {"empty set", "S", [](TWriter& w) { w.WriteSetIdents({}); }, vaSet, "[]"},
        {"set", "S", [](TWriter& w) { w.WriteSetIdents({"frApple", "frPlum"}); }, vaSet, "[frApple, frPlum]"},
        {"empty string", "T", [](TWriter& w) { w.WriteString(""); }, vaString, "''"},
        {"short string", "T", [](TWriter& w) { w.WriteString("it's"); }, vaString, "'it''s'"},
        {"control characters", "T", [](TWriter& w) { w.WriteString("a\r\nb\t"); }, vaString, "'a'#13#10'b'#9"},
        {"Latin non-ASCII", "T", [](TWriter& w) { w.WriteString("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"); },
         vaWString, "'Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC'"},
        {"C1 control", "T", [](TWriter& w) { w.WriteString("\xC2\x81"); }, vaWString, "#129"},
        {"255 bytes", "T", [](TWriter& w) { w.WriteString(std::string(255, 'q')); }, vaString, nullptr},
        {"long string", "T", [&](TWriter& w) { w.WriteString(longAscii); }, vaLString, nullptr},
        {"long Latin non-ASCII", "T", [&](TWriter& w) { w.WriteString(longLatin); }, vaWString, nullptr},
        {"mostly ASCII", "T", [](TWriter& w) { w.WriteString("abc\xE2\x82\xB9"); }, vaWString, "'abc\xE2\x82\xB9'"},
        {"long mostly ASCII", "T", [&](TWriter& w) { w.WriteString(longUtf8); }, vaWString, nullptr},
        {"wide string", "T", [](TWriter& w) { w.WriteString("\xE6\x97\xA5\xE6\x9C\xAC"); }, vaWString,
         "'\xE6\x97\xA5\xE6\x9C\xAC'"},
        {"wide surrogate pair", "T", [](TWriter& w) { w.WriteString("\xF0\x9F\x98\x80"); }, vaWString,
         "'\xF0\x9F\x98\x80'"},
        {"wide C1 control", "T", [](TWriter& w) { w.WriteString("\xE6\x97\xA5\xC2\x85"); }, vaWString,
         "'\xE6\x97\xA5'#133"},
        {"long wide string", "T", [&](TWriter& w) { w.WriteString(longWide); }, vaWString, nullptr},
        {"nil", "Ref", [](TWriter& w) { w.WriteValue(vaNil); }, vaNil, "nil"},
        {"null", "V", [](TWriter& w) { w.WriteValue(vaNull); }, vaNull, "Null"},
        {"component reference", "Ref", [](TWriter& w) { w.WriteIdent("Kid"); }, vaIdent, "Kid"},
        {"reference into another root", "Ref", [](TWriter& w) { w.WriteIdent("Form2.Menu"); }, vaIdent, "Form2.Menu"},
        {"nested dotted property", "Title.Font.Name", [](TWriter& w) { w.WriteString("Arial"); }, vaString, "'Arial'"},
        {"empty list", "L", [](TWriter& w) { w.WriteListBegin(); w.WriteListEnd(); }, vaList, "()"},
        {"string list", "Lines.Strings", [](TWriter& w) {
             w.WriteListBegin(); w.WriteString("one"); w.WriteString(""); w.WriteString("\xE6\x97\xA5"); w.WriteListEnd();
         }, vaList, "(\n    'one'\n    ''\n    '\xE6\x97\xA5')"},
        {"nested mixed list", "L", [](TWriter& w) {
             // The opening and closing calls must balance: the inner list is closed first and then
             // the outer one, and each level is indented further in the printed text.
             w.WriteListBegin(); w.WriteInteger(1); w.WriteIdent("frPear"); w.WriteListBegin(); w.WriteBoolean(true);
             w.WriteListEnd(); w.WriteListEnd();
         }, vaList, "(\n    1\n    frPear\n    (\n      True))"},
        {"empty collection", "Items", [](TWriter& w) { w.WriteValue(vaCollection); w.WriteListEnd(); }, vaCollection,
         "<>"},
        {"collection with items", "Items", [](TWriter& w) {
             // A collection is its type byte, then one list of properties for each item, then an
             // end marker of its own, which is why two list ends follow each other at the end of
             // the second item and one more comes last.
             w.WriteValue(vaCollection);
             w.WriteListBegin(); w.WriteStr("Width"); w.WriteInteger(5); w.WriteListEnd();
             // The integer ahead of the list is the item's position and is printed as item [2].
             // The items without one are printed as plain item.
             w.WriteInteger(2); w.WriteListBegin(); w.WriteStr("Title.Caption"); w.WriteString("x");
             w.WriteStr("PickList.Strings"); w.WriteListBegin(); w.WriteString("a"); w.WriteListEnd(); w.WriteListEnd();
             w.WriteListBegin(); w.WriteListEnd();
             w.WriteListEnd();
         }, vaCollection,
         "<\n    item\n      Width = 5\n    end\n    item [2]\n      Title.Caption = 'x'\n      PickList.Strings = (\n"
         "        'a')\n    end\n    item\n    end>"},
        {"empty binary", "Blob", [](TWriter& w) { w.WriteBinary("", 0); }, vaBinary, "{}"},
        {"binary over two lines", "Blob", [](TWriter& w) {
             uint8_t b[40];
             // The values wrap at 256: for i = 37 the product is 259 and the byte 03. The first 32
             // bytes fill one printed line and the other 8 go to the next.
             for (int i = 0; i < 40; ++i) b[i] = static_cast<uint8_t>(i * 7);
             w.WriteBinary(b, 40);
         }, vaBinary, "{\n    00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9\n    E0E7EEF5FC030A11}"},
        {"extended", "F", [](TWriter& w) { w.WriteFloat(1.5); }, vaExtended, "1.5"},
        {"extended integral", "F", [](TWriter& w) { w.WriteFloat(-3); }, vaExtended, "-3.0"},
        {"extended tiny", "F", [](TWriter& w) { w.WriteFloat(-2.5e-300); }, vaExtended, "-2.5E-300"},
        {"extended subnormal", "F", [](TWriter& w) { w.WriteFloat(5e-324); }, vaExtended, nullptr},
        {"extended infinite", "F", [](TWriter& w) { w.WriteFloat(-HUGE_VAL); }, vaExtended, "-1E9999"},
        {"extended needing 17 digits", "F", [](TWriter& w) { w.WriteFloat(0.1 + 0.2); }, vaExtended,
         "0.30000000000000004"},
        {"single", "F", [](TWriter& w) { w.WriteSingle(0.1f); }, vaSingle, "0.1s"},
        {"currency", "C", [](TWriter& w) { w.WriteCurrency(-123456789); }, vaCurrency, "-12345.6789c"},
        {"currency small", "C", [](TWriter& w) { w.WriteCurrency(1); }, vaCurrency, "0.0001c"},
        {"currency high", "C", [](TWriter& w) { w.WriteCurrency(INT64_MAX); }, vaCurrency, "922337203685477.5807c"},
        {"currency low", "C", [](TWriter& w) { w.WriteCurrency(INT64_MIN); }, vaCurrency, "-922337203685477.5808c"},
        {"date", "D", [](TWriter& w) { w.WriteDate(45000.25); }, vaDate, "45000.25d"},
    };
    // clang-format on
    for (const Case& k : cases) {
        std::string bytes = OneValue(k.prop, k.write);
        ASSERT_EQ(static_cast<uint8_t>(bytes[4 + 3 + 2 + 1 + k.prop.size()]), k.type) << k.what;
        std::string text = ToText(bytes);
        if (k.text != nullptr) {
            EXPECT_EQ(text, "object X: TX\n  " + k.prop + " = " + k.text + "\nend\n") << k.what;
        }
        // Runs for each case, including those without a printed form, so those are still checked
        // through the whole conversion and back.
        EXPECT_EQ(ToBinary(text), bytes) << k.what << "\n" << text;
    }

    // The text form has no notation of its own for doubles: one comes back as the 10-byte float, which holds
    // every double exactly.
    std::string dbl = OneValue("F", [](TWriter& w) { w.WriteDouble(0.1); });
    // Both sides therefore hold 0.1 as an extended value; the bytes of the original double are not
    // expected to return.
    EXPECT_EQ(ToBinary(ToText(dbl)), OneValue("F", [](TWriter& w) { w.WriteFloat(0.1); }));
}

TEST(TextForm, ParsesTheHostsSyntax) {
    // Covers notation the writer does not have to produce: $10 is hexadecimal for 16, a plus sign
    // joins string parts across lines, and #$263A gives a character by its hexadecimal code.
    const std::string text = "object Root: TFxComp\n"
                             "  I32 = $10\n"
                             "  Text = 'a' +\n    'b'#13#10'c'#$263A\n"
                             "  Fruits = []\n"
                             "  Lines.Strings = (\n    'x'\n    'y')\n"
                             "  Items = <\n    item\n      Width = 5\n    end\n    item [2]\n    end>\n"
                             "  object Kid: TFxComp\n  end\n"
                             "end\n";
    TFxComp c(nullptr);
    ReadBinary(ToBinary(text), &c);
    EXPECT_EQ(c.I32, 16);
    // The parts 'a' and 'b' are joined without anything between them; #13#10 adds the line break,
    // and U+263A ends up as three UTF-8 bytes.
    EXPECT_EQ(c.Text, "ab\r\nc\xE2\x98\xBA");
    EXPECT_TRUE(c.Fruits.Empty());
    EXPECT_EQ(c.Lines.Count(), 2);
    ASSERT_EQ(c.Items.Count(), 2);
    EXPECT_EQ(c.Items.Item(0)->Width, 5);
    EXPECT_NE(c.FindComponent("Kid"), nullptr);

    // Line ends of other systems, a byte-order mark, tabs and keywords in any case give the same bytes.
    std::string crlf;
    for (char ch : text)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string tabs = text;
    // Turns each pair of spaces into a tab, so deeper indentation becomes several tabs. Single
    // spaces around the equals sign stay, and the loop ends when no pair is left.
    for (size_t at = tabs.find("  "); at != std::string::npos; at = tabs.find("  "))
        tabs.replace(at, 2, "\t");
    std::string upper = text;
    // The search is case-sensitive and each replacement differs in case from its keyword, so a
    // replaced word is not found again and the inner loop ends. Items begins with a capital and is
    // left alone.
    for (auto [from, to] : {std::pair{"object", "OBJECT"}, {"end", "End"}, {"item", "Item"}})
        for (size_t at = upper.find(from); at != std::string::npos; at = upper.find(from, at))
            upper.replace(at, std::strlen(from), to);
    // The variants are compared as binary output, so any effect of line ends, mark, tabs or
    // keyword case on the values would show.
    for (const std::string& variant : {crlf, "\xEF\xBB\xBF" + text, tabs, upper})
        EXPECT_EQ(ToBinary(variant), ToBinary(text)) << variant;
}

TEST(TextForm, BadTextNamesTheLine) {
    // Each text comes with the line its error must name. The reasons differ: a missing comma in a
    // set, an odd number of hex digits, letters that are no hex digits, a character code above
    // 0x10FFFF, an integer beyond 64 bits, or input that ends inside a list.
    const std::pair<const char*, int> cases[] = {
        {"", 1},
        {"thing Root: TFxComp\nend\n", 1},
        {"object Root: TFxComp\n  I32 = ]\nend\n", 2},
        {"object Root: TFxComp\n  Text = 'open\nend\n", 2},
        {"object Root: TFxComp\n  Fruits = [a b]\nend\n", 2},
        {"object Root: TFxComp\n  Items = <\n    thing\n  >\nend\n", 3},
        {"object Root: TFxComp\n  Data = {\n  ABC}\nend\n", 3},
        {"object Root: TFxComp\n  Data = {\n  XY}\nend\n", 3},
        {"object Root: TFxComp\n  Text = #99999999\nend\n", 2},
        {"object Root: TFxComp\n  I = 99999999999999999999\nend\n", 2},
        {"object Root: TFxComp\nend\nextra", 3},
        {"object Root: TFxComp\n  L = (\n", 3},
        {"object Root: TFxComp\n  L = ('a'\n  Null)\nend\n", 3}, // a null would end the list early
    };
    // One character over the 255 that a one-byte length can hold. The cases put it in the places
    // where a name is written as a short string: component, class, property, identifier and set
    // member.
    const std::string longName(256, 'n');
    const std::pair<std::string, int> longNames[] = {
        {"object " + longName + ": TFxComp\nend\n", 1},
        {"object Root:\n  T" + longName + "\nend\n", 2},
        {"object Root: TFxComp\n  " + longName + " = 1\nend\n", 2},
        {"object Root: TFxComp\n  E = " + longName + "\nend\n", 2},
        {"object Root: TFxComp\n  S = [a, " + longName + "]\nend\n", 2},
    };
    for (auto& [text, line] : cases) {
        try {
            ToBinary(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (EParserError& e) {
            // The message must begin with the line number, so a search result of 0 is required and
            // not just a match somewhere.
            EXPECT_EQ(e.Message().rfind("Line " + std::to_string(line) + ":", 0), 0u) << text << " -> " << e.Message();
        }
    }
    for (auto& [text, line] : longNames) { // names beyond what a short string holds
        try {
            ToBinary(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (EParserError& e) {
            // Expects the text after the line number as well, so that a different error on the
            // same line does not pass for the length check.
            EXPECT_EQ(e.Message().rfind("Line " + std::to_string(line) + ": shorter", 0), 0u) << e.Message();
        }
    }
    // A class name whose length byte looks like a header prefix still converts and reads back.
    std::string longClass = "object R: T" + std::string(245, 'x') + "\nend\n";
    // The class name has 1 + 245 = 246 characters, so its length byte is 0xF6. Converting to
    // binary and back must return the text unchanged.
    EXPECT_EQ(ToText(ToBinary(longClass)), longClass);
    // A thousand open lists must end in a parser error, which requires a limit on nesting instead
    // of recursion as deep as the input asks for.
    std::string deep = "object R: T\n  L = " + std::string(1000, '(') + "\nend\n";
    EXPECT_THROW(ToBinary(deep), EParserError);
    TStringStream in("object R: T\n  X = \nend\n");
    TMemoryStream out;
    EXPECT_THROW(ObjectTextToBinary(&in, &out), EParserError);
    // The error comes only on the second line, after the header was parsed, so the output must be
    // held back until the whole text has been accepted.
    EXPECT_EQ(out.GetSize(), 0); // nothing written on failure
}

// --- Collections and name paths ------------------------------------------------------------------------------------

TEST(Collections, EqualityAndNamePathsFollowTheProperties) {
    TFxComp a(nullptr), b(nullptr);
    a.SetName("Grid1");
    EXPECT_TRUE(CollectionsEqual(&a.Items, &b.Items));
    a.Items.Add();
    EXPECT_FALSE(CollectionsEqual(&a.Items, &b.Items));
    // The two items are separate objects at their defaults. Equality goes by their property values
    // and not by identity.
    b.Items.Add();
    EXPECT_TRUE(CollectionsEqual(&a.Items, &b.Items));
    // The change lies two objects below the item, so the comparison has to descend through Title
    // into Font to notice it.
    a.Items.Item(0)->Title.Font.Size = 12;
    EXPECT_FALSE(CollectionsEqual(&a.Items, &b.Items));
    // A missing collection equals only another missing one; it is not treated like an empty one.
    EXPECT_FALSE(CollectionsEqual(&a.Items, nullptr));
    EXPECT_TRUE(CollectionsEqual(nullptr, nullptr));

    // The path starts with the component's name and adds the property that holds the object. Items
    // add their index in brackets, and nested objects extend the path of the one holding them, as
    // the longer paths below show.
    EXPECT_EQ(a.Items.GetNamePath(), "Grid1.Items");
    EXPECT_EQ(a.Items.Item(0)->GetNamePath(), "Grid1.Items[0]");
    EXPECT_EQ(a.Items.Item(0)->Title.GetNamePath(), "Grid1.Items[0].Title");
    EXPECT_EQ(a.Items.Item(0)->Title.Font.GetNamePath(), "Grid1.Items[0].Title.Font");
    EXPECT_EQ(a.Font.GetNamePath(), "Grid1.Font");
}
