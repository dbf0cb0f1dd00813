// Dialog 100 "About Queue Manager": icon 128, the program's description and version (1029),
// its copyright (1030) and OK. The texts come from the program file's version record.
#pragma once

#include <QDialog>

class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent);
};
