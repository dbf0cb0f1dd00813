#include "browser/ResultSort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "browser/ContactBook.h"
#include "browser/ContactColumns.h"
#include "platform/Process.h"
#include "query/PartWorkers.h"
#include "query/QueryResult.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

int CompareAscending(unsigned a, unsigned b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareNewestFirst(const CResultCell& a, const CResultCell& b)
{
    return CompareAscending(b.GetValue(), a.GetValue());
}

int CompareByDates(const CResultRow& a, const CResultRow& b)
{
    if (a.GetSubmitDateCell().IsPresent())
        return CompareNewestFirst(a.GetSubmitDateCell(), b.GetSubmitDateCell());
    if (a.GetReceiveDateCell().IsPresent())
        return CompareNewestFirst(a.GetReceiveDateCell(), b.GetReceiveDateCell());
    return 0;
}

}  // namespace

int CResultSort::Compare(const CResultRow& a, const CResultRow& b, int column)
{
    const CResultCell left = a.GetCell(column);
    const CResultCell right = b.GetCell(column);
    if (!left.IsPresent())
        return 0;
    int order;
    switch (left.GetTypeCode()) {
    case 0:
        order = CompareNoCase(left.GetText(), right.GetText());
        break;
    case 1:
    case 2:
        order = CompareAscending(left.GetValue(), right.GetValue());
        break;
    case 3:
        return CompareNewestFirst(left, right);
    default:
        return 0;
    }
    return order != 0 ? order : CompareByDates(a, b);
}

int CResultSort::GetDefaultColumn(const CQueryResult& result)
{
    const CResultRow* first = result.GetRow(0);
    if (!first)
        return -1;
    if (first->GetSubmitDateCell().IsPresent())
        return result.GetSubmitDateColumn();
    if (first->GetReceiveDateCell().IsPresent())
        return result.GetReceiveDateColumn();
    return -1;
}

const char* CResultSort::GetSortName(const CQueryResult& result, int column)
{
    const CResultColumn* sorted = result.GetColumn(column);
    if (!sorted)
        return "";
    if (strcmp(sorted->GetName(), "RECV_DATE/TIME") == 0)
        return "@ReceiveDateTime";
    if (strcmp(sorted->GetName(), "SUB_DATE/TIME") == 0)
        return "@SubmitDateTime";
    return sorted->GetName();
}

