// The General page (dialog 132): the query's name, its file type and its table files.
#pragma once

#include <functional>
#include <string>

#include "editor/GeneralForm.h"
#include "editor/QueryEditorPage.h"

class QComboBox;
class QLineEdit;
class QListWidget;

class CQueryEditorPage1 : public CQueryEditorPage {
public:
    using FileChooser = std::function<QString(QWidget* parent)>;

    CQueryEditorPage1(Platform::CFileHandle& file,
                      std::function<void(const std::string&)> onRenamed);

    BOOL Apply() override;

    // What Add asks for a table file; the standard open-file dialog unless replaced. An empty
    // path is a cancelled choice.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    void Initialise() override;
    void AddFile();
    void RemoveFile();
    void FillTables();

    CGeneralForm m_form;
    BOOL m_loaded = FALSE;
    QLineEdit* m_name;
    QComboBox* m_type;
    QListWidget* m_tables;
    FileChooser m_chooseFile;
};
