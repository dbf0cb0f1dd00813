/*
 * Shows the report templates of one directory as a modal list, while CReportsForm does the
 * listing, keeps the selection and yields the chosen file name. File type and directory are read
 * when the dialog is shown, so both have to be set before that. Each change of the selected row
 * goes to the form, whose answer then enables or disables OK. A row number is used directly as an
 * index into the form, so the list must keep the form's order.
 */
#include "reports/ReportsDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UserInterface.h"
#include "reports/ReportCommand.h"
#include "resources/ResourceIds.h"
#include "storage/Utf8Text.h"

namespace {

QString FromNative(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendNative(utf8, text.c_str());
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

CReportsDialog::CReportsDialog(QWidget* parent)
    : QDialog(parent), m_directory(CReportCommand::GetDefaultReportsDirectory())
{
    setObjectName(QString::number(IDD_REPORTS));
    setWindowTitle(QStringLiteral("Reports"));
    auto* group = new QGroupBox(QStringLiteral("Available Reports"), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QString::number(ID_TEMPLATES));
    m_list->setAccessibleName(QStringLiteral("Available Reports"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QString::number(Platform::IDOK));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(Platform::IDCANCEL));
    cancel->setAccessibleName(QStringLiteral("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &CReportsDialog::SelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Accept(); });
    connect(m_ok, &QPushButton::clicked, this, &CReportsDialog::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ok->setEnabled(false);
}

void CReportsDialog::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the list, its selection and the state of
    // OK are settled by then.
    LoadList();
    QDialog::showEvent(event);
}

void CReportsDialog::LoadList()
{
    m_form.Load(m_directory);
    m_list->clear();
    for (size_t i = 0; i < m_form.GetNames().size(); ++i) {
        // Giving m_list as parent appends the item and hands over its ownership; row i therefore
        // matches index i of the form.
        auto* item = new QListWidgetItem(FromNative(m_form.GetTitles()[i]), m_list);
        item->setToolTip(FromNative(m_form.GetNames()[i]));
    }
    // The first report is chosen, so that Enter makes it at once.
    m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
    // Called directly because an empty list has no selection change to signal, and OK must still
    // follow the form.
    SelectionChanged();
    m_list->setFocus();
}

void CReportsDialog::SelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_form.Select(selected.isEmpty() ? -1 : m_list->row(selected.front()));
    m_ok->setEnabled(m_form.CanAccept());
}

void CReportsDialog::Accept()
{
    if (m_form.Accept())
        accept();
}
