/*
 * Exercises the form behind the General page against query files on disk: a test writes a query,
 * loads a form from it, edits the form, applies it and reads the result back. Form() makes and
 * loads the form with a callback that adds reported names to renamed, while Tables() rereads the
 * stored list and type. Check judges a name without writing, and Apply renames the file and stores
 * what has changed. The cases follow both through success, refusal and failure, looking at the
 * messages, the control to focus and the bytes of the file.
 */
#include "editor/GeneralForm.h"

#include "editor/QueryName.h"
#include "editor/QueryRename.h"
#include "platform/FileSystem.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

class GeneralFormTest : public CEditorTest {
protected:
    // The reference is good until the next call, which replaces the form. A failed load is
    // recorded but does not end the test.
    CGeneralForm& Form(const std::string& path)
    {
        m_form = std::make_unique<CGeneralForm>(
            QueryFile(path), [this](const std::string& name) { renamed.push_back(name); });
        EXPECT_TRUE(m_form->Load());
        return *m_form;
    }

    // Builds a new definition from the file object, so the result is what was stored and not what
    // a form still holds.
    static Strings Tables(Platform::CFileHandle& file, DWORD* type = nullptr)
    {
        CQueryDefinition definition(&file);
        Strings tables;
        for (size_t i = 0; i < definition.GetTableCount(); ++i)
            tables.push_back(definition.GetTablePath(i));
        if (type)
            *type = definition.GetFileType();
        return tables;
    }

    std::unique_ptr<CGeneralForm> m_form;
    Strings renamed;
};

TEST_F(GeneralFormTest, LoadFillsTheFieldsAndClearsTheFlags)
{
    const std::string path =
        WriteQuery("Daily.qry", 1, {"F:\\FAX\\sendlog.dbf", "\\\\FAXSRV\\FAX\\b.dbf", "a.dbf"});
    const CGeneralForm& form = Form(path);
    EXPECT_EQ(form.GetFolderName(), "Daily.qry");
    EXPECT_EQ(form.GetFileType(), CGeneralForm::TYPE_INCOMING);
    // Sorted without regard to case, punctuation before letters.
    EXPECT_EQ(form.GetTables(), (Strings{"\\\\FAXSRV\\FAX\\b.dbf", "a.dbf", "F:\\FAX\\sendlog.dbf"}));
    // Sorting the list on loading is no change, though its order now differs from the file's.
    EXPECT_FALSE(form.IsNameChanged() || form.AreFilesChanged() || form.IsTypeChanged());
}

// The tables are stored as b, a while the list sorts them to a, b, so a needless rewrite in list
// order would show in the bytes.
TEST_F(GeneralFormTest, AnUntouchedPageWritesNothing)
{
    const std::string path = WriteQuery("q", 0, {"b.dbf", "a.dbf"});
    const std::string before = ReadWholeFile(path);
    int focus = 0;
    EXPECT_TRUE(Form(path).Apply(focus));
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_TRUE(renamed.empty());
}

TEST_F(GeneralFormTest, TablesAndTypeAreStoredInTheListsOrder)
{
    const std::string path = WriteQuery("q", 0, {"m.dbf", "c.dbf"});
    CGeneralForm& form = Form(path);
    form.RemoveTable(5);  // no such entry: nothing happens
    EXPECT_FALSE(form.AreFilesChanged());
    // A path longer than any fixed buffer is stored whole.
    const std::string longPath = "/srv/fax/" + std::string(300, 'x') + ".dbf";
    ASSERT_TRUE(form.AddTable(longPath));
    ASSERT_TRUE(form.AddTable("/srv/fax/B.dbf"));
    form.RemoveTable(0);  // /srv/fax/B.dbf, sorted first
    form.SetFileType(CGeneralForm::TYPE_INCOMING);
    int focus = 0;
    ASSERT_TRUE(form.Apply(focus));
    DWORD type = 9;
    // Loading gave c, m. The two additions start with a slash and go before them, B ahead of x, so
    // the list was B, long path, c, m until entry 0 went.
    EXPECT_EQ(Tables(QueryFile(path), &type), (Strings{longPath, "c.dbf", "m.dbf"}));
    EXPECT_EQ(type, 1u);
}

