/*
 * Turns the rows of a query result into counts per day, line, user and failed number, and renders
 * each set of counts as a text table. Count must come first: it looks up the columns it needs,
 * passes over the rows once and fills the four maps that MakeTable then only reads, as often as
 * wanted. The keys of three of these maps, and the texts kept with a failure, are views into the
 * result's cells rather than copies, so the counts are usable only while that result lives.
 */
#include "browser/QueryStatistics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "browser/ContactBook.h"
#include "platform/Clock.h"
#include "query/QueryColumn.h"
#include "query/QueryResult.h"
#include "storage/DateTimeFormat.h"
#include "storage/Utf8Text.h"

namespace {

constexpr DWORD kSecondsPerDay = 86400;
// The FILETIME of the start of 1970: FILETIME counts 100-nanosecond intervals from 1601, so
// seconds since 1970 are scaled and added to this.
constexpr uint64_t kFileTime1970 = 116444736000000000ull;
constexpr uint64_t kIntervalsPerSecond = 10000000ull;

// One column to read, used twice: GetColumns asks for it and FindSlots looks for the same name and
// type in the result. FindSlots picks entries by index, so moving or inserting one means changing
// the indices there.
struct CNeeded {
    const char* outgoing;
    const char* incoming;  // null: none in an incoming folder
    BYTE type;
    DWORD textLength;
};
// The columns read, in the order of CSlots; PAGES_SENT is preferred to N_PAGES outgoing.
constexpr CNeeded kNeeded[] = {
    {"COMP_DATE/TIME", "RECV_DATE/TIME", CQueryColumn::TYPE_DATE, 40},
    {"STATUS", "STATUS", CQueryColumn::TYPE_TEXT, 40},
    {"TX_LINE", "RX_LINE", CQueryColumn::TYPE_TEXT, 20},
    {"USER_ID", "USER_ID", CQueryColumn::TYPE_TEXT, 40},
    {"PRI_DEST", "RECV_CSID", CQueryColumn::TYPE_TEXT, 60},
    {"PAGES_SENT", "PAGES", CQueryColumn::TYPE_NUMBER, 20},
    {"N_PAGES", nullptr, CQueryColumn::TYPE_NUMBER, 20},
    {"CALL_COST", nullptr, CQueryColumn::TYPE_NUMBER, 20},
};

// The column of that name and type, or -1; STATUS holds its code whatever its type.
int FindColumn(const CQueryResult& result, const char* name, BYTE type)
{
    for (int i = 0; i < result.GetColumnCount(); ++i) {
        const CResultColumn& column = *result.GetColumn(i);
        // STATUS is matched in any letter case and with any type; every other column needs its
        // exact name and type, so a USER_ID that is not text is not found.
        const bool status = strcasecmp(name, "STATUS") == 0;
        if ((status ? strcasecmp(column.GetName(), name) == 0 : strcmp(column.GetName(), name) == 0) &&
            (status || column.GetTypeCode() == type))
            return i;
    }
    return -1;
}

const CResultColumn* ColumnOf(const CQueryResult& result, int column)
{
    // The -1 of a column not found becomes null, which ValueAt reads as 0 and TextAt as the empty
    // text.
    return column < 0 ? nullptr : result.GetColumn(column);
}

DWORD ValueAt(const CResultRow& row, const CResultColumn* column)
{
    return column ? CResultCell(column, row.GetImage()).GetValue() : 0;
}

// The text of a text column's cell, which lies in the result.
std::string_view TextAt(const CResultRow& row, const CResultColumn* column)
{
    if (!column)
        return std::string_view();
    const CResultCell cell(column, row.GetImage());
    return std::string_view(cell.GetText(), cell.GetTextLength());
}

// Names are grouped and sorted as the ANSI bytes the cells hold; they are converted only when a
// table is written.
std::string Utf8(std::string_view ansi)
{
    std::string text;
    CUtf8Text::AppendAnsi(text, ansi.data(), ansi.size());
    return text;
}

// A date cell's value (seconds since 1970 of the local time as the table holds it) as
// FormatSortableDateTime writes it.
std::string FormatMoment(DWORD seconds, BOOL dateOnly)
{
    // The scaling needs 64 bits, as 32 would overflow after 429 seconds. No time zone is applied,
    // because the value is local time already: 86400 gives 2 January 1970.
    SYSTEMTIME time{};
    Platform::FileTimeToSystemTime(kFileTime1970 + uint64_t(seconds) * kIntervalsPerSecond, time);
    return FormatSortableDateTime(time, dateOnly);
}

// Per mille, rounded: one decimal of a percentage.
int64_t FailurePermille(int64_t failed, int64_t faxes)
{
    // Adding half the divisor rounds to nearest: 2 failed of 3 gives (2000 + 1) / 3 = 667, shown
    // as 66.7. No faxes give 0 instead of a division by zero.
    return faxes == 0 ? 0 : (failed * 1000 + faxes / 2) / faxes;
}

// Lines are numbers mostly: those in numeric order, then other texts.
bool LineBefore(std::string_view a, std::string_view b)
{
    // At most nine digits count as a number, so std::stoul can neither overflow nor throw; longer
    // digit strings are sorted as text.
    const auto numeric = [](std::string_view text) {
        return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
    };
    // Equal values written differently are told apart by their text, "007" before "7", so distinct
    // lines never compare as equal.
    if (numeric(a) && numeric(b))
        return std::stoul(std::string(a)) < std::stoul(std::string(b)) || (std::stoul(std::string(a)) ==
                                                                           std::stoul(std::string(b)) && a < b);
    // Together these rules give the order "2", "10", the empty text, "A".
    if (numeric(a) != numeric(b))
        return numeric(a);
    return a < b;
}

bool TextBefore(std::string_view a, std::string_view b)
{
    // The views carry their own lengths, so only the common length is compared, ignoring case.
    // Then the shorter text goes first, and texts that differ only in case are ordered by their
    // bytes: "Anna" before "anna".
    const int order = strncasecmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

BOOL CQueryStatistics::ParseTable(const char* text, Table& table)
{
    // The accepted words come from GetTableName, so the two cannot disagree. The match is
    // case-sensitive, and table keeps its value when nothing matches or text is null.
    for (const Table candidate : {Table::Day, Table::Line, Table::User, Table::Number}) {
        if (text && strcmp(text, GetTableName(candidate)) == 0) {
            table = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

const char* CQueryStatistics::GetTableName(Table table)
{
    switch (table) {
    case Table::Day:
        return "day";
    case Table::Line:
        return "line";
    case Table::User:
        return "user";
    case Table::Number:
        break;
    }
    return "number";
}

std::vector<CQueryColumn> CQueryStatistics::GetColumns(DWORD fileType)
{
    std::vector<CQueryColumn> columns;
    for (const CNeeded& needed : kNeeded) {
        // Any file type other than 1 is treated as outgoing. Outgoing asks for both page columns,
        // since which of them the result will have is decided only in FindSlots.
        const char* name = fileType == 1 ? needed.incoming : needed.outgoing;
        if (name)
            columns.emplace_back(needed.type, FALSE, 0, needed.textLength, name, name);
    }
    return columns;
}

CQueryStatistics::CSlots CQueryStatistics::FindSlots(const CQueryResult& result, DWORD fileType)
{
    const bool in = fileType == 1;
    const auto slot = [&](const CNeeded& needed) {
        const char* name = in ? needed.incoming : needed.outgoing;
        return name ? ColumnOf(result, FindColumn(result, name, needed.type)) : nullptr;
    };
    CSlots slots;
    slots.date = slot(kNeeded[0]);
    slots.status = slot(kNeeded[1]);
    slots.line = slot(kNeeded[2]);
    slots.user = slot(kNeeded[3]);
    slots.number = slot(kNeeded[4]);
    slots.pages = slot(kNeeded[5]);
    // The choice is made once for the whole result, not by row: where PAGES_SENT exists, a row
    // with 0 in it adds no pages even if N_PAGES has a value. Incoming has no second name, so the
    // slot stays null.
    if (!slots.pages)
        slots.pages = slot(kNeeded[6]);
    slots.cost = slot(kNeeded[7]);
    return slots;
}

void CQueryStatistics::AddFailure(std::string_view number, std::string_view status, DWORD date)
{
    // The key is the number as written, so two spellings of one number have separate entries until
    // MakeNumberTable merges them.
    CFailures& failures = m_failures[number];
    ++failures.failures;
    // Count hands over the rows in result order, so >= is what lets the later row win when two
    // failures have the same date.
    if (failures.failures == 1 || date >= failures.last) {
        failures.last = date;
        failures.number = number;
        failures.status = status;
    }
}

void CQueryStatistics::Count(const CQueryResult& result, const std::vector<const CResultRow*>& rows, DWORD fileType)
{
    // Kept for the tables, whose headings and cost column depend on it.
    m_fileType = fileType;
    m_days.clear();
    m_lines.clear();
    m_users.clear();
    m_failures.clear();
    // The date decides whether a fax counts at all, so without that column the tables stay empty;
    // the earlier counts are already gone by then.
    const CSlots slots = FindSlots(result, fileType);
    if (!slots.date)
        return;
    // The rows are read in the order they lie in the result, not in the list's: a million rows
    // in a sorted list lie all over hundreds of megabytes of images, and the counts do not
    // depend on the order (a tie between two latest failures goes to the later row). Every row
    // of the result (the list's rows are distinct ones of it) is that order itself; the rows of
    // a result lie in one vector in its order.
    std::vector<const CResultRow*> inOrder;
    inOrder.reserve(rows.size());
    // Equal sizes prove that all rows are present only because the rows are distinct; a list with
    // duplicates could pass this test wrongly.
    const bool all = rows.size() == static_cast<size_t>(result.GetRowCount());
    for (size_t i = 0; i < rows.size(); ++i)
        inOrder.push_back(all ? result.GetRow(static_cast<int>(i)) : rows[i]);
    // Comparing the pointers gives the result's order, as they point into one vector.
    if (!all)
        std::sort(inOrder.begin(), inOrder.end());
    // Rows of a day lie together mostly, so the day of the row before is tried first.
    DWORD lastDay = 0;
    // Null until the first counted row, so the initial lastDay of 0 is not taken for a day already
    // found. The pointer survives later insertions because std::map does not move its elements.
    CDay* day = nullptr;
    for (const CResultRow* row : inOrder) {
        const DWORD date = ValueAt(*row, slots.date);
        if (date == 0)
            continue;
        // If the result has no STATUS column, the value is 0 and every dated row counts as done.
        const bool failed = ValueAt(*row, slots.status) != 0;
        if (!day || date / kSecondsPerDay != lastDay) {
            lastDay = date / kSecondsPerDay;
            day = &m_days[lastDay];
        }
        ++(failed ? day->failed : day->done);
        // A fax without a line or user is counted under the empty name, so the faxes of each table
        // add up to the same total.
        CGroup& line = m_lines[TextAt(*row, slots.line)];
        CGroup& user = m_users[TextAt(*row, slots.user)];
        ++line.faxes;
        ++user.faxes;
        line.failed += failed;
        user.failed += failed;
        user.pages += ValueAt(*row, slots.pages);
        user.cost += ValueAt(*row, slots.cost);
        // A request without a number is no number that failed.
        if (failed && !TextAt(*row, slots.number).empty())
            AddFailure(TextAt(*row, slots.number), TextAt(*row, slots.status), date);
    }
}

CTextTable CQueryStatistics::MakeTable(Table table) const
{
    switch (table) {
    case Table::Day:
        return MakeDayTable();
    case Table::Number:
        return MakeNumberTable();
    case Table::Line:
    case Table::User:
        break;
    }
    return MakeGroupTable(table);
}

CTextTable CQueryStatistics::MakeDayTable() const
{
    CTextTable table("day");
    table.AddColumn("day", "Day");
    table.AddColumn(m_fileType == 1 ? "received" : "sent", m_fileType == 1 ? "Received" : "Sent");
    table.AddColumn("failed", "Failed");
    // The map is ordered by day number, so the rows run from the earliest day on; a day without a
    // finished fax has no row.
    for (const auto& [day, counts] : m_days) {
        table.AddRow();
        // Multiplying back gives the day's midnight, which cannot exceed the date it was divided
        // from and so fits a DWORD.
        table.AddText(FormatMoment(day * kSecondsPerDay, TRUE));
        table.AddNumber(counts.done);
        table.AddNumber(counts.failed);
    }
    return table;
}

CTextTable CQueryStatistics::MakeGroupTable(Table kind) const
{
    const bool byUser = kind == Table::User;
    CTextTable table(GetTableName(kind));
    table.AddColumn(byUser ? "user" : "line", byUser ? "User" : "Line");
    table.AddColumn("faxes", "Faxes");
    table.AddColumn("failed", "Failed");
    table.AddColumn("failedPercent", "Failed %");
    // Incoming folders have no call cost. The row loop below repeats the byUser and costs
    // conditions, and must keep doing so for cells and headings to match.
    const bool costs = m_fileType != 1;
    if (byUser) {
        table.AddColumn("pages", "Pages");
        if (costs)
            table.AddColumn("callCost", "Call cost");
    }
    const auto& groups = byUser ? m_users : m_lines;
    // The hash maps have no useful order, so pointers to their groups are sorted instead of
    // copies.
    std::vector<std::pair<std::string_view, const CGroup*>> sorted;
    for (const auto& [name, group] : groups)
        sorted.emplace_back(name, &group);
    std::sort(sorted.begin(), sorted.end(), [byUser](const auto& a, const auto& b) {
        return byUser ? TextBefore(a.first, b.first) : LineBefore(a.first, b.first);
    });
    for (const auto& [name, group] : sorted) {
        table.AddRow();
        table.AddText(Utf8(name));
        table.AddNumber(group->faxes);
        table.AddNumber(group->failed);
        table.AddDecimal(FailurePermille(group->failed, group->faxes), 1);
        if (byUser) {
            table.AddNumber(group->pages);
            if (costs)
                table.AddDecimal(group->cost, 2);
        }
    }
    return table;
}

CTextTable CQueryStatistics::MakeNumberTable() const
{
    // One number written in several ways is one number.
    std::unordered_map<std::string, CFailures> numbers;
    for (const auto& [text, failures] : m_failures) {
        const std::string normal = CContactBook::NormalizeNumber(std::string(text).c_str());
        // A text that normalises to nothing keeps itself as the key; otherwise all such texts
        // would be merged into one number.
        CFailures& merged = numbers[normal.empty() ? std::string(text) : normal];
        // m_failures is walked in no fixed order, so a tie in date is settled by the smaller
        // number text, which keeps the spelling and status shown the same from run to run.
        const bool later = merged.failures == 0 || failures.last > merged.last ||
                           (failures.last == merged.last && failures.number < merged.number);
        merged.failures += failures.failures;
        if (later) {
            merged.last = failures.last;
            merged.number = failures.number;
            merged.status = failures.status;
        }
    }
    std::vector<const CFailures*> sorted;
    for (const auto& [key, failures] : numbers)
        sorted.push_back(&failures);
    // Most failures first, then the latest failure, then the number's text, so the cut to
    // TOP_NUMBERS does not depend on hash order.
    std::sort(sorted.begin(), sorted.end(), [](const CFailures* a, const CFailures* b) {
        if (a->failures != b->failures)
            return a->failures > b->failures;
        if (a->last != b->last)
            return a->last > b->last;
        return a->number < b->number;
    });
    CTextTable table("number");
    table.AddColumn("number", "Number");
    table.AddColumn("failures", "Failures");
    table.AddColumn("lastStatus", "Last status");
    table.AddColumn("lastFailure", "Last failure");
    for (size_t i = 0; i < sorted.size() && i < TOP_NUMBERS; ++i) {
        table.AddRow();
        table.AddText(Utf8(sorted[i]->number));
        table.AddNumber(sorted[i]->failures);
        table.AddText(Utf8(sorted[i]->status));
        table.AddText(FormatMoment(sorted[i]->last, FALSE));
    }
    return table;
}
