// View, Options...: the window's options. Live refresh is the one so far.
#pragma once

#include <QDialog>

class CLiveRefresh;
class QCheckBox;

class COptionsDialog : public QDialog {
    Q_OBJECT

public:
    COptionsDialog(CLiveRefresh& liveRefresh, QWidget* parent);

    // OK stores the options; Cancel leaves them.
    void accept() override;

private:
    CLiveRefresh& m_liveRefresh;
    QCheckBox* m_liveRefreshBox;
};
