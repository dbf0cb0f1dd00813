// View, Options...: the window's options, each kept in section Options of the settings file:
// live refresh of the shown query, and the notification of received faxes.
#pragma once

#include <QDialog>

class CLiveRefresh;
class CReceivedFaxWatch;
class QCheckBox;

class COptionsDialog : public QDialog {
    Q_OBJECT

public:
    COptionsDialog(CLiveRefresh& liveRefresh, CReceivedFaxWatch& receivedFaxes, QWidget* parent);

    // OK stores the options; Cancel leaves them.
    void accept() override;

private:
    CLiveRefresh& m_liveRefresh;
    CReceivedFaxWatch& m_receivedFaxes;
    QCheckBox* m_liveRefreshBox;
    QCheckBox* m_notifyBox;
};
