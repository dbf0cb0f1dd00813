/*
 * Checks the query prompt dialog from its pixel layout to the rows that its answers select. The
 * first two tests run a query with no prompter set, then make the form and the dialog themselves
 * from the prompted criteria and measure the controls. The last two set the prompter and go
 * through Run, where the record set opens the dialog modally and a queued callback types and
 * clicks in it. Their answers end up in the record set's criteria, so they are read back there and
 * as a row count.
 */
#include "editor/QueryPromptDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "editor/EditorDate.h"
#include "platform/UserInterface.h"
#include "query/CriteriaGroup.h"
#include "query/QueryResult.h"
#include "tests/QtTestSupport.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

class PromptDialogTest : public CEditorTest {
protected:
    void SetUp() override
    {
        // Comes first because Qt allows no widget to be constructed before there is a
        // QApplication.
        TestApplication();
        CEditorTest::SetUp();
    }

    // A send table of three faxes submitted on 11, 12 and 13 February 1998, and a query over
    // it with the given criteria.
    CQueryDefinition* Query(const std::vector<std::vector<const char*>>& criteria,
                            const char* name = "prompt.qry")
    {
        // One row per day lets a test work out its row count: a range from 12 to 13 February
        // leaves b and c, so 2.
        const std::string table = Table("send.dbf", {{.subDate = "19980211", .subject = "a"},
                                                     {.subDate = "19980212", .subject = "b"},
                                                     {.subDate = "19980213", .subject = "c"}});
        // The fixture owns the definition, and the next call of Query deletes it, so a returned
        // pointer holds only until then.
        m_definition.reset(Definition(WriteQuery(name, 0, {table}, criteria)));
        return m_definition.get();
    }

    // Runs the query with the dialog as its prompter, as a selection in the tree runs it or,
    // with again, as the Query command does; act runs while the dialog is open.
    const CQueryResult* Run(BOOL again, const std::function<void(CQueryPromptDialog&)>& act)
    {
        // The record set's Run blocks while the modal dialog is open, so the callback has to be
        // queued beforehand; the dialog's own event loop then fires it. It holds act by reference,
        // so the query must be one that opens the dialog before Run returns.
        QTimer::singleShot(0, [&act] {
            auto* dialog = dynamic_cast<CQueryPromptDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda, and one inside act leaves just act; the
            // test itself goes on after Run.
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            // An act that leaves the dialog open would keep Run waiting forever, so it is
            // cancelled here.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The last argument is the reverse of again: TRUE for a selection in the tree, FALSE for
        // the Query command.
        return recordSet.Run(m_definition.get(), TRUE, TRUE, again ? FALSE : TRUE);
    }

    CRecordSet recordSet{nullptr};
    CPromptDialogPrompter prompter{nullptr};
    std::unique_ptr<CQueryDefinition> m_definition;
};

// Collects the prompted criteria group by group, in the order they have within each group. The
// pointers are the record set's own criteria, so the caller must not delete them.
std::vector<CCriterion*> Prompted(CRecordSet& recordSet)
{
    std::vector<CCriterion*> prompted;
    for (int g = 0; g < recordSet.GetGroupCount(); ++g) {
        CCriteriaGroup* group = recordSet.GetGroup(g);
        for (size_t i = 0; i < group->GetCount(); ++i) {
            if (group->GetAt(i)->IsPrompted())
                prompted.push_back(group->GetAt(i));
        }
    }
    return prompted;
}

TEST_F(PromptDialogTest, TheWindowIsLaidOutByTheFormsNumbers)
{
    struct CCase {
        std::vector<std::vector<const char*>> criteria;
        QSize client;
        QRect ok;
    };
    // The buttons keep their distance from the bottom right corner while the height grows with the
    // rows. OK starts 61 above the bottom in both cases (100 - 39 and 165 - 104), and its right
    // edge is at 310 + 60 = 370, 10 short of the width.
    const CCase cases[] = {
        {{{"SUBJECT", "?", "%Subject:%"}}, QSize(380, 100), QRect(310, 39, 60, 23)},
        {{{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}, {"SEND_TO_1", "?", "%To:%"},
          {"PRI_DEST", "?", "%Fax Number:%"}, {"SUBJECT", "?", "%Subject:%"},
          {"USER_ID", "?", "%User ID:%"}},
         QSize(380, 165), QRect(310, 104, 60, 23)},
    };
    int picture = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.client.height());
        const std::string name = "prompt" + std::to_string(picture) + ".qry";
        // The query has to run before Prompted is called, since Prompted reads the groups the
        // record set then holds.
        recordSet.Run(Query(c.criteria, name.c_str()), FALSE, TRUE, TRUE);
        CPromptForm form(recordSet, 0, Prompted(recordSet), CPromptForm::Defaults::kLastAnswers);
        CQueryPromptDialog dialog(form, nullptr);
        dialog.show();
        // QWidget::size leaves out the window frame, so it can be compared with the client size.
        EXPECT_EQ(dialog.size(), c.client);
        EXPECT_EQ(dialog.windowTitle(), "Query");
        EXPECT_EQ(FindControl<QPushButton>(&dialog, Platform::IDOK)->geometry(), c.ok);
        EXPECT_EQ(FindControl<QPushButton>(&dialog, Platform::IDCANCEL)->geometry(),
                  QRect(c.ok.left(), c.ok.top() + 28, 60, 23));
        // Every row's controls lie inside the client area, left of the buttons.
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            // The names 1 and 2 are the usual values of IDOK and IDCANCEL. The buttons are skipped
            // because they lie right of the limit checked below.
            if (child->objectName() == "1" || child->objectName() == "2" || !child->isVisible())
                continue;
            EXPECT_LE(child->geometry().right(), c.ok.left()) << child->objectName().toStdString();
            EXPECT_LE(child->geometry().bottom(), c.client.height());
        }
        EXPECT_EQ(dialog.focusWidget(), dialog.GetFirstInput());
        const std::string picturePath = directory.File("prompt" + std::to_string(picture++) + ".png");
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(picturePath)));
    }
}

