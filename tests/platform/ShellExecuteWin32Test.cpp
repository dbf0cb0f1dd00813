// Display and Print through ShellExecuteEx, on a file type registered for the test whose open
// and print verbs start the test program itself, which records what it was handed.
#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/DocumentFile.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/Shell.h"
#include "tests/TestSupport.h"
#include "platform/win32/Win32Api.h"

using namespace Platform;

namespace {

// The registered application: writes "verb|document" to the record file, then ends with the
// status that a file beside the record names (0 without one).
ORVANE_CHILD(RecordShellCall)
{
    WriteWholeFile(args.at(0), args.at(1) + "|" + args.at(2));
    const std::string status = ReadWholeFile(args.at(0) + ".status");
    return status.empty() ? 0 : std::stoi(status);
}

void SetKeyText(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS)
        << key;
    EXPECT_EQ(RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<WIN32_DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

bool ClassesShow(const std::string& extension)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

class ShellExecuteWin32Test : public testing::Test {
protected:
    void SetUp() override
    {
        SetShellWaits(30000, 5000);
        const std::string id = std::to_string(GetCurrentProcessId());
        m_extension = ".orv" + id;
        m_bare = ".orvbare" + id;
        m_class = "Orvane.TestDocument" + id;
        // A user's classes are HKEY_CURRENT_USER's; Wine's HKEY_CLASSES_ROOT shows only the
        // machine's, where the test then registers them.
        m_root = HKEY_CURRENT_USER;
        m_prefix = "Software\\Classes\\";
        Register();
        if (!ClassesShow(m_extension)) {
            RecordProperty("classes", "registered for the machine: HKEY_CLASSES_ROOT does not show the user's");
            Unregister();
            m_root = HKEY_CLASSES_ROOT;
            m_prefix.clear();
            Register();
        }
        ASSERT_TRUE(ClassesShow(m_extension));
        m_document = m_files.File("fax & ^ (1)" + m_extension);
        WriteWholeFile(m_document, "II*\0 a fax");
    }
    void TearDown() override
    {
        Unregister();
        SetShellWaits(1500, 5000);
    }

    // The extension with open and print verbs, and a second one whose class has no verb.
    void Register()
    {
        const std::string command = "\"" + GetProgramPath() + "\" --child RecordShellCall \"" + Record() + "\" ";
        SetKeyText(m_root, m_prefix + m_extension, nullptr, m_class);
        SetKeyText(m_root, m_prefix + m_extension, "Content Type", "image/x-orvane-test");
        SetKeyText(m_root, m_prefix + m_class + "\\shell\\open\\command", nullptr, command + "open \"%1\"");
        SetKeyText(m_root, m_prefix + m_class + "\\shell\\print\\command", nullptr, command + "print \"%1\"");
        SetKeyText(m_root, m_prefix + m_bare, nullptr, m_class + ".Bare");
        SetKeyText(m_root, m_prefix + m_class + ".Bare", nullptr, "A type without verbs");
    }
    void Unregister()
    {
        for (const std::string& key : {m_extension, m_bare, m_class, m_class + ".Bare"})
            RegDeleteTreeA(m_root, (m_prefix + key).c_str());
    }
    std::string Record() const { return m_files.File("call.txt"); }
    // What the application recorded. It is waited for, bounded: the shell hands back the
    // application's process, which Display waits for, only where the association started one.
    enum class Call { Expected, None };
    std::string TakeCall(Call call = Call::Expected)
    {
        for (int i = 0; call == Call::Expected && i < 3000 && ReadWholeFile(Record()).empty(); ++i)
            Platform::Sleep(10);
        const std::string recorded = ReadWholeFile(Record());
        DeleteFileA(Record().c_str());
        return recorded;
    }

    CTempDirectory m_files;
    HKEY m_root = nullptr;
    std::string m_prefix, m_extension, m_bare, m_class, m_document;
};

TEST_F(ShellExecuteWin32Test, OpenAndPrintHandTheFileItselfToTheRegisteredVerbs)
{
    std::string onDisk;
    ASSERT_TRUE(GetResolvedPath(m_document.c_str(), onDisk));
    // The name's "&", "^" and brackets reach the application as they are: no command line is
    // built from it and no command interpreter reads it. (A name with an environment reference
    // never gets here: the document-file rule refuses it, since Wine's ShellExecuteEx expands it.)
    EXPECT_EQ(ShellExecuteDocument(ShellVerb::Open, m_document.c_str()), SHELL_SUCCESS);
    EXPECT_EQ(TakeCall(), "open|" + onDisk);
    EXPECT_EQ(ShellExecuteDocument(ShellVerb::Print, m_document.c_str()), SHELL_SUCCESS);
    EXPECT_EQ(TakeCall(), "print|" + onDisk);
}

TEST_F(ShellExecuteWin32Test, FailuresMapToTheShellsCodes)
{
    WriteWholeFile(Record() + ".status", "1");
    EXPECT_EQ(ShellExecuteDocument(ShellVerb::Open, m_document.c_str()), SE_ERR_ACTION_FAILED);
    EXPECT_EQ(TakeCall().substr(0, 5), "open|");
    DeleteFileA((Record() + ".status").c_str());

    const std::string bare = m_files.File("scan" + m_bare);
    const std::string unknown = m_files.File("scan.orvnothing");
    WriteWholeFile(bare, "II*\0");
    WriteWholeFile(unknown, "II*\0");
    const struct {
        ShellVerb verb;
        std::string path;
        int expected;
    } cases[] = {
        {ShellVerb::Open, bare, SE_ERR_NOASSOC},
        {ShellVerb::Print, bare, SE_ERR_NOASSOC},
        {ShellVerb::Open, unknown, SE_ERR_NOASSOC},
        {ShellVerb::Open, m_files.File("gone" + m_extension), SE_ERR_FNF},
        {ShellVerb::Print, m_files.File("no/such/dir" + m_extension), SE_ERR_PNF},
        {ShellVerb::Open, "", SE_ERR_FNF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellExecuteDocument(c.verb, c.path.c_str()), c.expected) << c.path;
        EXPECT_EQ(TakeCall(Call::None), "") << c.path;
    }
    EXPECT_STREQ(GetShellErrorText(SE_ERR_NOASSOC), "There is no application associated for that extension");
}

TEST_F(ShellExecuteWin32Test, TheTypeIsTheOneRegisteredAndARunnableOneIsRefused)
{
    std::string type;
    ASSERT_TRUE(QueryDocumentType(m_document.c_str(), type));
    EXPECT_EQ(type, "image/x-orvane-test");
    EXPECT_TRUE(CheckDocumentFile(m_document.c_str()));
    EXPECT_FALSE(QueryDocumentType(m_files.File("scan.orvnothing").c_str(), type));
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_ASSOCIATION);

    SetKeyText(m_root, m_prefix + m_extension, "Content Type", "application/x-msdownload");
    Platform::SetLastError(0);
    EXPECT_FALSE(CheckDocumentFile(m_document.c_str()));
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(TakeCall(Call::None), "");
}

}  // namespace
