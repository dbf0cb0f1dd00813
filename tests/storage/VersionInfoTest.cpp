#include <gtest/gtest.h>

#include <dlfcn.h>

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
        const std::string original = std::string(ORVANE_BIN_DIR) + "/libPyrite.so";
        const std::string recordFile = directory.File(name + ".record");
        const std::string library = directory.File(name + ".so");
        WriteWholeFile(recordFile, record);
        if (RunProgram({"objcopy", "--remove-section", "orvane.version", "--add-section",
                        "orvane.version=" + recordFile, original, library},
                       nullptr) != 0)
            return;
        m_handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            m_module.anchor = dlsym(m_handle, "statusClass");
    }
    ~CCraftedModule()
    {
        if (m_handle)
            dlclose(m_handle);
    }

    const Platform::CModule* Get() const { return m_module.anchor ? &m_module : nullptr; }

private:
    void* m_handle = nullptr;
    Platform::CModule m_module = {"crafted", nullptr, 0, nullptr};
};

std::string Entry(const std::string& key, const std::string& value)
{
    return key + '\0' + value + '\0';
}

}  // namespace

TEST(VersionInfo, TranslationDecidesValidity)
{
    const struct {
        const char* translation;
        bool valid;
    } cases[] = {
        {"040904E4", true},
        {"040904e4", true},
        {"000004E4", false},   // no language
        {"04090000", false},   // no code page
        {"040904E", false},    // too short
        {"0409 4E4", false},
    };
    CTempDirectory directory;
    int index = 0;
    for (const auto& c : cases) {
        const std::string record =
            Entry("\\VarFileInfo\\Translation", c.translation) +
            Entry("\\StringFileInfo\\040904e4\\ProductName", "Crafted") +
            Entry("\\StringFileInfo\\040904e4\\FileVersion", "2.5.1");
        CCraftedModule module(directory, "crafted" + std::to_string(index++), record);
        if (!module.Get())
            GTEST_SKIP() << "objcopy or dlopen not available";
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
    const Platform::CModule platform = {"platform", nullptr, 0,
                                        reinterpret_cast<const void*>(&Platform::GetTickCount)};
    const CVersionInfo info(&platform);
    EXPECT_FALSE(info.IsValid());
    EXPECT_STREQ(info.GetProductName().GetText(), "");
    EXPECT_STREQ(info.GetFileVersion().GetText(), "");
}
