// View, Requests...: the journal of the send requests that Resubmit and Copy & Send wrote, each
// with what became of it on the share now (waiting, taken, sent, failed, not found, unknown).
// The journal and the queue tables are read on a thread of their own, so a slow or vanished
// share keeps the dialog (and the window under it) answering; Refresh reads them again. A note
// of the journal's reader (a last line cut off by a program that died while writing it, damaged
// lines) is shown once in the program's run. A double click on a request shows its fax: the
// property sheet of the record its state was found in, or the journal's own fields when it was
// found nowhere (or that record has since become another fax).
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "browser/JournalEntry.h"
#include "browser/PxQueueDoc.h"
#include "browser/RequestStates.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CRequestsDialog : public QDialog {
    Q_OBJECT

public:
    // The columns of the list.
    enum Column { Written, User, Source, Number, Subject, Documents, State, Status, Completed, ColumnCount };

    // journalPath: the journal file; keepDays: its days to keep. Starts the first reading.
    CRequestsDialog(std::string journalPath, int keepDays, QWidget* parent);
    ~CRequestsDialog() override;

    // Reads the journal and the states again (nothing while a reading runs).
    void Refresh();
    bool IsReading() const { return m_reading; }
    // The entry shown in list row row, in the journal's order (-1: none).
    int GetEntryIndex(int row) const;
    // What a double click on list row row does.
    void OpenRow(int row);

signals:
    // A reading's rows (or its failure) are shown.
    void ReadingShown();

private:
    struct CReading;
    void ShowReading(const CReading& reading);
    // The journal's own fields of an entry, for a request that is found nowhere.
    void ShowFields(const CJournalEntry& entry, const QString& why);

    std::string m_journalPath;
    int m_keepDays;
    QTreeWidget* m_list;
    QLabel* m_note;
    QPushButton* m_refresh;
    bool m_reading = false;
    // What the list shows, in the journal's order.
    std::vector<CJournalEntry> m_entries;
    std::vector<CRequestStates::CState> m_states;
    // The status texts of the property sheets.
    CPxQueueDoc m_document;
};
