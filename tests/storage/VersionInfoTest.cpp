#include <gtest/gtest.h>

#include <cstdio>

#include <string>

#include "platform/Clock.h"
#include "platform/Module.h"
#include "storage/VersionInfo.h"
#include "tests/TestSupport.h"

TEST(VersionInfo, TheProgramsOwnRecord)
{
    const CVersionInfo info;
    ASSERT_TRUE(info.IsValid());
    EXPECT_STREQ(info.GetProductName().GetText(), "Orvane");
    EXPECT_STREQ(info.GetFileDescription().GetText(), "Orvane storage tests");
    EXPECT_STREQ(info.GetComments().GetText(), "Tests of the table storage layer");
    int major = -1, minor = -1, patch = -1;
    EXPECT_EQ(sscanf(info.GetFileVersion().GetText(), "%d.%d.%d", &major, &minor, &patch), 3)
        << info.GetFileVersion().GetText();
    EXPECT_STREQ(info.GetProductVersion().GetText(), info.GetFileVersion().GetText());
    EXPECT_NE(std::string(info.GetLegalCopyright().GetText()).find("Copyright"), std::string::npos);
}

namespace {

// A copy of the platform library with a version record of the test's making, loaded as a module
// of its own so that CVersionInfo finds it through an address inside it.
class CCraftedModule {
public:
    CCraftedModule(const CTempDirectory& directory, const std::string& name,
                   const std::string& record)
    {
        // A copy of the status text library with the crafted record in place of its own: a
        // module of ours that can be loaded a second time (the platform library cannot, its
        // thread-local data lives in the static TLS block).
        const std::string library = directory.File(name + kModuleExtension);
        if (!CraftModuleCopy(PyriteLibraryPath(), record, library, m_reason))
            return;
        m_handle = LoadModuleFile(library);
        if (m_handle)
            m_module.anchor = FindModuleExport(m_handle, "statusClass");
        else
            m_reason = "the copy cannot be loaded";
    }
    ~CCraftedModule()
    {
        if (m_handle)
            UnloadModuleFile(m_handle);
    }

    // Why there is no module, when there is none.
    const std::string& Reason() const { return m_reason; }
    const Platform::CModule* Get() const { return m_module.anchor ? &m_module : nullptr; }

private:
    void* m_handle = nullptr;
    std::string m_reason;
    Platform::CModule m_module = {"crafted", nullptr, 0, nullptr};
};

std::string Entry(const std::string& key, const std::string& value)
{
    return key + '\0' + value + '\0';
}

}  // namespace

TEST(VersionInfo, TranslationDecidesValidity)
{
    // fitsResource: a VERSIONINFO resource holds the translation as two 16-bit numbers, so a
    // Windows module can carry only translations of eight hexadecimal digits.
    const struct {
        const char* translation;
        bool valid;
        bool fitsResource;
    } cases[] = {
        {"040904E4", true, true},
        {"040904e4", true, true},
        {"000004E4", false, true},   // no language
        {"04090000", false, true},   // no code page
        {"040904E", false, false},   // too short
        {"0409 4E4", false, false},
    };
    CTempDirectory directory;
    int index = 0;
    for (const auto& c : cases) {
        const std::string record =
            Entry("\\VarFileInfo\\Translation", c.translation) +
            Entry("\\StringFileInfo\\040904e4\\ProductName", "Crafted") +
            Entry("\\StringFileInfo\\040904e4\\FileVersion", "2.5.1");
        CCraftedModule module(directory, "crafted" + std::to_string(index++), record);
        if (!module.Get()) {
            // No Windows module can carry such a record, so none can be read from one.
            if (kVersionRecordIsResource && !c.fitsResource) {
                RecordProperty(std::string("unwritable translation ") + c.translation, module.Reason());
                continue;
            }
            GTEST_SKIP() << module.Reason();
        }
        const CVersionInfo info(module.Get());
        EXPECT_EQ(info.IsValid() != FALSE, c.valid) << c.translation;
        EXPECT_STREQ(info.GetProductName().GetText(), c.valid ? "Crafted" : "") << c.translation;
        EXPECT_STREQ(info.GetFileVersion().GetText(), c.valid ? "2.5.1" : "") << c.translation;
        // Values the record does not hold are empty.
        EXPECT_STREQ(info.GetLegalCopyright().GetText(), "") << c.translation;
    }
}

TEST(VersionInfo, AModuleWithoutARecordIsNotValid)
{
    // The platform library carries no record of its own.
    const Platform::CModule platform = {"platform", nullptr, 0, AddressInPlatformLibrary()};
    const CVersionInfo info(&platform);
    EXPECT_FALSE(info.IsValid());
    EXPECT_STREQ(info.GetProductName().GetText(), "");
    EXPECT_STREQ(info.GetFileVersion().GetText(), "");
}