// A table list that cannot be written fails the apply with the reason; the file keeps its list.
TEST_F(GeneralFormTest, AFailedWriteFailsTheApply)
{
    const std::string path = WriteQuery("q", 0, {"c.dbf"});
    const std::string before = ReadWholeFile(path);
    CGeneralForm& form = Form(path);
    ASSERT_TRUE(form.AddTable("/srv/fax/B.dbf"));
    // The hook's lambda captures nothing and can reach the path because it is static. The value is
    // assigned separately, as a static's initialiser runs once and would leave an old path if the
    // test is repeated.
    static std::string target;
    target = QueryFile(path).GetNativePath();
    Platform::SetWriteFaultHook([](const std::string& native, uint64_t, DWORD) -> DWORD {
        return native == target ? ERROR_DISK_FULL : 0;
    });
    int focus = 0;
    const BOOL applied = form.Apply(focus);
    // Taken out before the checks, since a failing ASSERT returns at once and would leave the
    // fault in place for later tests.
    Platform::SetWriteFaultHook(nullptr);
    EXPECT_FALSE(applied);
    EXPECT_EQ(focus, CGeneralForm::ID_SELECTED_FILES);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("The query could not be saved - " + target, 0), 0u);
    EXPECT_EQ(ReadWholeFile(path), before);
}

