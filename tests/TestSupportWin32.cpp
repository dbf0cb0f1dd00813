// The Windows side of the test support: temporary directories, time zones and child processes
// on CreateProcess, with pipes whose child ends are inherited only by the child they are for.
#include "tests/TestSupport.h"
#include "tests/TestDisk.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The test support sees <windows.h> only here, so its DWORD and SYSTEMTIME stay out of the way.
#define DWORD WIN32_DWORD
// Inside <windows.h> both names become WIN32_ ones; after the #undef they mean the types of
// platform/Types.h again, so variables handed to Windows calls here are declared WIN32_DWORD.
#define SYSTEMTIME WIN32_SYSTEMTIME
#include <windows.h>
#undef DWORD
#undef SYSTEMTIME

#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Handles are made inheritable only while the one child they are for is created, so that no
// other child keeps a pipe open by inheriting it.
std::mutex g_spawnMutex;
// Process handles by process id, held from Spawn until WaitChild takes them out, and guarded by
// g_spawnMutex. An open handle keeps Windows from giving the id to another process.
std::map<pid_t, HANDLE> g_children;

constexpr UINT kKilledExitCode = 137;

// Pads a version resource to the next 32-bit boundary.
void Align(std::string& bytes)
{
    // A size of 6 gets 2 zeros; at 8 the inner term is 4 and the outer remainder turns it into
    // none.
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
}

