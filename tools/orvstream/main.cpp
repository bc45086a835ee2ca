// orvstream: prints a binary component stream file (column files, form files) as text, and writes text back as
// the binary form.
//
//   orvstream text FILE               print FILE (binary, signature TPF0) in the text form on standard output
//   orvstream binary TEXTFILE OUTFILE write the binary form of TEXTFILE to OUTFILE
//
// Exit status: 0 on success, 1 with one line on standard error naming the file and the problem when an input is
// bad or a file cannot be read or written, 2 for a wrong command line.
#include <cstdio>
#include <new>
#include <string>

#include "host/Classes.h"

namespace {

const char* kUsage = "usage: orvstream text FILE\n"
                     "       orvstream binary TEXTFILE OUTFILE\n";

// Messages go out as one line whatever they hold, and no control character of the input reaches the terminal.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return s;
}

int Fail(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "orvstream: %s: %s\n", file.c_str(), OneLine(message).c_str());
    return 1;
}

int ToText(const std::string& file) {
    host::TMemoryStream in;
    try {
        in.LoadFromFile(file);
    } catch (const host::Exception& e) {
        return Fail(file, e.Message());
    }
    host::TStringStream out;
    try {
        host::ObjectBinaryToText(&in, &out);
    } catch (const host::Exception& e) {
        return Fail(file, e.Message());
    }
    std::string text = out.DataString();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Fail("standard output", "write error");
    return 0;
}

int ToBinary(const std::string& textFile, const std::string& outFile) {
    host::TMemoryStream in;
    try {
        in.LoadFromFile(textFile);
    } catch (const host::Exception& e) {
        return Fail(textFile, e.Message());
    }
    host::TMemoryStream out;
    try {
        host::ObjectTextToBinary(&in, &out);
    } catch (const host::Exception& e) {
        return Fail(textFile, e.Message());
    }
    // The output file is created only once the whole text converted.
    try {
        out.SaveToFile(outFile);
    } catch (const host::Exception& e) {
        return Fail(outFile, e.Message());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A form too large for the memory there is ends with a line, not with an abort.
    try {
        std::string cmd = argc > 1 ? argv[1] : "";
        if (cmd == "-h" || cmd == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (cmd == "text" && argc == 3) return ToText(argv[2]);
        if (cmd == "binary" && argc == 4) return ToBinary(argv[2], argv[3]);
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const std::bad_alloc&) {
        std::fputs("orvstream: out of memory\n", stderr);
        return 1;
    }
}
