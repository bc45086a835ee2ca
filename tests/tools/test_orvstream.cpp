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
    if (fs::exists(ORVSTREAM_PATH)) return ORVSTREAM_PATH;
#endif
    if (const char* env = std::getenv("ORVSTREAM")) return env;
    fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    for (fs::path p :
         {self / "orvstream", self / ".." / "tools" / "orvstream", self / ".." / ".." / "tools" / "orvstream"})
        if (fs::exists(p)) return fs::canonical(p).string();
    return {};
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

class OrvStream : public ::testing::Test {
protected:
    void SetUp() override {
        tool = ToolPath();
        ASSERT_FALSE(tool.empty()) << "orvstream not built (set ORVSTREAM to its path)";
        dir = fs::temp_directory_path() / ("orv_h1_tool_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string File(const std::string& name, const std::string& bytes) {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string Slurp(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    static std::string Quote(const std::string& s) { return "'" + s + "'"; }
    RunResult Exec(const std::string& args) {
        std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        int rc = std::system((Quote(tool) + " " + args + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
        RunResult r;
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
    auto str = [](const std::string& v) { return std::string(1, static_cast<char>(v.size())) + v; };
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

    std::string txt = File("columns.txt", r.out), back = (dir / "back.bin").string();
    r = Exec("binary " + Quote(txt) + " " + Quote(back));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(back), kColumnFile);
}

TEST_F(OrvStream, BadInputExitsWithOneLineNamingTheProblem) {
    std::string good = File("good.txt", kColumnText);
    std::string bin = File("good.bin", kColumnFile);
    struct Case {
        const char* what;
        std::string args;
        std::string mustName; // the file and the problem the message names
        std::string problem;
    };
    std::string missing = (dir / "missing.bin").string();
    std::string png = File("image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    std::string cut = File("cut.bin", kColumnFile.substr(0, kColumnFile.size() / 2));
    std::string badText = File("bad.txt", "object W: TColumnsWrapper\n  Columns = <\n    thing\nend\n");
    std::string unwritable = (dir / "no" / "dir" / "out.bin").string();
    const Case cases[] = {
        {"missing file", "text " + Quote(missing), missing, "Cannot open file"},
        {"foreign file", "text " + Quote(png), png, "not a component stream"},
        {"truncated stream", "text " + Quote(cut), cut, "unexpected end of stream"},
        {"text given to text", "text " + Quote(good), good, "not a component stream"},
        {"bad text", "binary " + Quote(badText) + " " + Quote((dir / "o.bin").string()), badText, "Line 3:"},
        {"binary given to binary", "binary " + Quote(bin) + " " + Quote((dir / "o.bin").string()), bin, "Line 1:"},
        {"unwritable output", "binary " + Quote(good) + " " + Quote(unwritable), unwritable, "Cannot create file"},
    };
    for (const Case& k : cases) {
        RunResult r = Exec(k.args);
        EXPECT_EQ(r.status, 1) << k.what;
        EXPECT_EQ(r.out, "") << k.what;
        ASSERT_FALSE(r.err.empty()) << k.what;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << k.what << ": " << r.err;
        EXPECT_NE(r.err.find(k.mustName), std::string::npos) << k.what << ": " << r.err;
        EXPECT_NE(r.err.find(k.problem), std::string::npos) << k.what << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "o.bin")); // nothing written from bad text
    EXPECT_EQ(Exec("").status, 2);
    EXPECT_EQ(Exec("text").status, 2);
    EXPECT_EQ(Exec("--help").status, 0);
}