// Writes the low 16 bits with the low byte first, so 0x0409 becomes 09 04. The two bytes must
// already exist, and higher bits are dropped.
void PutWord(std::string& bytes, size_t at, size_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Widens each byte with a zero byte, which suits ASCII text, and ends with a two-byte zero: "ab"
// gives 6 bytes.
std::string Utf16(const std::string& text)
{
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide + std::string(2, '\0');
}

// One node of a version resource: its length, the length of its value (in characters for a
// text, in bytes otherwise), its type (1 text, 0 binary), its key, then its value and children,
// each on a 32-bit boundary.
std::string VersionNode(const std::string& key, const std::string& value, size_t valueLength, bool text,
                        const std::vector<std::string>& children)
{
    // Room for the three header words, filled in last because the length is known only once the
    // children are in. For the key "Translation" with a 4-byte value, 6 + 24 bytes are padded to
    // 32 and the node ends at 36.
    std::string node(6, '\0');
    node += Utf16(key);
    Align(node);
    node += value;
    for (const std::string& child : children) {
        Align(node);
        node += child;
    }
    PutWord(node, 0, node.size());
    PutWord(node, 2, valueLength);
    PutWord(node, 4, text ? 1 : 0);
    return node;
}

// The VERSIONINFO resource that holds the entries of a version record; empty (with the reason)
// when the record says what a resource cannot.
std::string VersionResource(const std::string& record, std::string& reason)
{
    // The record is read as a run of key, zero, value, zero. Strings are grouped by the table code
    // in their key, and an entry without its closing zeros ends the reading.
    std::map<std::string, std::vector<std::string>> tables;
    std::vector<std::string> translations;
    for (size_t at = 0; at < record.size();) {
        const size_t keyEnd = record.find('\0', at);
        const size_t valueEnd = keyEnd == std::string::npos ? keyEnd : record.find('\0', keyEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        const std::string key = record.substr(at, keyEnd - at);
        const std::string value = record.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        at = valueEnd + 1;
        if (key == "\\VarFileInfo\\Translation") {
            if (value.size() != 8 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                reason = "a VERSIONINFO resource holds a translation as two numbers, not as \"" + value + "\"";
                return std::string();
            }
            // The check above leaves exactly 8 hex digits, so the value fits 32 bits: "040904b0"
            // is stored as the words 0x0409 and 0x04b0.
            const unsigned long both = strtoul(value.c_str(), nullptr, 16);
            std::string words(4, '\0');
            PutWord(words, 0, both >> 16);
            PutWord(words, 2, both & 0xFFFF);
            translations.push_back(words);
            continue;
        }
        const std::string prefix = "\\StringFileInfo\\";
        // For "\StringFileInfo\040904b0\FileVersion" the search starts at 16 and finds the
        // backslash at 24, so the code is "040904b0" and the name "FileVersion".
        const size_t nameAt = key.find('\\', prefix.size());
        if (key.compare(0, prefix.size(), prefix) != 0 || nameAt == std::string::npos) {
            reason = "no VERSIONINFO resource holds the key " + key;
            return std::string();
        }
        const std::string wide = Utf16(value);
        // A text's value length counts characters with the closing zero: "1.2" takes 8 bytes and
        // counts as 4.
        tables[key.substr(prefix.size(), nameAt - prefix.size())].push_back(
            VersionNode(key.substr(nameAt + 1), wide, wide.size() / 2, true, {}));
    }
    std::vector<std::string> stringTables;
    for (const auto& [code, strings] : tables)
        stringTables.push_back(VersionNode(code, "", 0, true, strings));
    std::vector<std::string> vars;
    for (const std::string& words : translations)
        vars.push_back(VersionNode("Translation", words, words.size(), false, {}));
    // The numeric versions stay 0; only the strings and translations carry what the record says.
    VS_FIXEDFILEINFO fixed = {};
    fixed.dwSignature = 0xFEEF04BD;
    fixed.dwStrucVersion = 0x00010000;
    const std::string fixedBytes(reinterpret_cast<const char*>(&fixed), sizeof fixed);
    // The root node has bytes even for an empty record, so an empty result always means a refusal.
    return VersionNode("VS_VERSION_INFO", fixedBytes, fixedBytes.size(), false,
                       {VersionNode("StringFileInfo", "", 0, true, stringTables),
                        VersionNode("VarFileInfo", "", 0, true, vars)});
}

// Quoted as the C runtime splits a command line back into its arguments.
std::string QuoteArgument(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            quoted.append(backslashes * 2, '\\');
            break;
        }
        if (argument[i] == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += argument[i];
    }
    return quoted + "\"";
}

std::string ProgramPath()
{
    char path[MAX_PATH * 4];
    const WIN32_DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

// Starts argv with the given standard handles (null: this process's) and inherited handles;
// the child's process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, HANDLE output, HANDLE errors,
            const std::vector<HANDLE>& inherited, const std::vector<std::string>* environment)
{
    std::string commandLine;
    for (const std::string& argument : argv)
        commandLine += (commandLine.empty() ? "" : " ") + QuoteArgument(argument);
    // Each entry ends with a zero and the block with one more: A=1 and B=2 give "A=1", zero,
    // "B=2", zero, zero.
    std::string block;
    if (environment) {
        for (const std::string& entry : *environment)
            block += entry + '\0';
        block += '\0';
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // This flag makes Windows take all three standard handles from here, so the ones not
    // redirected are filled with this process's.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output ? output : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errors ? errors : GetStdHandle(STD_ERROR_HANDLE);
    std::vector<HANDLE> crossing = inherited;
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle && handle != INVALID_HANDLE_VALUE)
            crossing.push_back(handle);
    }
    // CreateProcess with inheritance on passes every handle that is inheritable at that moment.
    // Holding the lock from the marking to the start keeps two spawns from handing each other's
    // pipe ends to the wrong child, which would keep a reader waiting for the end of its pipe.
    std::lock_guard<std::mutex> guard(g_spawnMutex);
    std::vector<std::pair<HANDLE, WIN32_DWORD>> restore;
    for (HANDLE handle : crossing) {
        WIN32_DWORD flags = 0;
        if (GetHandleInformation(handle, &flags) && SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
            restore.emplace_back(handle, flags & HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION process = {};
    // A null program name makes Windows take it from the start of the command line, which is why a
    // path with spaces must be quoted.
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        environment ? block.data() : nullptr, nullptr, &startup, &process);
    for (const auto& [handle, flags] : restore)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, flags);
    if (!started)
        return -1;
    // The thread handle is not needed; the process handle stays open in the table for KillChild
    // and WaitChild.
    CloseHandle(process.hThread);
    const pid_t pid = static_cast<pid_t>(process.dwProcessId);
    g_children[pid] = process.hProcess;
    return pid;
}

// Takes the handle out of the table, and the caller must close it. A second wait for the same id
// therefore finds nothing.
HANDLE TakeChild(pid_t pid)
{
    std::lock_guard<std::mutex> guard(g_spawnMutex);
    const auto found = g_children.find(pid);
    if (found == g_children.end())
        return nullptr;
    HANDLE process = found->second;
    g_children.erase(found);
    return process;
}

HANDLE FindChild(pid_t pid)
{
    std::lock_guard<std::mutex> guard(g_spawnMutex);
    const auto found = g_children.find(pid);
    return found == g_children.end() ? nullptr : found->second;
}

// Reads until ReadFile fails, which happens once the last write end is closed, so the caller must
// have closed its own copy first.
void Drain(HANDLE pipe, std::string& text)
{
    char chunk[4096];
    WIN32_DWORD got = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
}

}  // namespace

