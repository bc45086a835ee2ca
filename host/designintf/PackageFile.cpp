// The check of a design package's file before the dynamic loader maps it: header, program headers, segments.
#include "host/designintf/PackageFile_p.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/DesignIntf.h"
#include "host/classes/ScopeGuard.h"

namespace host::detail {

namespace {

#if defined(__x86_64__)
constexpr uint16_t ThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t ThisMachine = EM_AARCH64;
#else
#error "design packages: no ELF machine number for this processor"
#endif

// Whether [Offset, Offset + Size) lies within a file of Length bytes (no overflow on hostile numbers).
bool Within(uint64_t Offset, uint64_t Size, uint64_t Length) {
    return Offset <= Length && Size <= Length - Offset;
}

} // namespace

void CheckPackageFile(const std::string& FileName) {
    auto Refuse = [&](const std::string& Why) { throw EDesignError("Cannot load package " + FileName + ": " + Why); };
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) Refuse(std::strerror(errno));
    TScopeGuard CloseFile([&] { ::close(Fd); });
    struct stat St {};
    if (::fstat(Fd, &St) != 0) Refuse(std::strerror(errno));
    if (!S_ISREG(St.st_mode)) Refuse("not a regular file");
    const auto Length = static_cast<uint64_t>(St.st_size);
    auto ReadAt = [&](void* Into, size_t Size, uint64_t Offset) {
        if (!Within(Offset, Size, Length) ||
            ::pread(Fd, Into, Size, static_cast<off_t>(Offset)) != static_cast<ssize_t>(Size))
            Refuse("the file is truncated");
    };

    Elf64_Ehdr Header{};
    if (Length < sizeof Header)
        Refuse("the file is too short for a shared library (" + std::to_string(Length) + " bytes)");
    ReadAt(&Header, sizeof Header, 0);
    if (std::memcmp(Header.e_ident, ELFMAG, SELFMAG) != 0) Refuse("not an ELF file");
    if (Header.e_ident[EI_CLASS] != ELFCLASS64 || Header.e_ident[EI_DATA] != ELFDATA2LSB ||
        Header.e_machine != ThisMachine)
        Refuse("an ELF file for another machine");
    if (Header.e_type != ET_DYN) Refuse("not a shared library");
    if (Header.e_phnum == 0 || Header.e_phentsize != sizeof(Elf64_Phdr)) Refuse("no valid program headers");
    if (!Within(Header.e_phoff, uint64_t{Header.e_phnum} * sizeof(Elf64_Phdr), Length))
        Refuse("the program headers lie beyond the end of the file (truncated?)");
    if (Header.e_shoff != 0 && (Header.e_shentsize != sizeof(Elf64_Shdr) ||
                                !Within(Header.e_shoff, uint64_t{Header.e_shnum} * sizeof(Elf64_Shdr), Length)))
        Refuse("the section headers lie beyond the end of the file (truncated?)");
    bool Loadable = false;
    for (uint16_t I = 0; I < Header.e_phnum; ++I) {
        Elf64_Phdr Segment{};
        ReadAt(&Segment, sizeof Segment, Header.e_phoff + uint64_t{I} * sizeof Segment);
        if (Segment.p_type == PT_LOAD) {
            Loadable = true;
            if (Segment.p_filesz > Segment.p_memsz) Refuse("segment " + std::to_string(I) + " is malformed");
        }
        if (Segment.p_filesz != 0 && !Within(Segment.p_offset, Segment.p_filesz, Length))
            Refuse("segment " + std::to_string(I) + " lies beyond the end of the file (truncated?)");
    }
    if (!Loadable) Refuse("no loadable segment");
}

} // namespace host::detail
