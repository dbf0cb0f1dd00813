// The accessibility walk itself, on small dialogs made for each fault it is to find: a walk that
// found nothing would pass every window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "tests/AccessibilityWalk.h"
#include "tests/QtTestSupport.h"

namespace {

// An edit that keeps Escape to itself.
class CEscapeEater : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            event->accept();
        else
            QLineEdit::keyPressEvent(event);
    }
};

// A dialog of a form with the given rows and OK and Cancel, to which build adds its fault.
std::unique_ptr<QDialog> MakeDialog(const std::function<void(QDialog&, QFormLayout&)>& build)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Walked"));
    auto* form = new QFormLayout(dialog.get());
    build(*dialog, *form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    form->addRow(buttons);
    return dialog;
}

std::string Walk(QDialog& dialog)
{
    dialog.show();
    std::string faults = JoinFaults(FindReadingFaults(dialog));
    faults += JoinFaults(FindKeyboardFaults(dialog));
    return faults;
}

TEST(AccessibilityWalkTest, FindsEachFaultAndNothingInAFaultlessDialog)
{
    TestApplication();
    struct CCase {
        const char* fault;  // what the walk says, or empty: nothing
        std::function<void(QDialog&, QFormLayout&)> build;
    };
    const CCase cases[] = {
        {"", [](QDialog&, QFormLayout& form) {
             form.addRow(QStringLiteral("&Name:"), new QLineEdit);
             form.addRow(QStringLiteral("&Place:"), new QLineEdit);
             form.addRow(new QCheckBox(QStringLiteral("&Keep")));
         }},
        {"has the fixed name \"Count\"", [](QDialog&, QFormLayout& form) {
             auto* count = new QLabel(QStringLiteral("3 Records"));
             count->setAccessibleName(QStringLiteral("Count"));
             form.addRow(count);
         }},
        {"QLabel \"Name:\" names no control", [](QDialog&, QFormLayout& form) {
             form.addRow(new QLabel(QStringLiteral("Name:")));
             form.addRow(new QLineEdit);
         }},
        {"labelled \"Name:\", is read as \"Other\"", [](QDialog&, QFormLayout& form) {
             auto* edit = new QLineEdit;
             edit->setAccessibleName(QStringLiteral("Other"));
             form.addRow(QStringLiteral("Name:"), edit);
         }},
        {"QCheckBox \"&Keep\" is read as \"Keep the rows\"", [](QDialog&, QFormLayout& form) {
             auto* keep = new QCheckBox(QStringLiteral("&Keep"));
             keep->setAccessibleName(QStringLiteral("Keep the rows"));
             form.addRow(keep);
         }},
        {"QLineEdit takes the focus but has no name", [](QDialog&, QFormLayout& form) {
             form.addRow(new QLineEdit);
         }},
        {"Alt+K belongs to \"&Keep\" and to \"&Key:\"", [](QDialog&, QFormLayout& form) {
             form.addRow(new QCheckBox(QStringLiteral("&Keep")));
             form.addRow(QStringLiteral("&Key:"), new QLineEdit);
         }},
        // Made before the edit above it, the lower edit comes first in the tab order.
        {"Tab reaches QLineEdit lower after QPushButton", [](QDialog& dialog, QFormLayout& form) {
             auto* lower = new QLineEdit(&dialog);
             lower->setObjectName(QStringLiteral("lower"));
             form.addRow(QStringLiteral("Upper:"), new QLineEdit);
             form.addRow(QStringLiteral("Lower:"), lower);
         }},
        // A command of the window on the same key: the mnemonic does not land.
        {"Alt+N of \"&Name:\" is claimed by more than one control", [](QDialog& dialog, QFormLayout& form) {
             form.addRow(QStringLiteral("&Name:"), new QLineEdit);
             auto* command = new QAction(&dialog);
             command->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
             dialog.addAction(command);
         }},
        {"Escape does not close the dialog", [](QDialog&, QFormLayout& form) {
             form.addRow(QStringLiteral("Name:"), new CEscapeEater);
         }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.fault);
        std::unique_ptr<QDialog> dialog = MakeDialog(c.build);
        const std::string faults = Walk(*dialog);
        if (*c.fault == '\0')
            EXPECT_EQ(faults, "");
        else
            EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

// Enter has no button to take when none is the default; a mnemonic whose label has no buddy
// lands nowhere.
TEST(AccessibilityWalkTest, FindsADialogWithoutADefaultButtonAndAMnemonicThatLandsNowhere)
{
    TestApplication();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Walked"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("&Orphan")));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setAutoDefault(false);
    layout->addWidget(close);
    const std::string faults = Walk(dialog);
    EXPECT_NE(faults.find("0 default buttons"), std::string::npos) << faults;
    EXPECT_NE(faults.find("shows a mnemonic but has no buddy"), std::string::npos) << faults;
}

}  // namespace