// Every label and status word shows whole, in the default font ("Pendin" was cut) and in one
// a third larger (the labels ran under their inputs): nothing overlaps, everything is inside.
TEST_F(PromptDialogTest, LabelsAndStatusWordsAreNotCut)
{
    // The application font is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const QFont standard = QApplication::font();
    int picture = 0;
    // A default of 9 points, for example, is tried at 9 and then at 9 * 4 / 3 = 12.
    for (const qreal points : {standard.pointSizeF(), standard.pointSizeF() * 4 / 3}) {
        SCOPED_TRACE(points);
        QFont font = standard;
        font.setPointSizeF(points);
        // Set before the form and the dialog are made, so that both are made under the size being
        // tested.
        QApplication::setFont(font);
        const std::string name = "large" + std::to_string(picture) + ".qry";
        recordSet.Run(Query({{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"},
                             {"PRI_DEST", "?", "%Fax Number:%"}, {"STATUS", ">=", "%Status:%"}},
                            name.c_str()),
                      FALSE, TRUE, TRUE);
        CPromptForm form(recordSet, 0, Prompted(recordSet), CPromptForm::Defaults::kLastAnswers);
        CQueryPromptDialog dialog(form, nullptr);
        dialog.show();
        std::vector<QWidget*> inputs;
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(child) || qobject_cast<QRadioButton*>(child))
                inputs.push_back(child);
        }
        // A radio button's size hint is the width it needs to show its indicator and its whole
        // text.
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
        // The widest date of the locale fits its edit.
        for (QLineEdit* date : {dialog.GetEdit(0), dialog.GetEdit(1)}) {
            date->setText(QStringLiteral("12/28/2026"));
            EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text()) + 8);
        }
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // The label's text (at its top left) shows up to the input right of it.
            const QFontMetrics metrics = label->fontMetrics();
            // Measures the text and not the label widget, which may be wider than its words. A
            // text 50 wide at x = 10 covers 10 to 59, so an input that starts at 60 passes.
            const QRect text(label->pos(), QSize(metrics.horizontalAdvance(label->text()), metrics.height()));
            for (QWidget* input : inputs) {
                EXPECT_FALSE(input->geometry().intersects(text))
                    << label->text().toStdString() << " " << input->objectName().toStdString();
            }
        }
        for (size_t i = 0; i < inputs.size(); ++i) {
            // A widget's geometry is relative to its parent and the dialog's rect starts at 0, 0,
            // so the two compare directly for inputs placed straight on the dialog.
            EXPECT_TRUE(dialog.rect().contains(inputs[i]->geometry())) << inputs[i]->objectName().toStdString();
            // Starting at i + 1 compares each pair once and no input with itself; seven inputs
            // make 21 pairs.
            for (size_t k = i + 1; k < inputs.size(); ++k)
                EXPECT_FALSE(inputs[i]->geometry().intersects(inputs[k]->geometry()))
                    << inputs[i]->objectName().toStdString() << " " << inputs[k]->objectName().toStdString();
        }
        const std::string path = directory.File("large" + std::to_string(picture++) + ".png");
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(path)));
        // An optional second copy for looking at by eye. The picture number has already gone up
        // above, so large0.png is copied as prompt1.png.
        if (getenv("ORVANE_GRAB_DIR"))
            dialog.grab().save(QString::fromStdString(std::string(getenv("ORVANE_GRAB_DIR")) + "/prompt" +
                                                      std::to_string(picture) + ".png"));
    }
    QApplication::setFont(standard);
}

