/*
 * Joins the record list and the find bar, and carries out Find and Export List. The bar's text
 * goes to the list's model as a filter, and FilterChanged then tells listeners to read the count
 * again. Export asks for a path, and ExportTo writes the model's shown rows there. BeginFind and
 * EndFind on the model bracket the time the bar is open.
 */
#include "windows/list/ListPane.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFileDialog>
#include <QVBoxLayout>

#include <string>

#include "browser/PxQueueDoc.h"
#include "platform/SystemMessages.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "windows/frame/MenuBuilder.h"
#include "windows/frame/DesktopIds.h"
#include "windows/list/FindBar.h"
#include "windows/list/ListExport.h"
#include "windows/list/PxQueueListView.h"

namespace {

const QString kExportFilters = QStringLiteral(
    "Comma-separated values (*.csv);;Tab-separated values (*.tsv *.txt);;JSON (*.json)");

// The suffix each of the export dialog's filters gives a name typed without one.
QString SuffixOfFilter(const QString& filter)
{
    // The dialog returns the whole filter line, so the pattern inside it is searched for. These
    // patterns must stay in step with kExportFilters; an empty or unknown filter counts as csv.
    if (filter.contains(QLatin1String("*.tsv")))
        return QStringLiteral("tsv");
    if (filter.contains(QLatin1String("*.json")))
        return QStringLiteral("json");
    return QStringLiteral("csv");
}

}  // namespace

CListPane::CListPane(CPxQueueDoc& document, CPxQueueListView& list, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_list(list),
      m_findBar(new CFindBar(this)),
      m_exportAction(CMenuBuilder::MakeCommandAction(ID_FILE_EXPORT_LIST, this, "&Export List..."))
{
    setObjectName(QString::number(IDW_LIST_PANE));
    setAccessibleName(QStringLiteral("Record List Pane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list.setParent(this);
    layout->addWidget(&list, 1);
    layout->addWidget(m_findBar);
    // Focus given to the pane goes on to the list.
    setFocusProxy(&list);
    // Lets Escape close the bar while the focus is in the list.
    list.installEventFilter(this);
    connect(m_findBar, &CFindBar::TextChanged, this,
            [this](const QString& text) {
                // The model is updated before the signal, so that GetFilteredCountText already
                // gives the new count to whoever listens.
                m_list.GetModel().SetFilter(text);
                emit FilterChanged();
            });
    // When the bar closes with text in it, the handler above has already run with an empty filter.
    // An empty field sends no TextChanged, so EndFind has to be called here in either case. The
    // focus then returns to the list, as the field that had it may now be hidden.
    connect(m_findBar, &CFindBar::Closed, this, [this] {
        m_list.GetModel().EndFind();
        emit FilterChanged();
        m_list.setFocus(Qt::OtherFocusReason);
    });
    QAction* find = CMenuBuilder::MakeCommandAction(ID_EDIT_FIND, this, "&Find...");
    connect(find, &QAction::triggered, this, &CListPane::OnFind);
    connect(m_exportAction, &QAction::triggered, this, &CListPane::OnExport);
    m_actions = {find, m_exportAction};
    // The signal reports only later changes, so the function is also called once below to set the
    // state for a result the list may already hold.
    const auto followResult = [this] { m_exportAction->setEnabled(m_list.HasResult()); };
    connect(&m_list, &CPxQueueListView::ResultChanged, this, followResult);
    followResult();
}

void CListPane::OnFind()
{
    // The model enters find mode before the bar opens and can send text.
    m_list.GetModel().BeginFind();
    m_findBar->Open();
    emit FilterChanged();
}

QString CListPane::GetFilteredCountText() const
{
    const CQueueListModel& model = m_list.GetModel();
    // An empty string tells the caller that no filtered count applies, which differs from a filter
    // that matches nothing: that reads "0 of 12 Records".
    if (!model.IsFiltered())
        return QString();
    return QStringLiteral("%1 of %2 Records")
        .arg(model.GetResultList().GetRows().size())
        .arg(model.GetResultList().GetAllRows().size());
}

void CListPane::OnExport()
{
    QString filter;
    const QString proposed = QDir::home().filePath(QString::fromUtf8(m_document.GetTitle()) + QStringLiteral(".csv"));
    QString path = QFileDialog::getSaveFileName(window(), QStringLiteral("Export List"), proposed,
                                                kExportFilters, &filter);
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + SuffixOfFilter(filter);
    ExportTo(path);
}

BOOL CListPane::ExportTo(const QString& path)
{
    Platform::CWaitCursor wait;
    DWORD error = 0;
    // The suffix alone decides the format here, whatever filter was chosen: a name such as
    // "jobs.old" is written tab-separated.
    if (CListExport::Write(m_list.GetModel(), m_document, path, CListExport::FormatOfPath(path), error))
        return TRUE;
    // The system may have no text for the code; the message then ends after the path.
    const char* reason = Platform::GetSystemMessageText(error);
    const std::string text = "The list cannot be exported to " + path.toStdString() + ".\n" +
                             (reason ? reason : "");
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
    return FALSE;
}

bool CListPane::eventFilter(QObject* watched, QEvent* event)
{
    // With the bar hidden, Escape passes through to the list as usual.
    if (watched == &m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_findBar->isVisible()) {
        m_findBar->Close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
