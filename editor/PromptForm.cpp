/*
 * Turns the prompted criteria of a run into fields, lays them out as rectangles and writes the
 * answers back to the record set. The constructor builds, fills and places the fields once;
 * FitTexts may then place them again with measured widths. Answers come from the last run or
 * through Answer, and Store checks them before it changes a criterion. The order of m_fields
 * matters throughout: a range end finds its start at the index just before its own.
 */
#include "editor/PromptForm.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "editor/EditorDate.h"
#include "editor/FilterLayout.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/RecordSet.h"
#include "resources/OrvaneModule.h"
#include "storage/Utf8Text.h"

namespace {

constexpr int MARGIN = 10;
constexpr int LABEL_RIGHT = 210;
constexpr int INPUT_OFFSET = 90;      // from the row's left edge
constexpr int LABEL_GAP = 6;          // between a label that needs more room and its input
constexpr int RANGE_END_GAP = 5;      // the "-" of a date range, from its start date (at 180)
constexpr int RANGE_END_WIDTH = 10;
constexpr int RANGE_END_OFFSET = 20;  // the end date, from the "-"
constexpr int DATE_WIDTH = 75;
constexpr int TEXT_WIDTH = 200;
constexpr int ROW_HEIGHT = 32;
constexpr int MIN_LAST_TOP = 70;
constexpr int HEIGHT_BELOW_ROWS = 30;

constexpr const char* STATUS_FIELD = "STATUS";
constexpr const char* COMPLETED_FIELD = "COMP_DATE";
constexpr const char* VIEWED_FIELD = "VIEWED";
constexpr const char* NEVER_COMPLETED = "19000101";


std::string ModuleString(UINT id)
{
    const char* text = LoadModuleString(GetOrvaneModule(), id);
    return text ? text : "";
}

}  // namespace

CPromptForm::CPromptForm(CRecordSet& recordSet, int fileType,
                         const std::vector<CCriterion*>& prompted, Defaults defaults)
    : m_recordSet(recordSet), m_fileType(fileType), m_defaults(defaults)
{
    Build(prompted);
}

// A word's position is the choice number: Answer stores it in choice, and StatusChoiceOf and
// StoreStatus use the CHOICE_ constants for the same numbers. Reordering the words means changing
// those constants too.
std::vector<std::string> CPromptForm::GetStatusWords(int fileType)
{
    if (fileType == 1)
        return {ModuleString(194), ModuleString(110), ModuleString(111)};
    return {ModuleString(194), ModuleString(112), ModuleString(109), ModuleString(102)};
}

void CPromptForm::Build(const std::vector<CCriterion*>& prompted)
{
    for (CCriterion* criterion : prompted) {
        CPromptField field;
        field.criterion = criterion;
        // The label is the value without its first and last characters, so a value of seven
        // characters gives its middle five. A value shorter than two characters gives an empty
        // label, which also guards the subtraction from going below zero.
        const std::string value = criterion->GetValue();
        CUtf8Text::AppendAnsi(field.label,
                              value.size() >= 2 ? value.substr(1, value.size() - 2).c_str() : "");
        // Matches DATE anywhere in the name, as in COMP_DATE.
        const BOOL isDate = std::strstr(criterion->GetName(), "DATE") != nullptr;
        const BOOL isStatus = std::strcmp(criterion->GetName(), STATUS_FIELD) == 0;
        field.kind = isStatus ? CPromptField::Kind::Status
                              : isDate ? CPromptField::Kind::Date : CPromptField::Kind::Text;
        // The end of a range joins the row of the date before it; with no date row before it,
        // it gets a row of its own.
        const BOOL follows = !m_fields.empty() && m_fields.back().kind == CPromptField::Kind::Date &&
                             !m_fields.back().rangeEnd;
        // An unlabelled date is taken as a range end. After a start and its end, a third
        // unlabelled date finds rangeEnd already set on the field before it, so it gets the "-"
        // label but its own row.
        if (field.label.empty() && isDate) {
            field.label = "-";
            field.rangeEnd = follows;
        }
        if (field.kind == CPromptField::Kind::Status)
            field.choiceWords = GetStatusWords(m_fileType);
        FillDefaults(field);
        m_fields.push_back(std::move(field));
    }
    // The fixed layout, until the window's font asks for more room.
    FitTexts([](const std::string&) { return 0; }, [](const std::string&) { return 0; }, 0);
}