namespace {

// One row's sort key, taken out of its image once, 16 bytes a row while the sort runs: for a
// text its folded first 12 bytes (8 in high, 4 in low) and the row's place; for a number or a
// date its value (turned so that newer is smaller) in the high half of high and the tie-break
// date, turned likewise, in the low half. The place makes the order total, so the sort is
// stable. A text sort whose ties go by a date first puts the rows in the order of that date
// (the same sort on numbers), so that a row's place then carries its tie-break as well.
struct CSortKey {
    uint64_t high;
    DWORD low;
    DWORD position;
};
static_assert(sizeof(CSortKey) == 16);

// The bytes of a text a key holds.
constexpr size_t kKeyTextBytes = 12;

// How far ahead of the row being keyed its image is asked for: rows lie in list order, which
// is random order in the result.
constexpr size_t kPrefetchRows = 8;

// How many keys of each bucket the splitters of a parallel sort are chosen from.
constexpr size_t kSamplesPerBucket = 256;

DWORD NewestFirst(DWORD seconds)
{
    return UINT32_MAX - seconds;
}

DWORD CellValue(const CResultRow& row, const CResultColumn& column)
{
    return CResultCell(&column, row.GetImage()).GetValue();
}

// The cell's text from depth on; the text of a text column lies in the result, beyond the
// cell that hands it out.
const char* CellText(const CResultRow& row, const CResultColumn& column, size_t depth)
{
    return CResultCell(&column, row.GetImage()).GetText() + depth;
}

void PrefetchImage(const CResultRow& row)
{
    __builtin_prefetch(row.GetImage());
}

// Asks ahead for what keying the row at rows[placeOf(i)] reads, for i from first on below end:
// its place in rows, the row and its image are each a miss when the places come in random
// order, and each is asked for only once the one before it has had time to arrive.
template <typename PlaceOf>
void PrefetchRowAt(const std::vector<const CResultRow*>& rows, size_t i, size_t end, PlaceOf placeOf)
{
    if (i + 3 * kPrefetchRows < end)
        __builtin_prefetch(&rows[placeOf(i + 3 * kPrefetchRows)]);
    if (i + 2 * kPrefetchRows < end)
        __builtin_prefetch(rows[placeOf(i + 2 * kPrefetchRows)]);
    if (i + kPrefetchRows < end)
        PrefetchImage(*rows[placeOf(i + kPrefetchRows)]);
}

// A text's folded 12 bytes from its start: past the end they read 0, as GetFoldedPrefix
// gives them, and bytes 8-11 are not read when the text ends in the first 8.
void SetTextOrder(CSortKey& key, const char* text)
{
    key.high = GetFoldedPrefix(text);
    key.low = (key.high & 0xFF) != 0 ? static_cast<DWORD>(GetFoldedPrefix(text + 8) >> 32) : 0;
}

// An object rather than a function, so that the sorts inline it.
constexpr auto KeyBefore = [](const CSortKey& a, const CSortKey& b) {
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    return a.position < b.position;
};

// Keys whose texts agree in all 12 bytes a key holds and go on past them.
bool SameUnfinishedText(const CSortKey& a, const CSortKey& b)
{
    return a.high == b.high && a.low == b.low && (a.low & 0xFF) != 0;
}

// After the keys are sorted on their first 12 folded bytes, each run of texts that agree
// there and go on is keyed again on its next 12 bytes and sorted again, until no run is left:
// each round reads each row of a run once, where comparing the rest of two texts would read
// two rows' images for every comparison.
void SortTextRuns(std::vector<CSortKey>& keys, size_t begin, size_t end, const std::vector<const CResultRow*>& rows,
                  const CResultColumn& column)
{
    struct CRun {
        size_t begin;
        size_t end;
        size_t depth;
    };
    std::vector<CRun> runs;
    auto addRuns = [&keys, &runs](size_t from, size_t to, size_t depth) {
        for (size_t i = from; i < to;) {
            size_t j = i + 1;
            while (j < to && SameUnfinishedText(keys[i], keys[j]))
                ++j;
            if (j - i > 1 && (keys[i].low & 0xFF) != 0)
                runs.push_back({i, j, depth});
            i = j;
        }
    };
    addRuns(begin, end, kKeyTextBytes);
    while (!runs.empty()) {
        const CRun run = runs.back();
        runs.pop_back();
        for (size_t i = run.begin; i < run.end; ++i) {
            PrefetchRowAt(rows, i, run.end, [&keys](size_t j) { return keys[j].position; });
            SetTextOrder(keys[i], CellText(*rows[keys[i].position], column, run.depth));
        }
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(run.begin),
                  keys.begin() + static_cast<std::ptrdiff_t>(run.end), KeyBefore);
        addRuns(run.begin, run.end, run.depth + kKeyTextBytes);
    }
}

// Calls work(begin, end) on consecutive parts of [0, count): on the workers, or on this thread
// alone when there are none.
void RunParts(CPartWorkers* workers, size_t count, const std::function<void(size_t, size_t)>& work)
{
    if (!workers) {
        work(0, count);
        return;
    }
    workers->Run(count, [&work](size_t, size_t begin, size_t end) { work(begin, end); });
}

// The workers of a sort of count rows; null (one thread) for a few rows, one processor, or
// when no thread can be had.
std::unique_ptr<CPartWorkers> MakeWorkers(size_t count)
{
    const size_t parts = std::min<size_t>(Platform::GetUsableProcessorCount(), CResultSort::MOST_PARTS);
    if (count < CResultSort::PARALLEL_ROWS || parts < 2)
        return nullptr;
    try {
        auto workers = std::make_unique<CPartWorkers>(parts);
        if (workers->GetPartCount() > 1)
            return workers;
    } catch (const std::exception&) {
    }
    return nullptr;
}

