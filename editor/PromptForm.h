// The run-time prompt as plain data: one field per prompted criterion of a run, laid out in
// the dialog's client area, filled with the last answers, and stored back into the run's
// criteria all or nothing. The prompt dialog draws the fields and routes OK to Store;
// orvane-query answers the same fields from its --answer options and stores them the same way.
//
// Layout: rows 25 pixels apart from top 10, a label at 10-210 and the input from 100; a date
// range's end joins its start's row ("-" at 180, the end date at 200-275); the status radios
// are 60 wide from 100. The client height is the row position after the last row (at least
// 70) plus 30; the client width holds the widest row and, beside it, the OK and Cancel buttons
// in the bottom right corner. Where the window's font needs more room than these numbers give
// (a label longer than its 90 pixels, a status word wider than its radio, a date wider than its
// edit), FitTexts widens the label column, the radios and the date edits, and the window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/PromptField.h"
#include "platform/Types.h"

class CCriterion;
class CRecordSet;

class CPromptForm {
public:
    static constexpr int BUTTON_WIDTH = 60;
    static constexpr int BUTTON_HEIGHT = 23;
    static constexpr int EDIT_HEIGHT = 23;
    static constexpr int RADIO_WIDTH = 60;
    static constexpr int ROW_STEP = 25;

    enum : int { ID_OK = 1, ID_CANCEL = 2, ID_LABEL = 0xFFFF };

    // With defaults, as the dialog: the last answers, today's date for a date without one,
    // the status choice that the run's criteria stand for. Without (orvane-query): every field
    // empty and unanswered until an answer is given.
    enum class Defaults { kLastAnswers, kNone };

    CPromptForm(CRecordSet& recordSet, int fileType, const std::vector<CCriterion*>& prompted,
                Defaults defaults);

    // The pixels a text needs in the window's font.
    using CTextWidth = std::function<int(const std::string& text)>;
    // Lays the fields out again so that no text is cut: labelWidth tells what a label needs,
    // radioWidth what a status radio with its word needs (box included), dateWidth what a date
    // edit needs for the widest date. Nothing gets smaller than the fixed layout.
    void FitTexts(const CTextWidth& labelWidth, const CTextWidth& radioWidth, int dateWidth);

    std::vector<CPromptField>& GetFields() { return m_fields; }
    const std::vector<CPromptField>& GetFields() const { return m_fields; }
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }
    // The buttons' places in the client area: OK above Cancel, 5 pixels apart.
    CPromptRect GetOkRect() const;
    CPromptRect GetCancelRect() const;

    // The status words of the kind, "All" first: All, Read, Unread for incoming (1); All,
    // Failed, Sent, Pending for any other kind.
    static std::vector<std::string> GetStatusWords(int fileType);

    // Checks every answered field (dates in the user's locale or as YYYY-MM-DD, and a date
    // range's end not before its start), then stores them all: nothing is stored when one
    // fails. On failure failedField is the field's index and message says why ("Date is
    // Invalid" for a date, RANGE_TEXT for a range's end).
    BOOL Store(int& failedField, std::string& message);
    static constexpr const char* RANGE_TEXT = "The end of the date range is before its start.";

    // orvane-query's answer to the next unanswered field of the criterion named field
    // (ignoring case): a date, a status word of the kind (ignoring case), or a text. FALSE
    // with the reason when no such field is prompted, every such field is answered already,
    // or the status word is unknown. Dates and texts are checked by Store.
    // fieldIndex gets the index of the field answered.
    BOOL Answer(const std::string& field, const std::string& value, int& fieldIndex,
                std::string& message);

private:
    void Build(const std::vector<CCriterion*>& prompted);
    void FillDefaults(CPromptField& field) const;
    int StatusChoiceOf(const CCriterion& status) const;
    BOOL CheckField(const CPromptField& field, std::string& answer, std::string& message) const;
    void StoreStatus(CPromptField& field);
    // The first criterion named name that no field of this prompt answers.
    CCriterion* FindCompanion(const char* name) const;
    CCriterion* FindOrAddCompanion(const char* name);
    void RemoveCompanions(const char* name);

    CRecordSet& m_recordSet;
    int m_fileType;
    Defaults m_defaults;
    std::vector<CPromptField> m_fields;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
};
