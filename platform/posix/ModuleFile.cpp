// The file of a module and the version record in its "orvane.version" ELF section.
#include "platform/Module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/Descriptor.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"

namespace Platform {

namespace {

constexpr const char* kVersionSection = "orvane.version";

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Reads exactly count bytes at offset, after checking that they lie inside the file.
bool ReadExactly(int fd, uint64_t fileSize, uint64_t offset, void* buffer, size_t count)
{
    // Subtracting after the first test avoids the overflow that offset + count could have. With a
    // size of 100 and an offset of 90, a count of 20 is refused because only 10 bytes remain.
    if (offset > fileSize || count > fileSize - offset)
        return false;
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        // An interrupted read is repeated. A read of 0 means that the file has become shorter
        // since its size was taken, so it counts as failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The section headers of an ELF64 little-endian file, each checked against the file's size.
BOOL ReadSectionHeaders(int fd, uint64_t fileSize, std::vector<Elf64_Shdr>& sections, size_t& namesIndex)
{
    Elf64_Ehdr header;
    if (!ReadExactly(fd, fileSize, 0, &header, sizeof header) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Fail(ERROR_INVALID_DATA);
    // The headers are read straight into Elf64 structures, so another class or byte order is
    // refused before further fields are used.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return Fail(ERROR_NOT_SUPPORTED);
    if (header.e_shoff == 0 || header.e_shentsize != sizeof(Elf64_Shdr))
        return Fail(ERROR_INVALID_DATA);
    // Large section counts and the names index live in the first section header.
    Elf64_Shdr first;
    if (!ReadExactly(fd, fileSize, header.e_shoff, &first, sizeof first))
        return Fail(ERROR_INVALID_DATA);
    // The header's count has 16 bits. A file with 70000 sections stores 0 there and the real
    // number in sh_size of the first section; SHN_XINDEX likewise sends the names index to
    // sh_link.
    const uint64_t count = header.e_shnum ? header.e_shnum : first.sh_size;
    namesIndex = header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
    // The read of the first header proved that e_shoff lies within the file, so the subtraction
    // cannot wrap. Dividing avoids overflow in the later multiplication and limits the allocation
    // by the file's size. The index test lets ReadVersionSection use namesIndex unchecked.
    if (count == 0 || count > (fileSize - header.e_shoff) / sizeof(Elf64_Shdr) || namesIndex >= count)
        return Fail(ERROR_INVALID_DATA);
    sections.resize(count);
    if (!ReadExactly(fd, fileSize, header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr)))
        return Fail(ERROR_INVALID_DATA);
    return TRUE;
}

BOOL ReadSectionBytes(int fd, uint64_t fileSize, const Elf64_Shdr& section, std::string& bytes)
{
    // A SHT_NOBITS section has a size but no bytes in the file. The bounds are tested before
    // resize, so a false size cannot ask for more memory than the file is long.
    if (section.sh_type == SHT_NOBITS || section.sh_offset > fileSize || section.sh_size > fileSize - section.sh_offset)
        return Fail(ERROR_INVALID_DATA);
    bytes.resize(section.sh_size);
    if (!ReadExactly(fd, fileSize, section.sh_offset, bytes.data(), bytes.size())) {
        bytes.clear();
        return Fail(ERROR_INVALID_DATA);
    }
    return TRUE;
}

// Loads the section name table, then returns the bytes of the first section whose name matches. A
// file without one gives ERROR_NOT_SUPPORTED, while damaged tables give ERROR_INVALID_DATA.
BOOL ReadVersionSection(int fd, uint64_t fileSize, std::string& record)
{
    std::vector<Elf64_Shdr> sections;
    size_t namesIndex = 0;
    if (!ReadSectionHeaders(fd, fileSize, sections, namesIndex))
        return FALSE;
    std::string names;
    if (!ReadSectionBytes(fd, fileSize, sections[namesIndex], names))
        return FALSE;
    // Counts the terminating zero, 15 bytes in all, so a longer name that merely begins the same
    // does not match.
    const size_t wanted = strlen(kVersionSection) + 1;
    for (const Elf64_Shdr& section : sections) {
        // Keeps the comparison inside the table: with 100 bytes of names, an offset of 90 leaves
        // 10, fewer than 15, and the section is skipped.
        if (section.sh_name >= names.size() || names.size() - section.sh_name < wanted)
            continue;
        if (memcmp(names.data() + section.sh_name, kVersionSection, wanted) == 0)
            return ReadSectionBytes(fd, fileSize, section, record);
    }
    return Fail(ERROR_NOT_SUPPORTED);
}

}  // namespace

// An ELF file has no string resources; every module here compiles its table in.
const char* LoadResourceString(const CModule&, UINT)
{
    return nullptr;
}

// Finds the module through its anchor, an address that the dynamic linker maps back to the loaded
// object. No module or no anchor means the program itself.
std::string GetModuleFileName(const CModule* module)
{
    if (!module || !module->anchor)
        return GetProgramPath();
    Dl_info info;
    struct link_map* map = nullptr;
    if (dladdr1(module->anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::string();
    }
    // The program itself has an empty name in the link map.
    if (!map || !map->l_name || !*map->l_name || !info.dli_fname || !*info.dli_fname)
        return GetProgramPath();
    // The linker's name may be relative or pass through links, so it is resolved; if that fails,
    // the name is returned as it is. realpath allocates the result, which must be freed here.
    if (char* resolved = realpath(info.dli_fname, nullptr)) {
        std::string path = resolved;
        free(resolved);
        return path;
    }
    return info.dli_fname;
}

BOOL ReadVersionResource(const char* file, std::string& record)
{
    record.clear();
    std::string native;
    if (!file)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(file, native))
        return FALSE;
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO. The type is
    // then checked on the open descriptor, so it concerns the same file that is read.
    const int fd = OpenDescriptor(native.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        SetLastErrorFromErrno(native.c_str());
        return FALSE;
    }
    struct stat info;
    BOOL read = FALSE;
    if (fstat(fd, &info) != 0)
        SetLastErrorFromErrno();
    else if (!S_ISREG(info.st_mode))
        SetLastError(ERROR_INVALID_DATA);
    else
        read = ReadVersionSection(fd, static_cast<uint64_t>(info.st_size), record);
    // Kept across the cleanup, so that the caller sees the error of the read and not one set while
    // closing.
    const DWORD error = GetLastError();
    close(fd);
    if (!read)
        record.clear();
    SetLastError(error);
    return read;
}

}  // namespace Platform