void CPromptForm::FitTexts(const CTextWidth& labelWidth, const CTextWidth& radioWidth, int dateWidth)
{
    // The inputs start right of the widest label, and never before the fixed place.
    int inputOffset = INPUT_OFFSET;
    // A range end is left out because its "-" sits at a fixed offset on its start's row, outside
    // the label column.
    for (const CPromptField& field : m_fields) {
        if (!field.rangeEnd)
            inputOffset = std::max(inputOffset, labelWidth(field.label) + LABEL_GAP);
    }
    // A widest label of 120 pixels gives an input offset of 126 and a shift of 36: labels then end
    // at 246 and inputs start at 136.
    const int shift = inputOffset - INPUT_OFFSET;
    const int dateEditWidth = std::max(DATE_WIDTH, dateWidth);
    CPromptRect row{MARGIN, MARGIN, 0, MARGIN + ROW_HEIGHT};
    int widest = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        CPromptField& field = m_fields[i];
        if (field.rangeEnd) {
            // Right of the start date on its row.
            row.left = m_fields[i - 1].controls[0].right + RANGE_END_GAP;
            // The previous pass already moved down a row, so this takes the step back. At the
            // fixed widths the start date spans 100 to 175, the "-" begins at 180 and the end date
            // spans 200 to 275.
            row.top -= ROW_STEP;
            row.bottom -= ROW_STEP;
        }
        row.right = field.rangeEnd ? row.left + RANGE_END_WIDTH : LABEL_RIGHT + shift;
        field.labelRect = row;
        field.controls.clear();
        // Controls stand 2 pixels above their label's top: in the first row the label starts at 10
        // and the edit runs from 8 to 31.
        const int top = row.top - 2;
        if (field.kind == CPromptField::Kind::Status) {
            int left = row.left + inputOffset;
            for (const std::string& word : field.choiceWords) {
                // Each radio starts where the one before it ends, so a wide word pushes the later
                // ones right. Three words at the least width stand at 100, 160 and 220.
                const int width = std::max(RADIO_WIDTH, radioWidth(word));
                field.controls.push_back({left, top, left + width, top + BUTTON_HEIGHT});
                left += width;
            }
        } else {
            const int left = row.left + (field.rangeEnd ? RANGE_END_OFFSET : inputOffset);
            const int width = field.kind == CPromptField::Kind::Date ? dateEditWidth : TEXT_WIDTH;
            field.controls.push_back({left, top, left + width, top + EDIT_HEIGHT});
        }
        widest = std::max(widest, field.labelRect.right);
        for (const CPromptRect& control : field.controls)
            widest = std::max(widest, control.right);
        // A range end moved the left edge, so it is reset for the next row.
        row.left = MARGIN;
        row.top += ROW_STEP;
        row.bottom += ROW_STEP;
    }
    // Two rows leave row.top at 60, which is raised to 70 and gives a height of 100; three rows
    // leave 85 and give 115.
    m_clientHeight = std::max(row.top, MIN_LAST_TOP) + HEIGHT_BELOW_ROWS;
    // A text row at the fixed widths ends at 300, which makes the client 380 wide with the button
    // column and its margins.
    m_clientWidth = widest + MARGIN + BUTTON_WIDTH + MARGIN;
}

CPromptRect CPromptForm::GetOkRect() const
{
    // In a client of 380 by 100, OK spans 310 to 370 across and 39 to 62 down, and Cancel starts
    // at 67.
    const int left = m_clientWidth - BUTTON_WIDTH - 10;
    const int top = m_clientHeight - 2 * BUTTON_HEIGHT - 15;
    return {left, top, left + BUTTON_WIDTH, top + BUTTON_HEIGHT};
}

CPromptRect CPromptForm::GetCancelRect() const
{
    const int left = m_clientWidth - BUTTON_WIDTH - 10;
    const int top = m_clientHeight - BUTTON_HEIGHT - 10;
    return {left, top, left + BUTTON_WIDTH, top + BUTTON_HEIGHT};
}

