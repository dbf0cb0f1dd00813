// The incoming and outgoing fax property sheets on real records, on the offscreen platform.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "platform/UserInterface.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/ReceivePropertiesPage1.h"
#include "properties/SendPropertiesPage3.h"
#include "properties/ReceiveProperties.h"
#include "properties/SendProperties.h"
#include "storage/KeyFileText.h"
#include "tests/AccessibilityWalk.h"
#include "tests/QtTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"

namespace {

// Each test writes a one-record table into a temporary folder, opens a fax record on it, builds
// the property sheet from that record and compares what the labels show. ReceiveFields and
// SendFields give the table layouts, and PageText and IsShownOnPage read a label by page id and
// control id. PropertySheetTest sets the message recorder and the locale that the expected texts
// depend on, and puts both back afterwards. SendSheetTest adds MakeFax, which must run before
// anything reads the sheet, because until then there is none.
const std::vector<CTestField>& ReceiveFields()
{
    // Built once and kept for the whole run, so the reference handed out stays valid. Each entry
    // is a name, a dBase field type and a width: RECV_DATE is a D of 8 characters, as in 20261220,
    // and RECV_TIME a C of 6, as in 093015.
    static const std::vector<CTestField> fields = {
        {"STATUS", 'C', 6},     {"RECV_FILE", 'C', 100}, {"RECV_DATE", 'D', 8},
        {"RECV_TIME", 'C', 6},  {"RECV_CSID", 'C', 30},  {"PAGES", 'N', 4},
        {"USER_ID", 'C', 20},   {"R_DIGITS", 'C', 10},   {"USER_TYPE", 'C', 10},
        {"MSN", 'C', 20},       {"RX_LINE", 'C', 4},     {"RX_SERVER", 'C', 20},
        {"DURATION", 'N', 6},   {"SPEED", 'N', 6},       {"SIG_QUAL", 'N', 6},
        {"SIG_STRGTH", 'N', 6}, {"SIG_NOISE", 'N', 6},   {"PROTOCOL", 'C', 1},
    };
    return fields;
}

// The layout of the send table. A test names just the fields it needs and the others are left
// blank, which is what many of the expected "(None)" texts rest on. CALL_COST has no decimals and
// counts hundredths: 1205 is shown as $12.05.
const std::vector<CTestField>& SendFields()
{
    static const std::vector<CTestField> fields = {
        {"SUBJECT", 'C', 60},    {"SEND_TO_1", 'C', 40},  {"SEND_TO_2", 'C', 40},
        {"PRI_DEST", 'C', 40},   {"N_PAGES", 'N', 4},     {"SUB_DATE", 'D', 8},
        {"SUB_TIME", 'C', 6},    {"COMP_DATE", 'D', 8},   {"COMP_TIME", 'C', 6},
        {"SEND_CSID", 'C', 30},  {"PAGES_SENT", 'N', 4},  {"STATUS", 'C', 6},
        {"CALL_COST", 'N', 8},   {"USER_ID", 'C', 20},    {"IDENT", 'C', 20},
        {"ADDRESSES", 'N', 4},   {"ACCOUNT", 'C', 20},    {"USER_TYPE", 'C', 10},
        {"MSN", 'C', 20},        {"PRIORITY", 'C', 1},    {"DEFERRED", 'L', 1},
        {"TX_LINE", 'C', 4},     {"TX_SERVER", 'C', 20},  {"N_TRIES", 'N', 3},
        {"RESOLUTION", 'L', 1},  {"DURATION", 'N', 6},    {"SPEED", 'N', 6},
        {"REMOTENODE", 'C', 20}, {"HEADER", 'C', 40},     {"SIG_QUAL", 'N', 6},
        {"SIG_STRGTH", 'N', 6},  {"SIG_NOISE", 'N', 6},   {"SEND_FILE", 'C', 200},
        {"CIU_FILE", 'C', 200},  {"COVER_FILE", 'C', 40}, {"SENDER_1", 'C', 40},
        {"SENDER_2", 'C', 40},   {"KEY_FILE", 'C', 200},  {"ACC_DATE", 'D', 8},
        {"ACC_TIME", 'C', 6},    {"DEF_DATE", 'D', 8},    {"DEF_TIME", 'C', 6},
        {"TRY_1_DATE", 'D', 8},  {"TRY_1_TIME", 'C', 6},
    };
    return fields;
}

// The text of label id on the page with the given dialog id; the page is shown first, as a
// click on its tab shows it.
QString PageText(CPropertySheet& sheet, int page, int id)
{
    QWidget* widget = FindControl<QWidget>(&sheet, page);
    // The failure is recorded here because the empty string alone would satisfy the cases that
    // expect one, such as 125/1100. It is not fatal, so the rest of a table of cases still runs.
    if (!widget) {
        ADD_FAILURE() << "no page " << page;
        return QString();
    }
    sheet.GetTabs()->setCurrentWidget(widget);
    // Searched within the page, not the whole sheet, because control ids repeat: 1037 is on both
    // 5033 and 5034.
    auto* label = FindControl<QLabel>(widget, id);
    if (!label) {
        ADD_FAILURE() << "no label " << id << " on page " << page;
        return QString();
    }
    return label->text();
}

// Whether a control can be seen once its page is in front. isVisible is true only if every parent
// is visible too, so the sheet must have been shown and the page made current first. The page and
// the control must exist.
bool IsShownOnPage(CPropertySheet& sheet, int page, int id)
{
    QWidget* widget = FindControl<QWidget>(&sheet, page);
    sheet.GetTabs()->setCurrentWidget(widget);
    return FindControl<QWidget>(widget, id)->isVisible();
}

// A picture of every page into ORVANE_GRAB_DIR, when it is set, to look at the layout.
void GrabPages(CPropertySheet& sheet, const std::string& name)
{
    const char* directory = getenv("ORVANE_GRAB_DIR");
    if (!directory)
        return;
    for (int i = 0; i < sheet.GetTabs()->count(); ++i) {
        sheet.GetTabs()->setCurrentIndex(i);
        // Files are numbered from 1, as in receive-1.png and receive-2.png. The folder must exist
        // already, since saving a picture does not create it. The last tab is left current.
        sheet.grab().save(QString::fromStdString(std::string(directory) + "/" + name + "-" +
                                                 std::to_string(i + 1) + ".png"));
    }
}

// What the tests of both sheets share. The message recorder and the locale are set for the whole
// process, so the destructor has to undo them or they would leak into later tests.
class PropertySheetTest : public testing::Test {
protected:
    PropertySheetTest()
    {
        // Comes first because Qt needs its application object before any widget is made.
        TestApplication();
        Platform::SetUserInterface(&ui);
        saved = Platform::CLocale::Current();
        // The expected texts, such as "12/20/2026 9:30:15 AM" and "$12.05", are those of a
        // default-constructed locale, so whatever was current before is set aside.
        Platform::CLocale::SetCurrent(Platform::CLocale());
    }
    ~PropertySheetTest() override
    {
        Platform::CLocale::SetCurrent(saved);
        // The recorder is a member of this fixture, so the pointer to it is taken back before the
        // member goes. Sheets are gone by now: local ones end with the test body, and those of
        // SendSheetTest with the derived part.
        Platform::SetUserInterface(nullptr);
    }