const int kKilledStatus = static_cast<int>(kKilledExitCode);

CTempDirectory::CTempDirectory()
{
    char base[MAX_PATH + 1];
    const WIN32_DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("GetTempPath failed");
    std::string directory(base, length);
    while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
        directory.pop_back();
    // The process id separates test programs that run side by side, and the counter separates
    // directories that one program makes within the same tick, from several threads too.
    static std::mutex counterMutex;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned number;
        {
            std::lock_guard<std::mutex> guard(counterMutex);
            number = ++counter;
        }
        const std::string path = directory + "\\orvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount64()) + "-" + std::to_string(number);
        if (CreateDirectoryA(path.c_str(), nullptr)) {
            // With forward slashes, as the tests join names to it. (The program appends to a
            // drive path with "\\"; a test compares the paths it makes with Slashed.)
            m_path = Slashed(path);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error("CreateDirectory failed");
}

CTimeZone::CTimeZone(const char* zone)
{
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    m_old = old ? old : "";
    _putenv_s("TZ", zone);
    _tzset();
}

CTimeZone::~CTimeZone()
{
    // Setting an empty value removes the variable in the C runtime, so one call serves both cases.
    _putenv_s("TZ", m_had ? m_old.c_str() : "");
    _tzset();
}

pid_t SpawnChild(const char* name, const std::vector<std::string>& args, const std::vector<intptr_t>& inherited)
{
    std::vector<std::string> argv = {ProgramPath(), "--child", name};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<HANDLE> handles;
    // An inherited handle has the same number in the child, so the caller can pass that number as
    // an argument.
    for (intptr_t end : inherited)
        handles.push_back(reinterpret_cast<HANDLE>(end));
    return Spawn(argv, nullptr, nullptr, handles, nullptr);
}

// Takes and closes the process handle, so a child can be waited for once; -1000 means an unknown
// id or an unreadable code. The cast makes large codes negative: 0xC0000005 comes back as
// -1073741819.
int WaitChild(pid_t pid)
{
    HANDLE process = TakeChild(pid);
    if (!process)
        return -1000;
    WaitForSingleObject(process, INFINITE);
    WIN32_DWORD code = 0;
    const BOOL got = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return got ? static_cast<int>(code) : -1000;
}

bool KillChild(pid_t pid)
{
    HANDLE process = FindChild(pid);
    return process && TerminateProcess(process, kKilledExitCode);
}

bool MakeChildPipe(bool childWrites, CChildPipe& pipe)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // Without security attributes neither end is inheritable; Spawn makes childEnd cross, and only
    // when the caller lists it in inherited.
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return false;
    pipe.parentEnd = reinterpret_cast<intptr_t>(childWrites ? readEnd : writeEnd);
    pipe.childEnd = reinterpret_cast<intptr_t>(childWrites ? writeEnd : readEnd);
    return true;
}

bool ReadPipeByte(intptr_t end, char& byte)
{
    WIN32_DWORD got = 0;
    return ReadFile(reinterpret_cast<HANDLE>(end), &byte, 1, &got, nullptr) && got == 1;
}

bool WritePipeByte(intptr_t end, char byte)
{
    WIN32_DWORD put = 0;
    return WriteFile(reinterpret_cast<HANDLE>(end), &byte, 1, &put, nullptr) && put == 1;
}

void ClosePipeEnd(intptr_t end)
{
    if (end != -1 && end != 0)
        CloseHandle(reinterpret_cast<HANDLE>(end));
}

int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    // Standard error is still captured, then dropped, because errors is null.
    return RunProgram(argv, nullptr, output, nullptr);
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
               std::string* output, std::string* errors)
{
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, nullptr, 0))
        return -1;
    if (!CreatePipe(&errRead, &errWrite, nullptr, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return -1;
    }
    const pid_t pid = Spawn(argv, outWrite, errWrite, {}, environment);
    // These copies must be closed before draining, or the reads would never end. After a failed
    // spawn this also ends both drains at once.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    // Both pipes are drained at once, so a child that fills one while the other is read never
    // blocks.
    std::string texts[2];
    std::thread errorReader(Drain, errRead, std::ref(texts[1]));
    Drain(outRead, texts[0]);
    errorReader.join();
    CloseHandle(outRead);
    CloseHandle(errRead);
    if (pid < 0)
        return -1;
    if (output)
        *output = texts[0];
    if (errors)
        *errors = texts[1];
    return WaitChild(pid);
}
// GetTempPath reads TMP first.
const char* const kTempDirectoryVariable = "TMP";