void CPromptForm::FillDefaults(CPromptField& field) const
{
    // The field stays unanswered until Answer fills it; Store then skips its check and stores an
    // empty answer.
    if (m_defaults == Defaults::kNone) {
        field.answered = FALSE;
        return;
    }
    const char* answer = field.criterion->GetAnswer();
    switch (field.kind) {
    case CPromptField::Kind::Date:
        field.text = *answer ? CEditorDate::FormatDigits(answer) : CEditorDate::FormatToday();
        break;
    case CPromptField::Kind::Text:
        CUtf8Text::AppendAnsi(field.text, answer);
        break;
    case CPromptField::Kind::Status:
        field.choice = StatusChoiceOf(*field.criterion);
        break;
    }
}

// Reads back the choice that StoreStatus wrote as operators and companion criteria, so the two
// must change together.
int CPromptForm::StatusChoiceOf(const CCriterion& status) const
{
    if (m_fileType == 1) {
        // For incoming files the status criterion is not consulted. Without a VIEWED criterion the
        // choice is All, and an answer other than exactly "TRUE" counts as Unread.
        const CCriterion* viewed = m_recordSet.FindCriterion(VIEWED_FIELD);
        if (!viewed)
            return CHOICE_ALL;
        return std::strcmp(viewed->GetAnswer(), "TRUE") == 0 ? CHOICE_READ : CHOICE_UNREAD;
    }
    switch (status.GetOperator()) {
    case CCriterion::OPERATOR_GREATER:
        return CHOICE_FAILED;
    case CCriterion::OPERATOR_EQUAL:
        return CHOICE_SENT;
    case CCriterion::OPERATOR_GREATER_OR_EQUAL:
        // All and Pending both leave the status at "greater or equal"; only the presence of a
        // COMP_DATE criterion tells them apart.
        return m_recordSet.FindCriterion(COMPLETED_FIELD) ? CHOICE_PENDING : CHOICE_ALL;
    default:
        return CHOICE_ALL;
    }
}

BOOL CPromptForm::Store(int& failedField, std::string& message)
{
    // Holds the converted answers by field index until every field has passed, so a failure in the
    // first loop leaves the criteria untouched.
    std::vector<std::string> answers(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].answered && !CheckField(m_fields[i], answers[i], message)) {
            failedField = int(i);
            return FALSE;
        }
        // A range's end follows its start; the 8-digit dates compare as texts.
        if (m_fields[i].rangeEnd && m_fields[i].answered && m_fields[i - 1].answered &&
            answers[i] < answers[i - 1]) {
            // A start of 20240201 with an end of 20240131 stops here, while equal days pass. The
            // check needs both ends answered, since an unanswered one has no digits to compare.
            message = RANGE_TEXT;
            failedField = int(i);
            return FALSE;
        }
    }
    for (size_t i = 0; i < m_fields.size(); ++i) {
        CPromptField& field = m_fields[i];
        // An unanswered status takes the other branch, which keeps its operator and companions as
        // they are.
        if (field.answered && field.kind == CPromptField::Kind::Status)
            StoreStatus(field);
        else
            field.criterion->SetAnswer(answers[i].c_str());
    }
    return TRUE;
}

// Besides checking, this converts: dates become 8 digits, which the range comparison in Store
// needs, and texts go from UTF-8 to ANSI. A status gives no text here, because StoreStatus works
// from the choice.
BOOL CPromptForm::CheckField(const CPromptField& field, std::string& answer,
                             std::string& message) const
{
    switch (field.kind) {
    case CPromptField::Kind::Date: {
        SYSTEMTIME date{};
        if (!CEditorDate::Parse(field.text.c_str(), date)) {
            message = "Date is Invalid";
            return FALSE;
        }
        answer = CEditorDate::ToDigits(date);
        return TRUE;
    }
    case CPromptField::Kind::Text:
        if (!CUtf8Text::ToAnsi(field.text.c_str(), answer)) {
            message = "The answer holds a character that a query cannot store.";
            return FALSE;
        }
        return TRUE;
    case CPromptField::Kind::Status:
        return TRUE;
    }
    return TRUE;
}

