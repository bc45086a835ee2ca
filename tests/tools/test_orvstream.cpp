// The orvstream command-line tool, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The built tool: from the build (ORVSTREAM_PATH), else beside or near this test executable.
std::string ToolPath() {
#ifdef ORVSTREAM_PATH
    // The path fixed at build time counts only while the file is there; otherwise the search goes
    // on.
    if (fs::exists(ORVSTREAM_PATH)) return ORVSTREAM_PATH;
#endif
    // The variable is taken without checking that the file exists, so a wrong path shows up later
    // as a failed run.
    if (const char* env = std::getenv("ORVSTREAM")) return env;
    // Starting from the running executable makes the search independent of the current directory.
    fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    for (fs::path p :
         {self / "orvstream", self / ".." / "tools" / "orvstream", self / ".." / ".." / "tools" / "orvstream"})
        if (fs::exists(p)) return fs::canonical(p).string();
    return {};
}

// What one run of the tool left behind; status stays -1 unless the command ended by exiting.
struct RunResult {
    int status = -1;
    std::string out, err;
};

// Gives each test a directory of its own, named after the process and the test, for the input
// files, the tool's output and the captured streams. Tests make inputs with File, run the tool
// with Exec and read its output files with Slurp.
class OrvStream : public ::testing::Test {
protected:
    void SetUp() override {
        tool = ToolPath();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs an
        // empty command.
        ASSERT_FALSE(tool.empty()) << "orvstream not built (set ORVSTREAM to its path)";
        dir = fs::temp_directory_path() / ("orv_h1_tool_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string File(const std::string& name, const std::string& bytes) {
        std::string p = (dir / name).string();
        // The temporary stream is flushed and closed at the end of this statement, before the tool
        // opens the file. Binary mode and the string's own length keep zero bytes and line ends as
        // given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // content mismatch.
    static std::string Slurp(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    // Single quotes keep spaces and shell characters literal; s itself must not contain a single
    // quote.
    static std::string Quote(const std::string& s) { return "'" + s + "'"; }
    // Runs the tool through the shell with args inserted as they are, so callers quote each path.
    // Both streams go to fixed files that the next call overwrites, which is why they are copied
    // into the result here.
    RunResult Exec(const std::string& args) {
        std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        int rc = std::system((Quote(tool) + " " + args + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
        RunResult r;
        // system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256
        // and has to be unpacked.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    std::string tool;
    fs::path dir;
};

// A column file as the format's rules lay it out: a wrapper holding one collection and a string.
// clang-format off
std::string ColumnFile() {
    using namespace std::string_literals;
    // Puts a length byte before the text, so "ID" becomes 02 'I' 'D'. One byte limits the text to
    // 255 bytes.
    auto str = [](const std::string& v) { return std::string(1, static_cast<char>(v.size())) + v; };
    // The s suffix matters wherever a literal holds zero bytes: as a plain C string it would end
    // at the first one and the stream would lose the rest.
    return "TPF0"s + str("TColumnsWrapper") + str("") +                                     // header
           str("Columns") + "\x0e"s +                                                         // vaCollection
           "\x01"s + str("FieldName") + "\x06"s + str("ID") + str("Width") + "\x03\x2c\x01"s + // item 1
           str("Title.Caption") + "\x12\x01\x00\x00\x00\xE5\x65"s + "\x00"s +            // UTF-16 string
           "\x01"s + str("Visible") + "\x08"s + "\x00"s +                                      // item 2
           "\x00"s +                                                                         // end of items
           str("OrderFields") + "\x06"s + str("ID DESC") + "\x00\x00"s;                        // end markers
}
// clang-format on
const std::string kColumnFile = ColumnFile();
// The exact output expected for kColumnFile, so the two change together. Width is stored low byte
// first, 2C 01, which is 0x012C = 300. The caption is the UTF-16 unit 65E5, printed here as the
// three UTF-8 bytes E6 97 A5.
const char* kColumnText = "object TColumnsWrapper\n"
                          "  Columns = <\n"
                          "    item\n"
                          "      FieldName = 'ID'\n"
                          "      Width = 300\n"
                          "      Title.Caption = '\xE6\x97\xA5'\n"
                          "    end\n"
                          "    item\n"
                          "      Visible = False\n"
                          "    end>\n"
                          "  OrderFields = 'ID DESC'\n"
                          "end\n";

} // namespace

TEST_F(OrvStream, PrintsAHandWrittenColumnFileAndWritesItBackByteForByte) {
    std::string bin = File("columns.bin", kColumnFile);
    RunResult r = Exec("text " + Quote(bin));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kColumnText);
    EXPECT_EQ(r.err, "");

    // The way back starts from the tool's own output, not from kColumnText, so the final
    // comparison covers the whole round trip.
    std::string txt = File("columns.txt", r.out), back = (dir / "back.bin").string();
    r = Exec("binary " + Quote(txt) + " " + Quote(back));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(back), kColumnFile);
}

// Streams laid out byte by byte from the format's rules, with the text the tool must print for each. Identical
// ones use the smallest encodings, which is what the text converts back to.
TEST_F(OrvStream, PrintsHandWrittenStreamsOfEveryKind) {
    using namespace std::string_literals;
    auto str = [](const std::string& v) { return std::string(1, static_cast<char>(v.size())) + v; };
    struct Case {
        const char* what;
        // A literal is split where text beginning with a hex digit follows an escape: "\x00abc"
        // would be read as one long escape. Lengths count units of the encoding: 6 for "abc" plus
        // a three-byte UTF-8 character, but 2 for two UTF-16 units in four bytes.
        std::string bytes;
        // Numbers follow from the bytes: 38 FF is 0xFF38, which is -200 as a signed 16-bit value,
        // and the currency bytes D4 30 are 12500, stored as 10000 times 1.25.
        std::string text;
        bool identical; // binary of the printed text gives back these very bytes
    };
    // clang-format off
    const Case cases[] = {
        {"form with inherited and positioned children",
         "TPF0"s + "\xF1"s + str("TForm2") + str("Form2") +                   // inherited root
             str("Caption") + "\x06"s + str("Main") + str("Left") + "\x03\x2c\x01"s +
             str("OnCreate") + "\x07"s + str("FormCreate") + "\x00"s +
             "\xF3\x02\x02"s + str("TButton") + str("OK") + str("Default") + "\x09"s + "\x00\x00"s +
             str("TPanel") + str("P1") + "\x00"s + str("TLabel") + str("") + "\x00\x00"s + "\x00"s +
             "\x00"s,
         "inherited Form2: TForm2\n"
         "  Caption = 'Main'\n"
         "  Left = 300\n"
         "  OnCreate = FormCreate\n"
         "  inherited OK: TButton [2]\n"
         "    Default = True\n"
         "  end\n"
         "  object P1: TPanel\n"
         "    object TLabel\n"
         "    end\n"
         "  end\n"
         "end\n",
         true},
        {"numbers of every width",
         "TPF0"s + str("TX") + str("") +
             str("A") + "\x02\xFF"s + str("B") + "\x03\x38\xFF"s + str("C") + "\x04\xA0\x86\x01\x00"s +
             str("D") + "\x13\x00\x00\x00\x00\x00\x01\x00\x00"s +
             str("E") + "\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s +           // 1.5, 10 bytes
             str("F") + "\x0F\x00\x00\x00\x3F"s +                                 // 0.5 single
             str("G") + "\x10\xD4\x30\x00\x00\x00\x00\x00\x00"s +                 // 1.25 currency
             str("H") + "\x11\x00\x00\x00\x00\x00\x00\x00\x40"s +                 // date 2.0
             "\x00\x00"s,
         "object TX\n  A = -1\n  B = -200\n  C = 100000\n  D = 1099511627776\n  E = 1.5\n  F = 0.5s\n"
         "  G = 1.2500c\n  H = 2.0d\nend\n",
         true},
        {"strings in their smallest forms",
         "TPF0"s + str("TX") + str("") +
             str("A") + "\x06"s + str("caf\xE9\x80") +                                // Windows-1252 bytes
             str("B") + "\x14\x06\x00\x00\x00" "abc\xE2\x82\xB9"s +                 // UTF-8
             str("C") + "\x12\x02\x00\x00\x00\xE5\x65\x2C\x67"s +                 // UTF-16
             str("D") + "\x06"s + str("a\r\n'b'") +
             "\x00\x00"s,
         "object TX\n  A = 'caf\xC3\xA9\xE2\x82\xAC'\n  B = 'abc\xE2\x82\xB9'\n  C = '\xE6\x97\xA5\xE6\x9C\xAC'\n"
         "  D = 'a'#13#10'''b'''\nend\n",
         false}, // non-ASCII text comes back as wide strings, not in the one-byte and UTF-8 forms read
        {"sets, lists, bytes, references and nil",
         "TPF0"s + str("TX") + str("X") +
             str("Options") + "\x0B"s + str("dgTitles") + str("dgEditing") + str("") +
             str("Options2") + "\x0B"s + str("") +
             str("Items.Strings") + "\x01\x06"s + str("a") + "\x02\x01\x08\x01\x00\x00"s +
             str("Picture.Data") + "\x0A\x03\x00\x00\x00\x01\xAB\xFF"s +
             str("PopupMenu") + "\x0D"s + str("DataSource") + "\x07"s + str("Form1.DS1") +
             str("Value") + "\x00"s +
             "\x00\x00"s,
         "object X: TX\n  Options = [dgTitles, dgEditing]\n  Options2 = []\n"
         "  Items.Strings = (\n    'a'\n    1\n    False\n    ())\n"
         "  Picture.Data = {\n    01ABFF}\n  PopupMenu = nil\n  DataSource = Form1.DS1\n  Value = Null\nend\n",
         true},
        {"other writers' wider forms",
         "TPF0"s + str("TX") + str("") +
             str("A") + "\x04\x05\x00\x00\x00"s +                                 // 5 in four bytes
             str("B") + "\x0C\x02\x00\x00\x00" "ok"s +                            // short text as a long string
             str("C") + "\x12\x02\x00\x00\x00" "o\x00k\x00"s +                    // ASCII as UTF-16
             str("D") + "\x15\x00\x00\x00\x00\x00\x00\xD0\x3F"s +                 // 0.25 as a double
             "\x00\x00"s,
         "object TX\n  A = 5\n  B = 'ok'\n  C = 'ok'\n  D = 0.25\nend\n",
         false},
    };
    // clang-format on
    for (const Case& k : cases) {
        std::string bin = File("hand.bin", k.bytes);
        RunResult r = Exec("text " + Quote(bin));
        // The checks in this loop do not stop the test, so one failing kind still lets the others
        // run; what tells them apart.
        EXPECT_EQ(r.status, 0) << k.what << ": " << r.err;
        EXPECT_EQ(r.out, k.text) << k.what;
        std::string txt = File("hand.txt", r.out), back = (dir / "hand.back").string();
        // The cases share one output name, so until this run replaces it hand.back holds the
        // stream of the case before.
        r = Exec("binary " + Quote(txt) + " " + Quote(back));
        EXPECT_EQ(r.status, 0) << k.what << ": " << r.err;
        // Bytes can be compared only where the input already has the form the tool writes. A 5
        // stored in four bytes has a shorter form, so there only the printed value has to survive.
        if (k.identical) {
            EXPECT_EQ(Slurp(back), k.bytes) << k.what;
        } else {
            EXPECT_EQ(Exec("text " + Quote(back)).out, k.text) << k.what; // same values in the smallest forms
        }
    }
}

// Runs the tool on one bad input after another and expects the same shape each time: exit code 1,
// nothing on stdout, and a single line on stderr with the path and the problem.
TEST_F(OrvStream, BadInputExitsWithOneLineNamingTheProblem) {
    using namespace std::string_literals;
    // Both files are valid; they become bad input below when each is given to the command that
    // expects the other form.
    std::string good = File("good.txt", kColumnText);
    std::string bin = File("good.bin", kColumnFile);
    struct Case {
        const char* what;
        std::string args;
        std::string mustName; // the file and the problem the message names
        std::string problem;
    };
    std::string missing = (dir / "missing.bin").string();
    // The length is given because the data holds zero bytes: 8 bytes of PNG signature, 4 of chunk
    // length and 4 of chunk type make 16.
    std::string png = File("image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // The stream is 111 bytes long, so 55 remain. They end right after the length byte of
    // Title.Caption, which promises 13 characters that never come; the header is whole, so the
    // file still counts as a component stream.
    std::string cut = File("cut.bin", kColumnFile.substr(0, kColumnFile.size() / 2));
    std::string badText = File("bad.txt", "object W: TColumnsWrapper\n  Columns = <\n    thing\nend\n");
    // The parent directories do not exist, so creating the file fails whatever rights the user
    // running the tests has.
    std::string unwritable = (dir / "no" / "dir" / "out.bin").string();
    std::string empty = File("empty.bin", "");
    std::string huge = File("huge.bin", std::string("TPF0\x02TX\x00\x01T\x0C\xF0\xFF\xFF\x7F", 13) + "abc");
    std::string folder = dir.string();
    // The property name is ESC [ 2 J, which a terminal obeys as a command to clear the screen. The
    // tool has to refuse it, not print it.
    std::string escape = File("escape.bin", "TPF0\x02TX\x00\x04\x1B[2J\x02\x01\x00\x00"s);
    // The path to be named is the input's, except in the last case, where the input is valid and
    // the output is the problem.
    const Case cases[] = {
        {"missing file", "text " + Quote(missing), missing, "Cannot open file"},
        {"foreign file", "text " + Quote(png), png, "not a component stream"},
        {"truncated stream", "text " + Quote(cut), cut, "unexpected end of stream"},
        {"text given to text", "text " + Quote(good), good, "not a component stream"},
        {"bad text", "binary " + Quote(badText) + " " + Quote((dir / "o.bin").string()), badText, "Line 3:"},
        {"binary given to binary", "binary " + Quote(bin) + " " + Quote((dir / "o.bin").string()), bin, "Line 1:"},
        {"empty file", "text " + Quote(empty), empty, "not a component stream"},
        {"length beyond the file", "text " + Quote(huge), huge, "unexpected end of stream"},
        {"folder", "text " + Quote(folder), folder, "Cannot open file"},
        {"control characters in a name", "text " + Quote(escape), escape, "control characters"},
        {"unwritable output", "binary " + Quote(good) + " " + Quote(unwritable), unwritable, "Cannot create file"},
    };
    for (const Case& k : cases) {
        RunResult r = Exec(k.args);
        EXPECT_EQ(r.status, 1) << k.what;
        // Not even the part read before the error may be printed: the truncated stream breaks off
        // after a valid header and two properties.
        EXPECT_EQ(r.out, "") << k.what;
        // This has to stop the test: with an empty string size() - 1 wraps round to npos, the same
        // value find returns for no match, and the next check would pass.
        ASSERT_FALSE(r.err.empty()) << k.what;
        // The first line break must also be the last character, which proves exactly one complete
        // line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << k.what << ": " << r.err;
        EXPECT_NE(r.err.find(k.mustName), std::string::npos) << k.what << ": " << r.err;
        EXPECT_NE(r.err.find(k.problem), std::string::npos) << k.what << ": " << r.err;
    }
    // Two cases name o.bin as their output, the bad text and the binary stream given as text, so
    // this covers both.
    EXPECT_FALSE(fs::exists(dir / "o.bin")); // nothing written from bad text
    // Wrong usage has its own exit code, 2, apart from the 1 for bad input; a command without its
    // file counts as wrong usage, while asking for help succeeds.
    EXPECT_EQ(Exec("").status, 2);
    EXPECT_EQ(Exec("text").status, 2);
    EXPECT_EQ(Exec("--help").status, 0);
}
