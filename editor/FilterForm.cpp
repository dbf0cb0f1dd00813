/*
 * Keeps a query's criteria in m_groups and translates between them and the page's public fields.
 * Load replaces m_groups and then reads the dates, the status and the texts out of them, so it has
 * to run before Apply, which edits those same groups. Apply first collects the converted values in
 * a CCheckedTexts, then changes the criteria, reorders the prompted ones and hands all groups to a
 * freshly read definition. Find is the shared lookup: the load and store steps and the reordering
 * reach a criterion through it, and the pointer it returns belongs to a group in m_groups.
 */
#include "editor/FilterForm.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "editor/EditorDate.h"
#include "editor/QueryEditorFile.h"
#include "query/Criterion.h"
#include "query/QueryDefinition.h"
#include "storage/Utf8Text.h"

namespace {

constexpr const char* STATUS_FIELD = "STATUS";
// The markers rely on "%", which HoldsCriterionSyntax refuses in typed texts, so a text the user
// enters cannot be stored as a prompt by accident.
constexpr const char* DATE_MARKER = "%Date:%";
constexpr const char* RANGE_END_MARKER = "%%";
constexpr const char* STATUS_MARKER = "%Status:%";


std::string Utf8Of(const char* ansi)
{
    std::string text;
    CUtf8Text::AppendAnsi(text, ansi);
    return text;
}

// A date edit that holds nothing but blanks holds no date.
BOOL IsBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

// Texts that would change the stored criterion: a "%" makes it a prompt, and an operator text
// splits the stored string at the wrong place when it is read back.
BOOL HoldsCriterionSyntax(const std::string& text)
{
    return text.find_first_of("%<>=") != std::string::npos ||
           text.find("-?") != std::string::npos;
}

}  // namespace

// texts and textPrompts get one entry per layout row, so one index serves all three lists. The
// file and the layout are held by reference and must outlive the form.
CFilterForm::CFilterForm(Platform::CFileHandle& file, const CFilterLayout& layout)
    : texts(layout.textRows.size()), textPrompts(layout.textRows.size(), FALSE), m_file(file),
      m_layout(layout)
{
}

BOOL CFilterForm::Load()
{
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(m_file);
    if (!definition)
        return FALSE;
    // Nothing is cleared until the read has succeeded, so a failed Load leaves the earlier groups
    // and fields as they were.
    m_groups.clear();
    for (size_t i = 0; i < definition->GetGroupCount(); ++i)
        m_groups.push_back(std::make_unique<CCriteriaGroup>(*definition, i));
    // The three load steps write only what they find a criterion for; without this reset a second
    // Load would show leftovers of the first.
    fromDate.clear();
    toDate.clear();
    datePrompt = statusPrompt = FALSE;
    status = CHOICE_ALL;
    std::fill(texts.begin(), texts.end(), std::string());
    std::fill(textPrompts.begin(), textPrompts.end(), FALSE);
    LoadDates();
    LoadStatus();
    LoadTexts();
    return TRUE;
}

void CFilterForm::LoadDates()
{
    // An outgoing page shows today's date in its disabled From edit while the range is
    // prompted; an incoming page leaves both edits empty.
    const BOOL todayWhenPrompted = m_layout.fileType != 1;
    struct CEnd {
        int op;
        std::string& text;
    };
    // The end is read before the start. When only the end is prompted, it may put today's date
    // into fromDate, and a fixed start read afterwards replaces that with its own date.
    for (const CEnd& end : {CEnd{CCriterion::OPERATOR_LESS_OR_EQUAL, toDate},
                            CEnd{CCriterion::OPERATOR_GREATER_OR_EQUAL, fromDate}}) {
        const CCriterion* criterion = Find(m_layout.dateField, end.op);
        if (!criterion)
            continue;
        if (criterion->IsPrompted()) {
            datePrompt = TRUE;
            if (todayWhenPrompted)
                fromDate = CEditorDate::FormatToday();
        } else {
            // A stored text that is no valid date comes back empty, so the edit then looks as if
            // the query had no such limit.
            end.text = CEditorDate::FormatDigits(criterion->GetValue());
        }
    }
}