// Expresses one radio as criteria. Read becomes STATUS >= 0 with VIEWED = TRUE; Sent becomes
// STATUS = 0 with COMP_DATE > 19000101.
void CPromptForm::StoreStatus(CPromptField& field)
{
    CCriterion& status = *field.criterion;
    // This is the condition for All, and also what Read, Unread and Pending keep; only Failed and
    // Sent replace the operator below.
    status.SetAnswer("0");
    status.SetOperator(CCriterion::OPERATOR_GREATER_OR_EQUAL);
    if (field.choice == CHOICE_ALL) {
        // Companions left from an earlier choice would go on narrowing the run, so All removes
        // them.
        RemoveCompanions(COMPLETED_FIELD);
        RemoveCompanions(VIEWED_FIELD);
        return;
    }
    const char* name = m_fileType == 1 ? VIEWED_FIELD : COMPLETED_FIELD;
    const char* answer = "";
    int op = CCriterion::OPERATOR_EQUAL;
    if (m_fileType == 1) {
        answer = field.choice == CHOICE_READ ? "TRUE" : "FALSE";
    } else if (field.choice == CHOICE_PENDING) {
        op = CCriterion::OPERATOR_NONE;
    } else {
        // Failed and Sent are the completed faxes, with a status above 0 or of 0.
        status.SetOperator(field.choice == CHOICE_FAILED ? CCriterion::OPERATOR_GREATER
                                                         : CCriterion::OPERATOR_EQUAL);
        answer = NEVER_COMPLETED;
        op = CCriterion::OPERATOR_GREATER;
    }
    // Reusing a companion from an earlier run avoids adding another with each run.
    CCriterion* companion = FindOrAddCompanion(name);
    companion->SetAnswer(answer);
    companion->SetOperator(op);
}

CCriterion* CPromptForm::FindCompanion(const char* name) const
{
    for (int g = 0; g < m_recordSet.GetGroupCount(); ++g) {
        const CCriteriaGroup* group = m_recordSet.GetGroup(g);
        for (size_t i = 0; i < group->GetCount(); ++i) {
            CCriterion* criterion = group->GetAt(i);
            if (std::strcmp(criterion->GetName(), name) != 0)
                continue;
            // A criterion that has its own field holds the user's answer, so it must not be
            // overwritten or removed as a companion.
            const BOOL answeredHere =
                std::any_of(m_fields.begin(), m_fields.end(),
                            [criterion](const CPromptField& f) { return f.criterion == criterion; });
            if (!answeredHere)
                return criterion;
        }
    }
    return nullptr;
}

CCriterion* CPromptForm::FindOrAddCompanion(const char* name)
{
    CCriterion* criterion = FindCompanion(name);
    return criterion ? criterion : m_recordSet.AddCriterion(name);
}

void CPromptForm::RemoveCompanions(const char* name)
{
    // The search starts afresh after each removal, so no position in a group is carried across the
    // change.
    while (CCriterion* criterion = FindCompanion(name))
        m_recordSet.RemoveCriterion(criterion);
}

// Repeated answers for one name fill its fields in order: for a date range the first goes to the
// start and the second to the end.
BOOL CPromptForm::Answer(const std::string& field, const std::string& value, int& fieldIndex,
                         std::string& message)
{
    BOOL prompted = FALSE;
    for (size_t index = 0; index < m_fields.size(); ++index) {
        CPromptField& candidate = m_fields[index];
        if (strcasecmp(candidate.criterion->GetName(), field.c_str()) != 0)
            continue;
        prompted = TRUE;
        // Fields built with the last answers start out answered, so they are passed over here as
        // well.
        if (candidate.answered)
            continue;
        if (candidate.kind == CPromptField::Kind::Status) {
            const auto word = std::find_if(
                candidate.choiceWords.begin(), candidate.choiceWords.end(),
                [&value](const std::string& w) { return strcasecmp(w.c_str(), value.c_str()) == 0; });
            if (word == candidate.choiceWords.end()) {
                message = "unknown status " + value + " (";
                for (size_t i = 0; i < candidate.choiceWords.size(); ++i)
                    message += (i ? ", " : "") + candidate.choiceWords[i];
                message += ")";
                return FALSE;
            }
            candidate.choice = int(word - candidate.choiceWords.begin());
        } else {
            candidate.text = value;
        }
        candidate.answered = TRUE;
        fieldIndex = int(index);
        return TRUE;
    }
    // The prompted flag separates a name that is not in the prompt from one whose fields are all
    // taken.
    message = prompted ? "more answers than the query prompts for " + field
                       : "the query prompts for no field " + field;
    return FALSE;
}
