// The tree's New Folder...: asks the name of a folder to make in a folder of the query tree and
// makes it on OK (CQueryFolder, by the name rule); a refused name keeps the dialog open with its
// message, for a better one.
#pragma once

#include <string>

#include <QDialog>

class QLineEdit;

class CNewFolderDialog : public QDialog {
    Q_OBJECT

public:
    // directory: where the folder goes.
    CNewFolderDialog(const std::string& directory, QWidget* parent);

    // The path of the folder made (empty until OK succeeds).
    const std::string& GetPath() const { return m_path; }

    void accept() override;

private:
    std::string m_directory;
    std::string m_path;
    QLineEdit* m_name;
};