// Whether a's sort bytes come before b's, their places aside.
bool BytesBefore(const CSortKey& a, const CSortKey& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// Moves the keys, in place, into buckets that follow each other in key order, and returns
// where each begins (and, last, the end). Splitters come from a sample of the keys taken at
// even steps; keys equal in their sort bytes always share a bucket, so a run of texts that a
// key's bytes leave undecided never crosses from one bucket into the next. Each key's bucket
// is found once, on the workers; then each key is swapped straight into the next free place of
// its bucket.
std::vector<size_t> SplitIntoBuckets(std::vector<CSortKey>& keys, CPartWorkers& workers)
{
    const size_t buckets = workers.GetPartCount();
    const size_t samples = buckets * kSamplesPerBucket;
    std::vector<CSortKey> sample(samples);
    for (size_t i = 0; i < samples; ++i)
        sample[i] = keys[i * keys.size() / samples];
    std::sort(sample.begin(), sample.end(), BytesBefore);
    std::vector<CSortKey> splitters(buckets - 1);
    for (size_t b = 1; b < buckets; ++b)
        splitters[b - 1] = sample[b * samples / buckets];
    std::vector<BYTE> bucketOf(keys.size());
    static_assert(CResultSort::MOST_PARTS <= 256);
    RunParts(&workers, keys.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            size_t bucket = 0;
            while (bucket < splitters.size() && !BytesBefore(keys[i], splitters[bucket]))
                ++bucket;
            bucketOf[i] = static_cast<BYTE>(bucket);
        }
    });
    std::vector<size_t> bounds(buckets + 1, 0);
    for (const BYTE bucket : bucketOf)
        ++bounds[bucket + 1u];
    for (size_t b = 1; b <= buckets; ++b)
        bounds[b] += bounds[b - 1];
    std::vector<size_t> next(bounds.begin(), bounds.end() - 1);
    for (size_t b = 0; b < buckets; ++b) {
        while (next[b] < bounds[b + 1]) {
            const size_t here = next[b];
            const BYTE target = bucketOf[here];
            if (target == b) {
                ++next[b];
            } else {
                const size_t there = next[target]++;
                std::swap(keys[here], keys[there]);
                std::swap(bucketOf[here], bucketOf[there]);
            }
        }
    }
    return bounds;
}

// Sorts keys[begin, end) and then, for a text (column not null), the runs their first bytes
// leave undecided. Throws std::bad_alloc when the memory for the runs cannot be had.
void SortRange(std::vector<CSortKey>& keys, size_t begin, size_t end, const std::vector<const CResultRow*>& rows,
               const CResultColumn* text)
{
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.begin() + static_cast<std::ptrdiff_t>(end),
              KeyBefore);
    if (text)
        SortTextRuns(keys, begin, end, rows, *text);
}

// Sorts all keys as SortRange does, a bucket to each worker: the order is total (the place
// decides what the bytes leave), so it is the order one sort of all the keys gives. false when
// memory ran out.
bool SortKeys(std::vector<CSortKey>& keys, CPartWorkers* workers, const std::vector<const CResultRow*>& rows,
              const CResultColumn* text)
{
    std::vector<size_t> bounds;
    std::vector<BYTE> outOfMemory;
    if (workers) {
        try {
            bounds = SplitIntoBuckets(keys, *workers);
            outOfMemory.assign(workers->GetPartCount(), 0);
        } catch (const std::bad_alloc&) {
            bounds.clear();
        }
    }
    if (bounds.empty()) {
        try {
            SortRange(keys, 0, keys.size(), rows, text);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // One bucket to each part: no exception may leave a part while the others still run.
    workers->Run(outOfMemory.size(), [&](size_t, size_t first, size_t last) {
        for (size_t b = first; b < last; ++b) {
            try {
                SortRange(keys, bounds[b], bounds[b + 1], rows, text);
            } catch (const std::bad_alloc&) {
                outOfMemory[b] = 1;
            }
        }
    });
    return std::find(outOfMemory.begin(), outOfMemory.end(), 1) == outOfMemory.end();
}

// The date column that breaks ties: as CompareByDates chooses it.
const CResultColumn* GetTieColumn(const CQueryResult& result)
{
    if (result.GetSubmitDateColumn() >= 0)
        return result.GetColumn(result.GetSubmitDateColumn());
    return result.GetColumn(result.GetReceiveDateColumn());
}

// The rows in the order of the sorted keys. The keys' first field takes the row pointers in
// their new order, then the rows take them back: no second array.
void ApplyOrder(std::vector<CSortKey>& keys, std::vector<const CResultRow*>& rows)
{
    for (CSortKey& key : keys)
        key.high = reinterpret_cast<uintptr_t>(rows[key.position]);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = reinterpret_cast<const CResultRow*>(static_cast<uintptr_t>(keys[i].high));
}

// Sorts rows by the value of a number or date column (turned newest first for a date), ties
// by tieDate newest first when given, then by place. Values sort without memory of their own.
void SortByValues(std::vector<CSortKey>& keys, std::vector<const CResultRow*>& rows, const CResultColumn& column,
                  const CResultColumn* tieDate, CPartWorkers* workers)
{
    const bool date = column.GetTypeCode() == 3;
    RunParts(workers, rows.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i + kPrefetchRows < end)
                PrefetchImage(*rows[i + kPrefetchRows]);
            const CResultRow& row = *rows[i];
            const DWORD value = date ? NewestFirst(CellValue(row, column)) : CellValue(row, column);
            const DWORD tie = tieDate ? NewestFirst(CellValue(row, *tieDate)) : 0;
            keys[i] = {uint64_t(value) << 32 | tie, 0, static_cast<DWORD>(i)};
        }
    });
    SortKeys(keys, workers, rows, nullptr);
    ApplyOrder(keys, rows);
}