// Reads back the pairs that StoreStatus writes. Without a STATUS criterion the choice stays All,
// and a companion is not looked at.
void CFilterForm::LoadStatus()
{
    const CCriterion* criterion = Find(STATUS_FIELD, ANY_OPERATOR);
    status = CHOICE_ALL;
    if (!criterion)
        return;
    statusPrompt = criterion->IsPrompted();
    const CCriterion* companion = Find(m_layout.companion, ANY_OPERATOR);
    // For incoming queries the companion alone decides: "TRUE" means Read, any other value Unread,
    // and no companion leaves All.
    if (m_layout.fileType == 1) {
        if (companion)
            status = std::strcmp(companion->GetValue(), "TRUE") == 0 ? CHOICE_READ : CHOICE_UNREAD;
        return;
    }
    // For outgoing queries the operator carries the choice and the value is not examined: > is
    // Failed, = is Sent, and >= is Pending with a companion but All without one.
    const int op = criterion->GetOperator();
    if (op == CCriterion::OPERATOR_GREATER)
        status = CHOICE_FAILED;
    else if (op == CCriterion::OPERATOR_EQUAL)
        status = CHOICE_SENT;
    else if (op == CCriterion::OPERATOR_GREATER_OR_EQUAL && companion)
        status = CHOICE_PENDING;
}

void CFilterForm::LoadTexts()
{
    for (size_t i = 0; i < m_layout.textRows.size(); ++i) {
        const CCriterion* criterion = Find(m_layout.textRows[i].field, ANY_OPERATOR);
        if (!criterion)
            continue;
        if (criterion->IsPrompted())
            textPrompts[i] = TRUE;
        else
            texts[i] = Utf8Of(criterion->GetValue());
    }
}

BOOL CFilterForm::Check(int& focus) const
{
    // The converted texts are dropped here; only the verdict and the focus matter.
    CCheckedTexts checked;
    return CheckFields(checked, focus);
}

BOOL CFilterForm::Apply(int& focus)
{
    CCheckedTexts checked;
    // The checked values live outside m_groups, so a refusal here returns with every loaded
    // criterion untouched.
    if (!CheckFields(checked, focus))
        return FALSE;
    // The tables and columns that the pages before this one wrote are kept.
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(m_file);
    // This return also comes before the first store step, so the groups are still as loaded.
    if (!definition) {
        focus = CFilterLayout::ID_FROM_DATE;
        return FALSE;
    }
    StoreDates(checked);
    StoreStatus();
    StoreTexts(checked);
    // Has to follow the store steps: it picks criteria by whether their value is a prompt, and
    // those values have only now been set.
    OrderPrompts();
    // The file stores the groups last to first, so they are handed over reversed to keep
    // the page's order, the file's order.
    std::vector<CCriteriaGroup*> groups;
    for (auto group = m_groups.rbegin(); group != m_groups.rend(); ++group)
        groups.push_back(group->get());
    if (!definition->SetCriteria(groups)) {
        CQueryEditorFile::ShowWriteFailure(m_file);
        focus = CFilterLayout::ID_FROM_DATE;
        return FALSE;
    }
    return TRUE;
}

BOOL CFilterForm::CheckFields(CCheckedTexts& checked, int& focus) const
{
    // A ticked Prompt box wins over the edits, whose texts are then not checked at all; From may
    // hold just the date that LoadDates put there for display.
    if (datePrompt) {
        checked.from = DATE_MARKER;
        checked.to = RANGE_END_MARKER;
    } else if (!IsBlank(fromDate)) {
        // A start needs its end.
        if (!CheckDate(fromDate, "From", CFilterLayout::ID_FROM_DATE, checked.from, focus) ||
            !CheckDate(toDate, "To", CFilterLayout::ID_TO_DATE, checked.to, focus))
            return FALSE;
        // The 8-digit dates compare as texts.
        if (checked.to < checked.from) {
            // From 20240305 with To 20240304 ends up here, because the year, month and day stand
            // in that order at fixed widths. Equal days do not, so a range of one day is accepted.
            CQueryEditorFile::Show((std::string("The ") + m_layout.dateWord +
                                    " To date is before the " + m_layout.dateWord + " From date")
                                       .c_str());
            focus = CFilterLayout::ID_TO_DATE;
            return FALSE;
        }
    } else if (!IsBlank(toDate)) {
        // An end alone is a criterion of its own: everything up to that day.
        if (!CheckDate(toDate, "To", CFilterLayout::ID_TO_DATE, checked.to, focus))
            return FALSE;
    }
    checked.texts.resize(m_layout.textRows.size());
    for (size_t i = 0; i < m_layout.textRows.size(); ++i) {
        const CFilterTextRow& row = m_layout.textRows[i];
        // The marker is the row's label between percent signs: a label "Name" would give "%Name%".
        // The row's typed text is ignored while its box is ticked.
        if (textPrompts[i])
            checked.texts[i] = std::string("%") + row.label + "%";
        else if (!CheckText(row, texts[i], checked.texts[i], focus))
            return FALSE;
    }
    return TRUE;
}