    CTempDirectory temp;
    Platform::CRecordingUserInterface ui;
    Platform::CLocale saved;
};

TEST_F(PropertySheetTest, ReceivedFax)
{
    const std::string table = temp.File("recvlog.dbf");
    ASSERT_TRUE(WriteTestTable(table, ReceiveFields(),
                               {{{"STATUS", "0"},
                                 {"RECV_FILE", "R0001.TIF"},
                                 {"RECV_DATE", "20261220"},
                                 {"RECV_TIME", "093015"},
                                 {"RECV_CSID", "+49 30 1234"},
                                 {"PAGES", "3"},
                                 {"USER_ID", "M\xFCller"},
                                 {"DURATION", "65"},
                                 {"SPEED", "9600"},
                                 {"SIG_QUAL", "480"},
                                 {"SIG_STRGTH", "6750"},
                                 {"SIG_NOISE", "1390"},
                                 {"PROTOCOL", "F"}}}));
    CReceiveRecord record(nullptr, table.c_str(), 0);
    CReceiveProperties sheet(nullptr, record);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Receive Properties");
    ASSERT_EQ(sheet.GetTabs()->count(), 2);
    EXPECT_EQ(sheet.GetTabs()->tabText(0), "Overview");
    EXPECT_EQ(sheet.GetTabs()->tabText(1), "Transmission");

    // Rows are page id, label id and expected text. Date and time are joined into one text:
    // 20261220 and 093015 give 12/20/2026 9:30:15 AM. The signal figures turn into words: quality
    // 480 is Average, strength 6750 is Weak and noise 1390 is Bad Noise. Fields the record leaves
    // blank read "(None)".
    struct {
        int page;
        int id;
        const char* text;
    } const cases[] = {
        {5033, 1094, "0"},
        {5033, 1032, "R0001.TIF"},
        {5033, 1033, "12/20/2026 9:30:15 AM"},
        {5033, 1034, "+49 30 1234"},
        {5033, 1035, "3"},
        {5033, 1036, "Müller"},
        {5033, 1037, "(None)"},
        {5033, 1042, "(None)"},
        {5033, 1098, "(None)"},
        {5034, 1037, "(None)"},
        {5034, 1038, "(None)"},
        {5034, 1039, "+49 30 1234"},
        {5034, 1040, "65 Secs"},
        {5034, 1041, "9600 bps"},
        {5034, 1097, "Average"},
        {5034, 1098, "Weak"},
        {5034, 1099, "Bad Noise"},
        {5034, 1007, "Fax"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageText(sheet, c.page, c.id).toStdString(), c.text) << c.page << "/" << c.id;
    // PageText reads a label whether or not it is visible, so the "Fax" found above does not show
    // that this one is hidden. The next check, on another label of the same page, proves that the
    // page itself is in view.
    EXPECT_FALSE(IsShownOnPage(sheet, 5034, 1007));
    EXPECT_TRUE(IsShownOnPage(sheet, 5034, 1099));
    // A text is read as it stands, its caption being its labelled-by.
    EXPECT_EQ(JoinFaults(FindReadingFaults(sheet)), "");
    EXPECT_EQ(AccessibleName(FindControl<QLabel>(FindControl<QWidget>(&sheet, CReceivePropertiesPage1::kDialogId), CFaxPropertyTexts::ID_RECEIVED_ON)).toStdString(),
              "12/20/2026 9:30:15 AM");
    GrabPages(sheet, "receive");
    EXPECT_TRUE(ui.messages.empty());
}

// Without a speed the quality is "Marginal"; without a duration "(None)".
TEST_F(PropertySheetTest, ReceivedFaxWithoutLineFigures)
{
    const std::string table = temp.File("recvlog.dbf");
    ASSERT_TRUE(WriteTestTable(table, ReceiveFields(), {{{"SIG_QUAL", "100"}}}));
    CReceiveRecord record(nullptr, table.c_str(), 0);
    CReceiveProperties sheet(nullptr, record);
    sheet.show();
    // A blank number field is as empty as a blank text field.
    EXPECT_EQ(PageText(sheet, 5034, 1041), "(None)");
    EXPECT_EQ(PageText(sheet, 5034, 1040), "(None)");
    EXPECT_EQ(PageText(sheet, 5033, 1035), "(None)");
    // The 100 is what brings up a word here: PendingFax leaves both quality and speed blank, and
    // its quality label reads "(None)".
    EXPECT_EQ(PageText(sheet, 5034, 1097), "Marginal");
    EXPECT_EQ(PageText(sheet, 5034, 1098), "(None)");
    // Any blank protocol is not "(None)" like the other fields but reads as Binary; the F in
    // ReceivedFax gives Fax.
    EXPECT_EQ(PageText(sheet, 5034, 1007), "Binary");
    EXPECT_EQ(PageText(sheet, 5033, 1033), "(None)");
}

class SendSheetTest : public PropertySheetTest {
protected:
    // Writes the one-record table and puts a new record and sheet in place of the former ones, so
    // a test may call it again for another fax. A failed ASSERT leaves only this function, not the
    // test, and then record and sheet stay as they were.
    void MakeFax(CTestRecord values)
    {
        ASSERT_TRUE(WriteTestTable(table, SendFields(), {values}));
        record = std::make_unique<CSendRecord>(nullptr, table.c_str(), 0);
        sheet = std::make_unique<CSendProperties>(nullptr, *record);
        sheet->show();
    }
    // Brings the files page to the front and returns its message box, or null if the page has
    // none. KeyFilesThatAreNotShown also calls it just to show the page again.
    QPlainTextEdit* Message()
    {
        QWidget* files = FindControl<QWidget>(sheet.get(), CSendPropertiesPage3::kDialogId);
        sheet->GetTabs()->setCurrentWidget(files);
        return FindControl<QPlainTextEdit>(files, CSendPropertiesPage3::kMessageId);
    }

    // The base class is constructed first, so temp is ready when this initializer uses it.
    std::string table = temp.File("sendlog.dbf");
    std::unique_ptr<CSendRecord> record;
    std::unique_ptr<CSendProperties> sheet;
};

TEST_F(SendSheetTest, SentFax)
{
    const std::string key = temp.File("KEY0001.TXT");
    // The literal is split because e is a hex digit and would otherwise join the \xE1 escape.
    // Bytes 81 and E1 are ü and ß in the DOS code page, unlike the table text in ReceivedFax,
    // where ü is FC. The box must show "Grüße," and turn CR LF into one line break.
    WriteWholeFile(key, "Gr\x81\xE1" "e,\r\nAlice");
    MakeFax({{"SUBJECT", "Quote"},
             {"SEND_TO_1", "Carol"},
             {"PRI_DEST", "5551234"},
             {"N_PAGES", "2"},
             {"SUB_DATE", "20261219"},
             {"SUB_TIME", "170000"},
             {"COMP_DATE", "20261219"},
             {"COMP_TIME", "170130"},
             {"PAGES_SENT", "2"},
             {"STATUS", "0"},
             {"CALL_COST", "1205"},
             {"USER_ID", "alice"},
             {"PRIORITY", "U"},
             {"DEFERRED", "T"},
             {"RESOLUTION", "F"},
             {"DURATION", "90"},
             {"SPEED", "14400"},
             {"SIG_QUAL", "767"},
             {"SIG_STRGTH", "19750"},
             {"SIG_NOISE", "17"},
             {"SEND_FILE", "\\\\FAXSRV\\FAX\\Attach\\PxQ00001.TIF"},
             {"KEY_FILE", key}});
    EXPECT_EQ(sheet->windowTitle(), "Send Properties");
    ASSERT_EQ(sheet->GetTabs()->count(), 4);
    const char* tabs[] = {"Overview", "Transmission", "Files", "Times"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet->GetTabs()->tabText(i), tabs[i]);
        // Each tab is in sight whole.
        const QTabBar* bar = sheet->GetTabs()->tabBar();
        // tabRect is in the bar's own coordinates, so a tab that is cut off or scrolled away
        // reaches outside rect().
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << tabs[i];
    }

    // The submission time appears on both 125 and 5032, and so does the completion time: 20261219
    // and 170130 give 12/19/2026 5:01:30 PM. Not every empty label reads "(None)": 125/1100 and
    // 125/1024 stay blank.
    struct {
        int page;
        int id;
        const char* text;
    } const cases[] = {
        {125, 1090, "Quote"},
        {125, 1088, "Carol"},
        {125, 1089, "(None)"},
        {125, 1087, "5551234"},
        {125, 1004, "12/19/2026 5:00:00 PM"},
        {125, 1093, "12/19/2026 5:01:30 PM"},
        {125, 1022, "(None)"},
        {125, 1094, "0"},
        {125, 1095, "$12.05"},
        {125, 1099, "alice"},
        {125, 1100, ""},
        {125, 1024, ""},
        {124, 1026, "Urgent"},
        {124, 1005, "Yes"},
        {124, 1092, "(None)"},
        {124, 1091, "(None)"},
        {124, 1028, "Standard"},
        {124, 1095, "90 Secs"},
        {124, 1096, "14400 bps"},
        {124, 1006, "Fax"},
        {124, 1029, "(None)"},
        {124, 1097, "High"},
        {124, 1098, "Very Strong"},
        {124, 1099, "Extra Quiet"},
        {123, 1092, "\\\\FAXSRV\\FAX\\Attach\\PxQ00001.TIF"},
        {123, 1090, "(None)"},
        {123, 1096, "(None)"},
        {5032, 1004, "12/19/2026 5:00:00 PM"},
        {5032, 1093, "(None)"},
        {5032, 1005, "(None)"},
        {5032, 1096, "12/19/2026 5:01:30 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageText(*sheet, c.page, c.id).toStdString(), c.text) << c.page << "/" << c.id;
    // Label 124/1029 has the text "(None)" in the table above and is hidden all the same, so
    // visibility is checked apart from the text.
    for (auto [page, id] : {std::pair{125, 1023}, {124, 1029}, {123, 1098}})
        EXPECT_FALSE(IsShownOnPage(*sheet, page, id)) << page << "/" << id;

    QPlainTextEdit* message = Message();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isReadOnly());
    EXPECT_EQ(message->toPlainText().toStdString(), "Grüße,\nAlice");
    // What every page shows a screen reader reads.
    EXPECT_EQ(JoinFaults(FindReadingFaults(*sheet)), "");
    GrabPages(*sheet, "send");
    EXPECT_TRUE(ui.messages.empty());
}

// A pending fax: no completion, no tries yet, the words for flags not set. Its blank number
// fields show as blank text fields do; a number that is there shows, 0 included.
TEST_F(SendSheetTest, PendingFax)
{
    // Each value is a near miss: a cost of 7 must be padded to $0.07, a lower-case u is not the U
    // of Urgent and reads Normal, and a page count of 0 is a number, not a blank.
    MakeFax({{"CALL_COST", "7"}, {"PRIORITY", "u"}, {"N_PAGES", "0"}});
    EXPECT_EQ(PageText(*sheet, 125, 1093), "(None)");
    EXPECT_EQ(PageText(*sheet, 125, 1021), "(None)");
    EXPECT_EQ(PageText(*sheet, 125, 1096), "0");
    EXPECT_EQ(PageText(*sheet, 125, 1095), "$0.07");
    EXPECT_EQ(PageText(*sheet, 124, 1091), "(None)");
    EXPECT_EQ(PageText(*sheet, 124, 1095), "(None)");
    EXPECT_EQ(PageText(*sheet, 124, 1096), "(None)");
    EXPECT_EQ(PageText(*sheet, 124, 1097), "(None)");
    EXPECT_EQ(PageText(*sheet, 124, 1026), "Normal");
    EXPECT_EQ(PageText(*sheet, 124, 1005), "No");
    EXPECT_EQ(PageText(*sheet, 5032, 1096), "(None)");
    EXPECT_EQ(Message()->toPlainText(), "");
    GrabPages(*sheet, "pending");

    // A blank cost stays empty, where it read $0.00.
    MakeFax({});
    EXPECT_EQ(PageText(*sheet, 125, 1095), "");
    EXPECT_EQ(PageText(*sheet, 125, 1096), "(None)");
}

TEST_F(SendSheetTest, KeyFilesThatAreNotShown)
{
    const std::string big = temp.File("BIG.TXT");
    // One byte over the limit, the smallest file that is too large.
    WriteWholeFile(big, std::string(CKeyFileText::kMaxBytes + 1, 'x'));
    struct CCase {
        std::string key;
        std::vector<std::string> messages;
    };
    // Each key file with the messages it must cause. In every case the box stays empty, but only
    // the oversized file is reported; a missing one is passed over in silence.
    std::vector<CCase> cases = {
        {temp.File("MISSING.TXT"), {}},
        {big, {"The message file " + big + " is larger than 1 MiB and is not shown."}},
    };
#ifndef _WIN32
    // Windows has no FIFOs in its file system.
    const std::string fifo = temp.File("FIFO.TXT");
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, {}});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The recorder lives as long as the fixture, so the message of the case before would still
        // be in it. It is cleared before MakeFax so that messages raised while the sheet is built
        // count too.
        ui.messages.clear();
        MakeFax({{"KEY_FILE", c.key}});
        EXPECT_EQ(Message()->toPlainText(), "");
        EXPECT_EQ(ui.messages, c.messages);
        // Shown again, the page tells nothing new.
        sheet->GetTabs()->setCurrentIndex(0);
        Message();
        EXPECT_EQ(ui.messages, c.messages);
    }
}

TEST_F(SendSheetTest, ButtonsCloseTheSheet)
{
    MakeFax({});
    for (int id : {1, 2}) {
        // The first click hides the sheet. Without showing it again, the check on the second
        // button would pass even if that button did nothing.
        sheet->show();
        FindControl<QPushButton>(sheet.get(), id)->click();
        EXPECT_FALSE(sheet->isVisible()) << id;
    }
}

}  // namespace
