#include "windows/dialogs/AboutDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "resources/ResourceIds.h"
#include "storage/ErrorText.h"
#include "storage/VersionInfo.h"
#include "windows/frame/ResourceImages.h"

namespace {

// Message number of a string of the program's own table.
constexpr DWORD kOwnString = 0x10000;

// Makes one line of text that can be selected with the mouse and so copied. The parent owns the
// label.
QLabel* MakeText(UINT id, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("About Queue Manager"));
    setAccessibleName(windowTitle());

    const CVersionInfo version;
    // The program's string takes the file description and the file version as its two inserts, in
    // this order.
    const CErrorText versionText(kOwnString | IDS_ABOUT_VERSION,
                                 version.GetFileDescription().GetText(),
                                 version.GetFileVersion().GetText());

    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(IDR_MAINFRAME));
    icon->setAccessibleName(QStringLiteral("Icon"));
    icon->setPixmap(CResourceImages::LoadIcon().pixmap(32, 32));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QString::number(IDC_OK));
    ok->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon and OK each span both rows, with the two texts stacked between them.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(MakeText(IDC_ABOUT_VERSION, QString::fromUtf8(versionText.GetText()), this),
                      0, 1);
    layout->addWidget(
        MakeText(IDC_ABOUT_COPYRIGHT, QString::fromUtf8(version.GetLegalCopyright().GetText()),
                 this),
        1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    // The dialog keeps the size its texts ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