BOOL CFilterForm::CheckDate(const std::string& text, const char* end, int id,
                            std::string& digits, int& focus) const
{
    SYSTEMTIME date{};
    if (!CEditorDate::Parse(text.c_str(), date)) {
        CQueryEditorFile::Show((std::string("Please enter a valid ") + m_layout.dateWord + " " +
                                end + " date")
                                   .c_str());
        focus = id;
        return FALSE;
    }
    // Whichever form was typed, the result has one shape: 2024-03-05 becomes "20240305".
    // CheckFields needs that to compare the two ends.
    digits = CEditorDate::ToDigits(date);
    return TRUE;
}

// An empty message stands for success, and only then may the caller use stored, which ToAnsi fills
// in the second test. The syntax test comes first, so a text that fails both gets the message
// about the characters.
BOOL CFilterForm::CheckText(const CFilterTextRow& row, const std::string& text,
                            std::string& stored, int& focus)
{
    std::string message;
    if (HoldsCriterionSyntax(text))
        message = std::string("The ") + row.label + " text cannot hold %, <, >, = or -?.";
    else if (!CUtf8Text::ToAnsi(text.c_str(), stored))
        message = std::string("The ") + row.label +
                  " text holds a character that a query cannot store.";
    if (message.empty())
        return TRUE;
    CQueryEditorFile::Show(message.c_str());
    focus = row.editId;
    return FALSE;
}

void CFilterForm::StoreDates(const CCheckedTexts& checked)
{
    const char* field = m_layout.dateField;
    const int starts = CCriterion::OPERATOR_GREATER_OR_EQUAL;
    const int ends = CCriterion::OPERATOR_LESS_OR_EQUAL;
    // Every other start and end of the field goes, so no stray range is left behind.
    for (const auto& [op, value] : {std::pair{starts, &checked.from}, std::pair{ends, &checked.to}}) {
        // An empty value means no limit on this side. With only a To date, the starts are removed
        // and the end is stored; with both edits blank, both kinds go.
        if (value->empty()) {
            RemoveAll(field, op, nullptr);
            continue;
        }
        // Reusing the first match keeps its place among the groups. A criterion that Add has just
        // made was built from "name=", so its operator must be set too.
        CCriterion* criterion = FindOrAdd(field, op);
        criterion->SetOperator(op);
        criterion->SetValue(value->c_str());
        RemoveAll(field, op, criterion);
    }
}

// Writes the choice as an operator on STATUS with value 0, plus a companion where needed: All is
// >= 0, Failed > 0, Sent = 0, and Pending >= 0 with the companion. Read and Unread are >= 0 with
// the companion "TRUE" or "FALSE". LoadStatus depends on these pairs, so change both together.
void CFilterForm::StoreStatus()
{
    CCriterion* criterion = FindOrAdd(STATUS_FIELD, ANY_OPERATOR);
    criterion->SetOperator(CCriterion::OPERATOR_GREATER_OR_EQUAL);
    if (statusPrompt) {
        // The companion stays as it is; the prompt's answer decides it at run time.
        criterion->SetValue(STATUS_MARKER);
        return;
    }
    criterion->SetValue("0");
    const char* companionName = m_layout.companion;
    struct CCompanion {
        const char* value;
        int op;
    };
    // Stays null for choices that take no companion, and an existing one is then removed. If it
    // were left behind under All, the next Load would show Pending, Read or Unread instead.
    const CCompanion* companion = nullptr;
    static const CCompanion kViewed = {"TRUE", CCriterion::OPERATOR_EQUAL};
    static const CCompanion kNotViewed = {"FALSE", CCriterion::OPERATOR_EQUAL};
    static const CCompanion kNotCompleted = {"", CCriterion::OPERATOR_NONE};
    if (m_layout.fileType == 1) {
        if (status == CHOICE_READ)
            companion = &kViewed;
        else if (status == CHOICE_UNREAD)
            companion = &kNotViewed;
    } else if (status == CHOICE_FAILED) {
        criterion->SetOperator(CCriterion::OPERATOR_GREATER);
    } else if (status == CHOICE_SENT) {
        criterion->SetOperator(CCriterion::OPERATOR_EQUAL);
    } else if (status == CHOICE_PENDING) {
        companion = &kNotCompleted;
    }
    if (!companion) {
        RemoveAll(companionName, ANY_OPERATOR, nullptr);
        return;
    }
    CCriterion* kept = FindOrAdd(companionName, ANY_OPERATOR);
    kept->SetOperator(companion->op);
    kept->SetValue(companion->value);
    RemoveAll(companionName, ANY_OPERATOR, kept);
}

