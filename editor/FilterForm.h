// A Filter page as plain data: the date range, the status choice and the text rows of one
// folder kind, each with its Prompt box, loaded from the query's criteria and turned back into
// them. Texts are UTF-8, as the edits hold them; the criteria hold cp1252.
//
// Apply is all or nothing: every date and text is checked before any criterion changes. It
// writes the criteria section so that criteria the page does not edit keep their stored order
// and the prompted criteria stand last, in the order the prompt asks for them: date range
// start, its end, status, then the text rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/FilterLayout.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "query/CriteriaGroup.h"

class CCriterion;

class CFilterForm {
public:
    static constexpr int ANY_OPERATOR = -1;

    // The page of the file's kind is chosen by the caller from the stored file type.
    CFilterForm(Platform::CFileHandle& file, const CFilterLayout& layout);

    const CFilterLayout& GetLayout() const { return m_layout; }

    // Reads the criteria groups of the file and fills the fields; FALSE for an invalid query
    // file (the message is shown).
    BOOL Load();

    std::string fromDate;
    std::string toDate;
    BOOL datePrompt = FALSE;
    int status = 0;  // index into the layout's status choices; 0 is "All"
    BOOL statusPrompt = FALSE;
    std::vector<std::string> texts;  // one per text row
    std::vector<BOOL> textPrompts;   // one per text row

    // Checks the fields as Apply does, writing nothing: a date that does not parse (the
    // locale's short form or YYYY-MM-DD), a From date without its To date or after it, a
    // text a criterion cannot hold. A failure shows its message and names the control to focus.
    BOOL Check(int& focus) const;
    // Checks the fields, edits the page's criteria and stores them. A failure shows its
    // message, names the control to focus and changes nothing. A To date without a From date
    // is stored alone, as the end of an open range.
    BOOL Apply(int& focus);

    // The first criterion, in group order, named name exactly, with the operator unless
    // ANY_OPERATOR, and, when promptedOnly, whose value holds a prompt marker.
    CCriterion* Find(const char* name, int op, BOOL promptedOnly = FALSE) const;

private:
    struct CCheckedTexts {
        std::string from;  // 8-digit dates, or markers
        std::string to;
        std::vector<std::string> texts;  // cp1252
    };

    void LoadDates();
    void LoadStatus();
    void LoadTexts();
    BOOL CheckFields(CCheckedTexts& checked, int& focus) const;
    BOOL CheckDate(const std::string& text, const char* end, int id, std::string& digits,
                   int& focus) const;
    static BOOL CheckText(const CFilterTextRow& row, const std::string& text,
                          std::string& stored, int& focus);
    void StoreDates(const CCheckedTexts& checked);
    void StoreStatus();
    void StoreTexts(const CCheckedTexts& checked);
    void OrderPrompts();

    CCriterion* Add(const char* name);
    CCriterion* FindOrAdd(const char* name, int op);
    void Remove(CCriterion* criterion);
    // Removes every criterion named name with the operator (ANY_OPERATOR: any) except keep.
    void RemoveAll(const char* name, int op, const CCriterion* keep);
    // Moves the criterion's group behind all the others; nothing for none.
    void ToBack(CCriterion* criterion);

    Platform::CFileHandle& m_file;
    const CFilterLayout& m_layout;
    std::vector<std::unique_ptr<CCriteriaGroup>> m_groups;
};
