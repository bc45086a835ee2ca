// Package files the designer is given that are no sound shared library: cut short, or with headers that point past
// their end. Each is refused with a one-line error before the loader maps it (a truncated one made it fault).
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/DesignIntf.h"
#include "host/designintf/PackageFile_p.h"
#include "support/DataFixtures.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error; the size assertion in the test
// catches that.
std::string Slurp(const std::string& Path) {
    std::ifstream F(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), {});
}

// The reference points into the string's own buffer, so writing through it patches the bytes. It
// needs a whole 64-byte header there, and a resize may leave it dangling.
Elf64_Ehdr& Header(std::string& Bytes) {
    return *reinterpret_cast<Elf64_Ehdr*>(Bytes.data());
}

// Finds the table through e_phoff in the same bytes, so that field must still be intact when this
// is called.
Elf64_Phdr& Segment(std::string& Bytes, int Index) {
    return *reinterpret_cast<Elf64_Phdr*>(Bytes.data() + Header(Bytes).e_phoff + Index * sizeof(Elf64_Phdr));
}

} // namespace

TEST(PackageFile, ABrokenPackageIsRefusedInOneLineBeforeItIsMapped) {
    const std::string Package = Slurp(DCL_PACKAGE_PATH);
    ASSERT_GT(Package.size(), 4096u);
    EXPECT_NO_THROW(host::detail::CheckPackageFile(DCL_PACKAGE_PATH)) << "the real package passes";

    // Break damages a copy in place, and Why is a part of the expected message. Two cases aim at
    // 64-bit overflow: e_phoff becomes 2^64 - 9, so adding one 56-byte entry wraps to 47, and a
    // p_filesz of 2^64 - 1 added to an offset of 4096 would wrap to 4095.
    const struct {
        const char* Name;
        std::function<void(std::string&)> Break;
        const char* Why;
    } Cases[] = {
        {"empty", [](std::string& B) { B.clear(); }, "too short"},
        {"cut inside the header", [](std::string& B) { B.resize(40); }, "too short"},
        {"cut before the program headers end", [](std::string& B) { B.resize(Header(B).e_phoff + 8); },
         "program headers lie beyond"},
        {"cut in half", [](std::string& B) { B.resize(B.size() / 2); }, "beyond the end of the file"},
        {"cut by one byte", [](std::string& B) { B.pop_back(); }, "beyond the end of the file"},
        {"not ELF", [](std::string& B) { B[1] = 'X'; }, "not an ELF file"},
        {"32-bit", [](std::string& B) { B[EI_CLASS] = ELFCLASS32; }, "another machine"},
        {"an executable", [](std::string& B) { Header(B).e_type = ET_EXEC; }, "not a shared library"},
        {"program headers far away", [](std::string& B) { Header(B).e_phoff = ~uint64_t{0} - 8; },
         "program headers lie beyond"},
        {"a segment past the end", [](std::string& B) { Segment(B, 0).p_offset = B.size(); },
         "segment 0 lies beyond"},
        {"a segment that wraps around", [](std::string& B) { Segment(B, 0).p_filesz = ~uint64_t{0}; },
         "segment 0 "},
    };
    orvtest::TempDir Dir;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh copy for each case, so that damage does not add up.
        std::string Bytes = Package;
        C.Break(Bytes);
        const std::string File = Dir.File("broken.so");
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the load.
        std::ofstream(File, std::ios::binary | std::ios::trunc).write(Bytes.data(), Bytes.size());
        try {
            host::LoadDesignPackage(File);
            // Reached only when nothing was thrown; the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const host::EDesignError& E) {
            const std::string Message = E.what();
            EXPECT_NE(Message.find("Cannot load package " + File + ": "), std::string::npos) << Message;
            EXPECT_NE(Message.find(C.Why), std::string::npos) << Message;
            EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
        }
    }
    EXPECT_THROW(host::LoadDesignPackage(Dir.Path() + "/"), host::EDesignError) << "a directory";
}