// The three bytes are one UTF-8 character, U+2713, which Windows-1252 lacks. It is refused when it
// is added, not later in Apply.
TEST_F(GeneralFormTest, APathOutsideTheWindowsCharacterSetIsRefused)
{
    CGeneralForm& form = Form(WriteQuery("q", 0, {}));
    EXPECT_FALSE(form.AddTable("/srv/\xE2\x9C\x93.dbf"));
    EXPECT_FALSE(form.AreFilesChanged());
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(GeneralFormTest, RenameMovesTheFileInItsDirectoryAndTellsItsOwner)
{
    const std::string path = WriteQuery("Old.qry", 0, {"a.dbf"});
    CGeneralForm& form = Form(path);
    form.SetFolderName("Late");
    ASSERT_TRUE(form.AddTable("b.dbf"));
    int focus = 0;
    ASSERT_TRUE(form.Apply(focus));
    EXPECT_EQ(renamed, Strings{"Late"});
    EXPECT_EQ(Platform::GetFileAttributes(path.c_str()), Platform::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(QueryFile(path).GetNativePath(), directory.File("Late"));
    // The same file object serves under the new name, with the table list written.
    EXPECT_EQ(Tables(QueryFile(path)), (Strings{"a.dbf", "b.dbf"}));
}

// The name rule of the tree's rename: each refusal has its reason, moves nothing, and leaves
// the Folder Name edit usable for a better name. Check tells the same before anything is
// written.
TEST_F(GeneralFormTest, RefusedNamesMoveNothingAndKeepTheNameEditable)
{
    WriteQuery("Failed", 0, {});
    WriteQuery("T\xc3\xa4ken.qry", 0, {});
    const std::string longName(300, 'n');
    struct CCase {
        std::string name;
        std::string reason;
    };
    // Where several reasons fit a name, one is told: blanks count as empty and not as trailing
    // blanks, and a lone dot is invalid although it also leads and trails.
    const CCase cases[] = {
        {"", CQueryName::EMPTY_TEXT},
        {"   ", CQueryName::EMPTY_TEXT},
        {".", CQueryName::InvalidText(".")},
        {"..", CQueryName::InvalidText("..")},
        {"a/b", CQueryName::InvalidText("a/b")},
        {"a\\b", CQueryName::InvalidText("a\\b")},
        // Control characters too: C0, DEL and C1 (NEL in UTF-8).
        {"tab\there", CQueryName::InvalidText("tab\there")},
        {"del\x7f", CQueryName::InvalidText("del\x7f")},
        {"nel\xc2\x85", CQueryName::InvalidText("nel\xc2\x85")},
        {".hidden", CQueryName::LEADING_DOT_TEXT},
        {"Sent ", CQueryName::TRAILING_TEXT},
        {"Sent.", CQueryName::TRAILING_TEXT},
        {longName, CQueryName::TOO_LONG_TEXT},
        {"T\xc3\xa4ken.qry", CQueryName::ExistsText("T\xc3\xa4ken.qry")},
        {"FAILED", CQueryName::CaseClashText("FAILED", "Failed")},
        // Latin-1 letters fold as the list's sort folds them.
        {"t\xc3\x84KEN.qry", CQueryName::CaseClashText("t\xc3\x84KEN.qry", "T\xc3\xa4ken.qry")},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        const std::string path = WriteQuery("Keep.qry", 0, {});
        CGeneralForm& form = Form(path);
        form.SetFolderName(c.name);
        ui.messages.clear();
        int focus = 0;
        EXPECT_FALSE(form.Check(focus));
        EXPECT_EQ(focus, CGeneralForm::ID_FOLDER_NAME);
        EXPECT_EQ(ui.messages, Strings{CQueryRename::RefusedText(c.reason)});
        ui.messages.clear();
        focus = 0;
        EXPECT_FALSE(form.Apply(focus));
        EXPECT_EQ(focus, CGeneralForm::ID_FOLDER_NAME);
        EXPECT_EQ(ui.messages, Strings{CQueryRename::RefusedText(c.reason)});
        EXPECT_TRUE(form.IsFolderNameEnabled());
        EXPECT_TRUE(form.IsNameChanged()) << "the next OK tries the corrected name";
        EXPECT_TRUE(QueryFile(path).IsOpen());
        EXPECT_EQ(QueryFile(path).GetNativePath(), path);
        // The next case writes and opens Keep.qry anew, so the file objects and paths of this one
        // must go first.
        files.clear();
        paths.clear();
    }
    EXPECT_TRUE(renamed.empty());
}

// A name the rule takes but whose path the system finds too long is told as such, not as
// another user's use of the file.
TEST_F(GeneralFormTest, APathTheSystemFindsTooLongIsToldAsSuch)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses the deep folders first (its path limit is 260 characters)";
#endif
    // Folders of 200 characters and a slash are added until the path has at least 3900. With the
    // new name of 250 it comes to 4150 or more, over the 4096 of Linux, while the name alone is
    // within the rule.
    std::string deep = directory.File("");
    while (deep.size() < 3900) {
        deep += std::string(200, 'd') + "/";
        ASSERT_TRUE(Platform::CreateDirectory(deep.c_str()));
    }
    const std::string path = deep + "q";
    // Written in the test's directory and then moved, as WriteQuery takes a name there and not a
    // path.
    WriteQuery("q", 0, {});
    ASSERT_TRUE(Platform::MoveFile(directory.File("q").c_str(), path.c_str()));
    CGeneralForm& form = Form(path);
    form.SetFolderName(std::string(250, 'x'));
    int focus = 0;
    // Check looks at the name and passes; the length of the path shows when Apply asks the system
    // to move the file.
    EXPECT_TRUE(form.Check(focus));
    EXPECT_FALSE(form.Apply(focus));
    EXPECT_EQ(ui.messages, Strings{CQueryRename::RefusedText(CQueryName::TOO_LONG_TEXT)});
    EXPECT_TRUE(form.IsFolderNameEnabled());
    EXPECT_EQ(QueryFile(path).GetNativePath(), path);
}

// A search without regard to case finds the query itself here, and that must not count as another
// query of the name.
TEST_F(GeneralFormTest, ChangingOnlyTheCaseOfItsOwnNameIsNoClash)
{
    const std::string path = WriteQuery("Failed", 0, {});
    CGeneralForm& form = Form(path);
    form.SetFolderName("FAILED");
    int focus = 0;
    ASSERT_TRUE(form.Check(focus));
    ASSERT_TRUE(form.Apply(focus));
    EXPECT_EQ(renamed, Strings{"FAILED"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GeneralFormTest, TheCurrentNameMovesNothing)
{
    const std::string path = WriteQuery("Same.qry", 0, {});
    CGeneralForm& form = Form(path);
    form.SetFolderName("Same.qry");
    int focus = 0;
    EXPECT_TRUE(form.Apply(focus));
    EXPECT_TRUE(renamed.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GeneralFormTest, AQueryInUseKeepsItsNameAndASecondOkAppliesTheRest)
{
    const std::string path = WriteQuery("Busy.qry", 0, {"a.dbf"});
    Platform::CFileHandle other;  // another user, without delete sharing
    ASSERT_TRUE(other.Open(path.c_str(), Platform::ACCESS_READ,
                           Platform::SHARE_READ | Platform::SHARE_WRITE,
                           Platform::Disposition::OpenExisting));
    CGeneralForm& form = Form(path);
    form.SetFolderName("Free.qry");
    form.SetFileType(CGeneralForm::TYPE_INCOMING);
    int focus = 0;
    // The rename comes before the type is written, so its failure leaves the stored type at 0.
    EXPECT_FALSE(form.Apply(focus));
    EXPECT_EQ(ui.messages, Strings{CQueryRename::IN_USE_TEXT});
    // Unlike a refused name, a file in use closes the edit and drops the name change, so that the
    // next Apply skips the rename.
    EXPECT_FALSE(form.IsFolderNameEnabled());
    EXPECT_FALSE(form.IsNameChanged());
    DWORD type = 9;
    Tables(QueryFile(path), &type);
    EXPECT_EQ(type, 0u);  // the type change waits for the next OK
    EXPECT_EQ(QueryFile(path).GetNativePath(), path);

    // The other handle is still open but shares writing, so storing the type succeeds.
    ASSERT_TRUE(form.Apply(focus));
    Tables(QueryFile(path), &type);
    EXPECT_EQ(type, 1u);
    EXPECT_TRUE(renamed.empty());
}

}  // namespace
