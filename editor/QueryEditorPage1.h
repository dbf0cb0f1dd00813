// The General page (dialog 132): the query's name, its file type and its table files; for a
// new query also the folder it goes into.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
    // The page of a new query, edited in draft, to go into one of folders.
    CQueryEditorPage1(Platform::CFileHandle& draft, std::vector<CGeneralForm::CFolder> folders,
                      size_t folder);

    const CGeneralForm& GetForm() const { return m_form; }
    // Told the File Type chosen whenever the user changes it.
    void SetTypeSink(std::function<void(int type)> sink) { m_typeSink = std::move(sink); }

    BOOL Check() override;
    BOOL Apply() override;

    // What Add asks for a table file; the standard open-file dialog unless replaced. An empty
    // path is a cancelled choice.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    void Build();
    void Initialise() override;
    void AddFile();
    void RemoveFile();
    void FillTables();

    CGeneralForm m_form;
    BOOL m_loaded = FALSE;
    QLineEdit* m_name;
    QComboBox* m_type;
    QListWidget* m_tables;
    QComboBox* m_saveIn = nullptr;  // a new query's folder
    FileChooser m_chooseFile;
    std::function<void(int)> m_typeSink;
};
