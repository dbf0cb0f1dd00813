/*
 * Asks for a name and leaves both the check and the making of the folder to CQueryFolder::Create.
 * The constructor offers a free name; accept tries the typed one and closes the dialog only on
 * success, so m_path is set just when the folder exists.
 */
#include "windows/dialogs/NewFolderDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "editor/QueryFolder.h"
#include "editor/QueryName.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"

CNewFolderDialog::CNewFolderDialog(const std::string& directory, QWidget* parent)
    : QDialog(parent), m_directory(directory), m_name(new QLineEdit(this))
{
    setObjectName(QString::number(IDD_NEW_FOLDER));
    setWindowTitle(QStringLiteral("New Folder"));
    setAccessibleName(windowTitle());
    m_name->setObjectName(QString::number(IDC_NEW_FOLDER_NAME));
    m_name->setAccessibleName(QStringLiteral("Folder Name:"));
    // The offered name is selected whole, so typing replaces it and Enter takes it.
    m_name->setText(QString::fromStdString(CQueryName::FreeName(directory, CQueryFolder::NEW_NAME)));
    m_name->selectAll();
    // Room for about 32 letters x in the field's own font.
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setObjectName(QString::number(Platform::IDOK));
    ok->setAccessibleName(QStringLiteral("OK"));
    cancel->setObjectName(QString::number(Platform::IDCANCEL));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewFolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewFolderDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("&Folder Name:"), m_name);
    layout->addRow(buttons);
}

// Overrides QDialog::accept, so OK and Enter both come here before anything closes.
void CNewFolderDialog::accept()
{
    const std::string name = m_name->text().toStdString();
    // An empty answer means the folder was made; otherwise it is the message to show.
    const std::string refusal = CQueryFolder::Create(m_directory, name);
    if (!refusal.empty()) {
        Platform::GetUserInterface().MessageBox(refusal.c_str(), kProgramTitle, Platform::MB_OK);
        m_name->setFocus();
        return;
    }
    m_path = m_directory + "/" + name;
    QDialog::accept();
}