// Puts rows in the order of tieDate, newest first, equal dates in their order, and leaves in
// keys[i].low the new place of the row that was at i.
void RankByDate(std::vector<CSortKey>& keys, std::vector<const CResultRow*>& rows, const CResultColumn& tieDate,
                CPartWorkers* workers)
{
    SortByValues(keys, rows, tieDate, nullptr, workers);
    for (size_t rank = 0; rank < keys.size(); ++rank)
        keys[keys[rank].position].low = static_cast<DWORD>(rank);
}

// Sorts rows by column with tieDate (a date column, or null) newest first breaking the ties
// that column leaves; dateTie says whether a date column's ties are broken too. A large sort
// runs on several processors, in the same order. false when the memory for the keys cannot be
// had, with the rows as they were or, for a text, in the order of tieDate: a stable sort by
// the comparison gives the same order from either.
bool SortByKeys(std::vector<const CResultRow*>& rows, const CResultColumn& column,
                const CResultColumn* tieDate, bool dateTie)
{
    const int type = column.GetTypeCode();
    const bool breakTies = tieDate && (type != 3 || dateTie);
    std::vector<CSortKey> keys;
    try {
        keys.resize(rows.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The work shared among the workers needs a little memory of its own too: a sort that
    // cannot have it leaves the rows as they were or in the order of tieDate.
    try {
        const std::unique_ptr<CPartWorkers> workers = MakeWorkers(rows.size());
        if (type != 0) {
            SortByValues(keys, rows, column, breakTies ? tieDate : nullptr, workers.get());
            return true;
        }
        // Texts that tie go by the date: the rows are put in its order first (equal dates keep
        // theirs), and a row's place in that order then breaks the ties of its text exactly as
        // date and place did.
        if (breakTies)
            RankByDate(keys, rows, *tieDate, workers.get());
        // Texts are read in the rows' earlier order, which for a new list is their order in the
        // result; each key goes where its row was, holding the row's rank.
        RunParts(workers.get(), rows.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const DWORD rank = breakTies ? keys[i].low : static_cast<DWORD>(i);
                const CResultRow& row = breakTies ? *rows[rank] : *rows[i];
                PrefetchRowAt(rows, i, end, [&keys, breakTies](size_t j) { return breakTies ? keys[j].low : j; });
                SetTextOrder(keys[i], CellText(row, column, 0));
                keys[i].position = rank;
            }
        });
        if (!SortKeys(keys, workers.get(), rows, &column))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    ApplyOrder(keys, rows);
    return true;
}

// The sort by the comparison itself, where there is no memory for keys: slower, but the same
// order, and std::stable_sort does without its buffer when it cannot have one.
void SortByComparison(std::vector<const CResultRow*>& rows, int column)
{
    std::stable_sort(rows.begin(), rows.end(), [column](const CResultRow* a, const CResultRow* b) {
        return CResultSort::Compare(*a, *b, column) < 0;
    });
}

// The name contacts gives the number cell of row at numberColumn; "" for none.
const std::string& ContactName(const CContactBook* contacts, const CResultRow& row, int numberColumn)
{
    static const std::string kNoName;
    const std::string* name = contacts ? contacts->Find(row.GetCell(numberColumn).GetText()) : nullptr;
    return name ? *name : kNoName;
}

// Sorts rows by the contact names of their number cells at numberColumn as SortByKeys sorts a
// text column: A to Z folded, ties by tieDate newest first, then by their order. A book has
// few names and a list many rows: the names are ranked once, and each row is keyed by the rank
// of its name and its tie-break date, as SortByValues keys a number. Without the memory for
// that, a stable sort by the comparison gives the same order.
void SortByContacts(std::vector<const CResultRow*>& rows, int numberColumn, const CContactBook* contacts,
                    const CResultColumn* tieDate)
{
    try {
        std::vector<CSortKey> keys(rows.size());
        std::unordered_map<const std::string*, DWORD> ranks;
        std::vector<const std::string*> names;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string* name = &ContactName(contacts, *rows[i], numberColumn);
            if (ranks.emplace(name, 0).second)
                names.push_back(name);
            keys[i].high = reinterpret_cast<uintptr_t>(name);
        }
        std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) {
            return CUtf8Text::CompareNoCase(a->c_str(), b->c_str()) < 0;
        });
        // Names that fold alike share their rank, as equal texts tie.
        DWORD rank = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0 && CUtf8Text::CompareNoCase(names[i - 1]->c_str(), names[i]->c_str()) != 0)
                ++rank;
            ranks[names[i]] = rank;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const DWORD nameRank = ranks[reinterpret_cast<const std::string*>(static_cast<uintptr_t>(keys[i].high))];
            const DWORD tie = tieDate ? NewestFirst(CellValue(*rows[i], *tieDate)) : 0;
            keys[i] = {uint64_t(nameRank) << 32 | tie, 0, static_cast<DWORD>(i)};
        }
        std::sort(keys.begin(), keys.end(), KeyBefore);
        ApplyOrder(keys, rows);
    } catch (const std::bad_alloc&) {
        std::stable_sort(rows.begin(), rows.end(), [&](const CResultRow* a, const CResultRow* b) {
            const int order = CUtf8Text::CompareNoCase(ContactName(contacts, *a, numberColumn).c_str(),
                                                       ContactName(contacts, *b, numberColumn).c_str());
            return (order != 0 ? order : CompareByDates(*a, *b)) < 0;
        });
    }
}