TEST_F(PromptDialogTest, OkStoresTheAnswersAndCancelKeepsThePreviousResult)
{
    recordSet.SetPrompter(&prompter);
    Query({{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}, {"STATUS", ">=", "%Status:%"}});
    const CQueryResult* first = Run(FALSE, [](CQueryPromptDialog& dialog) {
        // Nothing has been answered yet, so the start date is today and the first status is
        // chosen.
        EXPECT_EQ(dialog.GetEdit(0)->text().toStdString(), CEditorDate::FormatToday());
        dialog.GetEdit(0)->setText("2/12/1998");
        dialog.GetEdit(1)->setText("2/13/1998");
        ASSERT_EQ(dialog.GetRadios(2).size(), 4u);
        EXPECT_TRUE(dialog.GetRadios(2)[0]->isChecked());
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
        // An accepted dialog is hidden, which keeps Run from rejecting it afterwards.
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRowCount(), 2);

    // The next prompt starts from these answers; a failed OK then Cancel changes nothing.
    const CQueryResult* second = Run(TRUE, [this](CQueryPromptDialog& dialog) {
        EXPECT_EQ(dialog.GetEdit(0)->text(), "2/12/1998");
        EXPECT_EQ(dialog.GetEdit(1)->text(), "2/13/1998");
        dialog.GetEdit(0)->setText("2/11/1998");
        // February has no 31st, so OK must report it once, stay open and put the focus on this
        // edit, although the other answers are good.
        dialog.GetEdit(1)->setText("2/31/1998");
        dialog.GetRadios(2)[1]->setChecked(true);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(ui.messages, Strings{"Date is Invalid"});
        EXPECT_EQ(dialog.focusWidget(), dialog.GetEdit(1));
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(recordSet.GetResult(), first);
    // Two criteria are on SUB_DATE; the one found is the start of the range. It still holds the
    // 12th, so the valid 2/11/1998 typed beside the bad date was not stored either.
    EXPECT_STREQ(recordSet.FindCriterion("SUB_DATE")->GetAnswer(), "19980212");
    EXPECT_EQ(recordSet.FindCriterion("COMP_DATE"), nullptr);
}

// The dialog takes the dates orvane-query's answers take, and refuses a range that ends before
// it starts with the focus on its end.
TEST_F(PromptDialogTest, ItTakesYearMonthDayDatesAndRefusesARangeThatEndsBeforeItStarts)
{
    recordSet.SetPrompter(&prompter);
    Query({{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}});
    const CQueryResult* result = Run(FALSE, [this](CQueryPromptDialog& dialog) {
        QPushButton* ok = FindControl<QPushButton>(&dialog, CPromptForm::ID_OK);
        // The start is one day after the end, so each date is valid alone and just the order is
        // wrong.
        dialog.GetEdit(0)->setText("1998-02-13");
        dialog.GetEdit(1)->setText("1998-02-12");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(ui.messages, Strings{CPromptForm::RANGE_TEXT});
        EXPECT_EQ(dialog.focusWidget(), dialog.GetEdit(1));
        // Correcting the end alone is enough, as the start typed before the refusal is still in
        // its edit.
        dialog.GetEdit(1)->setText("2/13/1998");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_NE(result, nullptr);
    // Both ends are now the 13th and both are included, which leaves row c.
    EXPECT_EQ(result->GetRowCount(), 1);
    // The start was typed as 1998-02-13, yet it is stored as year, month and day without
    // separators, like the dates in the table.
    EXPECT_STREQ(recordSet.FindCriterion("SUB_DATE")->GetAnswer(), "19980213");
}

}  // namespace