void SetEnvironmentValue(const char* name, const char* value)
{
    // The C runtime's copy and the process's own, which the system's calls read.
    _putenv_s(name, value ? value : "");
    SetEnvironmentVariableA(name, value);
}
const char* const kPyriteLibraryName = "Pyrite.dll";
const char* const kModuleExtension = ".dll";
const bool kVersionRecordIsResource = true;

bool CraftModuleCopy(const std::string& original, const std::string& record, const std::string& copy,
                     std::string& reason)
{
    // The record is checked before copying, so a refused one leaves no file behind.
    std::string resource = VersionResource(record, reason);
    if (resource.empty())
        return false;
    if (!CopyFileA(original.c_str(), copy.c_str(), FALSE)) {
        reason = "the module cannot be copied";
        return false;
    }
    HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    if (!update) {
        reason = "the copy's resources cannot be changed";
        return false;
    }
    // The build's resource goes, in whichever language windres gave it; the crafted one comes
    // in US English, the language of the build's record.
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    // Null data deletes the resource in that language. The results are not looked at, since a
    // module need not have one in both.
    for (WORD language : {WORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)), english})
        UpdateResourceA(update, RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO), language, nullptr, 0);
    const BOOL replaced = UpdateResourceA(update, RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO), english,
                                          resource.data(), static_cast<WIN32_DWORD>(resource.size()));
    // The second argument discards the changes when the new resource was not accepted, so the copy
    // then keeps its old one.
    if (!EndUpdateResourceA(update, !replaced) || !replaced) {
        reason = "the copy's version resource cannot be replaced";
        return false;
    }
    return true;
}

void* LoadModuleFile(const std::string& path)
{
    return LoadLibraryA(path.c_str());
}

void* FindModuleExport(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModuleFile(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}
const char* const kWhyNoTimeZoneOfItsOwn =
    "Windows has one time zone for the whole system; TZ does not change the one its calls use";
const char* const kWhyNoNetworkMapping =
    "on Windows a drive names a network share only through a connection to the server "
    "(WNetAddConnection2), which the test cannot make; there is no mount table to give";
const DWORD kWrittenFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
const char* const kWhyNoLinuxPeers =
    "python3-dbfread and shapelib are Linux programs; a Windows process cannot run them and read "
    "their output (the Linux build runs these tests, and the cross-build test compares the tables "
    "both builds write)";

const char* const kWhyNoPdfText =
    "pdftotext is a Linux program: Wine starts it from a Windows process, but gives no process "
    "handle to wait for it and its exit status by (the Linux build reads the same reports' text)";

// Windows has no FUSE: the full-disk and slow-disk tests say so and skip (the Linux build runs
// them on its small disk).
CTestDisk::CTestDisk(const std::string&, const std::string&, long long, long)
    : m_whyNone("a disk of a given capacity needs FUSE (orvane-slow-share), which Windows has not")
{
}

CTestDisk::~CTestDisk() = default;

const void* AddressInPlatformLibrary()
{
    // A module handle is the address where the module is loaded; it is null when the library is
    // not loaded.
    return GetModuleHandleA("OrvanePlatform.dll");
}

std::string SystemPendingDeletions()
{
    char value[32768];
    WIN32_DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                     "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::string();
    // The list's texts, each after a zero, as one text to search.
    std::string texts(value, size);
    // size counts the zeros too, so the entries a and b come out as "a\nb\n\n".
    for (char& c : texts)
        c = c == '\0' ? '\n' : c;
    return texts;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link)
{
    const WIN32_DWORD attributes = GetFileAttributesA(target.c_str());
    WIN32_DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    // A missing target gets a file link. The second check is needed where CreateSymbolicLink
    // reports success without making a link.
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && PathExists(link);
}

bool PathExists(const std::string& path)
{
    // The attributes of a link are its own: GetFileAttributes does not follow it.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