// The number column of a contact column of the query's own to sort rows by, or -1.
int GetContactNumberColumn(const std::vector<const CResultRow*>& rows, int column)
{
    return rows.size() < 2 ? -1 : CContactColumns::FindNumberColumn(*rows.front()->GetResult(), column);
}

// The column of rows' result to sort by, or null when the rows keep their order.
const CResultColumn* GetSortColumn(const std::vector<const CResultRow*>& rows, int column)
{
    if (rows.size() < 2)
        return nullptr;
    const CResultColumn* sorted = rows.front()->GetResult()->GetColumn(column);
    if (!sorted || sorted->GetTypeCode() > 3)
        return nullptr;
    return sorted;
}

}  // namespace

void CResultSort::Sort(std::vector<const CResultRow*>& rows, int column, const CContactBook* contacts)
{
    const int numberColumn = GetContactNumberColumn(rows, column);
    if (numberColumn >= 0) {
        SortByContacts(rows, numberColumn, contacts, GetTieColumn(*rows.front()->GetResult()));
        return;
    }
    const CResultColumn* sorted = GetSortColumn(rows, column);
    if (sorted && !SortByKeys(rows, *sorted, GetTieColumn(*rows.front()->GetResult()), false))
        SortByComparison(rows, column);
}

void CResultSort::SortNewList(std::vector<const CResultRow*>& rows, int column, const CContactBook* contacts)
{
    if (rows.empty())
        return;
    const CQueryResult& result = *rows.front()->GetResult();
    // The rows come in result order, which breaks the ties of name and date as the default
    // sort would have left them.
    const int numberColumn = GetContactNumberColumn(rows, column);
    if (numberColumn >= 0) {
        SortByContacts(rows, numberColumn, contacts, GetTieColumn(result));
        return;
    }
    // The default column is the tie-break date, and equal dates keep result order, so a sort
    // by column with that tie-break on dates too gives the order of the two sorts.
    const int defaultIndex = GetDefaultColumn(result);
    const CResultColumn* defaultColumn = result.GetColumn(defaultIndex);
    const CResultColumn* sorted = GetSortColumn(rows, column);
    if (sorted ? SortByKeys(rows, *sorted, defaultColumn, true)
               : !defaultColumn || SortByKeys(rows, *defaultColumn, nullptr, false))
        return;
    if (defaultColumn)
        SortByComparison(rows, defaultIndex);
    if (sorted)
        SortByComparison(rows, column);
}