void CFilterForm::StoreTexts(const CCheckedTexts& checked)
{
    for (size_t i = 0; i < m_layout.textRows.size(); ++i) {
        const char* field = m_layout.textRows[i].field;
        if (checked.texts[i].empty()) {
            Remove(Find(field, ANY_OPERATOR));
            continue;
        }
        // The row is matched by name alone, so a criterion loaded with another operator is reused
        // and becomes a "contains" test.
        CCriterion* criterion = FindOrAdd(field, ANY_OPERATOR);
        criterion->SetOperator(CCriterion::OPERATOR_CONTAINS);
        criterion->SetValue(checked.texts[i].c_str());
    }
}

// Each call moves one group to the very end, so the last call decides what stands last and the
// calls run in the order of the questions. Find returns null for a row that is not prompted, and
// ToBack then does nothing.
void CFilterForm::OrderPrompts()
{
    const char* field = m_layout.dateField;
    ToBack(Find(field, CCriterion::OPERATOR_GREATER_OR_EQUAL, TRUE));
    ToBack(Find(field, CCriterion::OPERATOR_LESS_OR_EQUAL, TRUE));
    ToBack(Find(STATUS_FIELD, ANY_OPERATOR, TRUE));
    for (const char* text : m_layout.textPromptOrder)
        ToBack(Find(text, ANY_OPERATOR, TRUE));
}

CCriterion* CFilterForm::Find(const char* name, int op, BOOL promptedOnly) const
{
    for (const std::unique_ptr<CCriteriaGroup>& group : m_groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            CCriterion* criterion = group->GetAt(i);
            if (std::strcmp(criterion->GetName(), name) == 0 &&
                (op == ANY_OPERATOR || criterion->GetOperator() == op) &&
                (!promptedOnly || criterion->IsPrompted()))
                return criterion;
        }
    }
    return nullptr;
}

// The group is parsed from "name=", which yields one criterion with an empty value; callers set
// its operator and value afterwards.
CCriterion* CFilterForm::Add(const char* name)
{
    const std::string text = std::string(name) + "=";
    m_groups.push_back(std::make_unique<CCriteriaGroup>(text.c_str()));
    return m_groups.back()->GetAt(0);
}

CCriterion* CFilterForm::FindOrAdd(const char* name, int op)
{
    CCriterion* criterion = Find(name, op);
    return criterion ? criterion : Add(name);
}

void CFilterForm::Remove(CCriterion* criterion)
{
    if (!criterion)
        return;
    // The group that holds the criterion ends the search. It stays in m_groups even if this was
    // its last criterion, and the loops over groups simply pass it by.
    for (const std::unique_ptr<CCriteriaGroup>& group : m_groups) {
        if (group->Remove(criterion))
            return;
    }
}

void CFilterForm::RemoveAll(const char* name, int op, const CCriterion* keep)
{
    for (const std::unique_ptr<CCriteriaGroup>& group : m_groups) {
        // Counting down keeps the positions still to be visited unchanged when an entry is
        // removed, and the test before the decrement stops the unsigned index at 0.
        for (size_t i = group->GetCount(); i-- > 0;) {
            CCriterion* criterion = group->GetAt(i);
            if (criterion != keep && std::strcmp(criterion->GetName(), name) == 0 &&
                (op == ANY_OPERATOR || criterion->GetOperator() == op))
                group->Remove(criterion);
        }
    }
}

void CFilterForm::ToBack(CCriterion* criterion)
{
    if (!criterion)
        return;
    for (auto group = m_groups.begin(); group != m_groups.end(); ++group) {
        for (size_t i = 0; i < (*group)->GetCount(); ++i) {
            if ((*group)->GetAt(i) == criterion) {
                // Ownership is taken out before the erase, which would otherwise destroy the group
                // together with the criterion. The erase also invalidates the loop's iterator,
                // hence the immediate return. Criteria that share the group move along with it.
                std::unique_ptr<CCriteriaGroup> moved = std::move(*group);
                m_groups.erase(group);
                m_groups.push_back(std::move(moved));
                return;
            }
        }
    }
}
