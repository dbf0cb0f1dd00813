// A contains-criterion decided by one search across each read-ahead block keeps exactly the
// records that the criterion accepts read one by one: a place found that runs from one record
// into the next, starts in the deletion flag or in another field, or runs out of the field is
// no hit; case folds as the criteria fold it (Latin-1 too); a NUL in the field ends its text;
// and all of it at block boundaries, in one part and in several.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/LastError.h"
#include "query/CriteriaGroup.h"
#include "query/QueryResult.h"
#include "query/RecordFilter.h"
#include "tests/query/RecordSetFixture.h"

namespace {

class RecordSetBlockSearch : public CRecordSetTest {
protected:
    // NAME (8) and SUBJECT (12), the subject last in the record: filler records, and the given
    // ones at the given places.
    std::string SearchTable(const std::map<int, std::vector<std::string>>& placed, int records)
    {
        CDbfWriter writer;
        writer.AddField("NAME", 'C', 8);
        writer.AddField("SUBJECT", 'C', 12);
        const std::string path = directory.File("search.dbf");
        EXPECT_TRUE(writer.Create(path.c_str()));
        for (int i = 0; i < records; ++i) {
            const auto found = placed.find(i);
            if (found != placed.end()) {
                // A third value "*" marks the record deleted.
                const std::vector<std::string>& values = found->second;
                EXPECT_TRUE(writer.AddRecord({values[0], values[1]}, values.size() > 2));
            } else {
                EXPECT_TRUE(writer.AddRecord({"n" + std::to_string(i % 1000), "plain " + std::to_string(i % 97)},
                                             i % 17 == 0));
            }
        }
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // The live records of table that the criteria of definition accept, tested one by one.
    static std::vector<DWORD> Accepted(const std::string& table, const CQueryDefinition& definition)
    {
        std::vector<std::unique_ptr<CCriteriaGroup>> groups;
        for (size_t i = 0; i < definition.GetGroupCount(); ++i) {
            groups.push_back(std::make_unique<CCriteriaGroup>(definition, i));
            for (size_t c = 0; c < groups.back()->GetCount(); ++c)
                groups.back()->GetAt(c)->SetAnswer(groups.back()->GetAt(c)->GetValue());
        }
        CQueueTable reader(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        EXPECT_TRUE(reader.Open());
        CRecordFilter filter(reader, groups);
        std::vector<DWORD> accepted;
        for (BOOL found = reader.First(); found; found = reader.Next()) {
            if (filter.Passes(reader))
                accepted.push_back(DWORD(reader.GetCurrentRecord()));
        }
        EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
        return accepted;
    }

    // The records a load in parts parts keeps, in record order.
    std::vector<DWORD> Kept(CQueryDefinition& definition, size_t parts)
    {
        CRecordSet recordSet(nullptr);
        recordSet.SetMostParts(parts);
        const CQueryResult* result = recordSet.Run(&definition, FALSE, TRUE, TRUE);
        EXPECT_NE(result, nullptr);
        EXPECT_EQ(recordSet.GetLoadParts(), parts);
        std::vector<DWORD> kept;
        for (int i = 0; result && i < result->GetRowCount(); ++i)
            kept.push_back(result->GetRow(i)->GetRecordNumber());
        return kept;
    }
};

TEST_F(RecordSetBlockSearch, KeepsWhatTheCriterionAcceptsRecordByRecordWhereverThePlaceFound)
{
    // More than six blocks of 21-byte records, so that three parts each read two.
    const int perBlock = int(CDbfTable::READ_AHEAD_BYTES / 21);
    const int records = 6 * perBlock + 1000;
    // Where each four cases stand: the second and third of one four across a block's end.
    const int kBases[] = {5, perBlock - 2, perBlock + 10, 2 * perBlock - 1, 3 * perBlock + 2, records - 4};
    std::map<int, std::vector<std::string>> placed;
    auto place = [&](int at, std::vector<std::string> values) { placed[at] = std::move(values); };
    for (const int base : kBases) {
        place(base, {"name", "an invoice"});              // a hit
        place(base + 1, {"name", "xxxxxx INVO"});         // runs out of the field (and the record)...
        place(base + 2, {"ICE no", "plain"});             // ...into the next record's name
        place(base + 3, {"invoice", "plain"});            // in another field only
    }
    place(100, {"x", "InVoIcE"});
    place(101, {"x", "   invoice"});          // blanks before it are no part of the text
    place(102, {"x", std::string("ab\0invoice", 10)});  // a NUL ends the text before it
    place(103, {"x", std::string("invoice\0zz", 10)});  // ... after it
    place(104, {"x", std::string("in\0voice", 8)});
    place(105, {"x", "invoice", "*"});         // deleted
    place(106, {"x", "invoiceinvoi"});
    place(107, {"\xC9T\xC9", "\xC9t\xE9 invoice"});  // Latin-1 capitals fold
    place(108, {"x", "xxxxxxxxxxxo"});        // "o", the next record's flag and its "ice"
    place(109, {"ice", "plain"});
    place(110, {"*deleted", "plain"});        // "*de" in another field...
    place(111, {"deleted", "plain", "*"});    // ... and from a deletion flag on
    const std::string table = SearchTable(placed, records);

    const char* const answers[] = {"invoice", "INVOICE", "inv", "\xE9t\xE9", "o ice", "*de", "voice",
                                   "ce", "plain 9", "e", "invoiceinvoi", "invoiceinvoic"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        auto definition = CriteriaQuery(table, {{"SUBJECT", "?", answer}}, 12);
        const std::vector<DWORD> accepted = Accepted(table, *definition);
        EXPECT_EQ(Kept(*definition, 1), accepted);
        EXPECT_EQ(Kept(*definition, 3), accepted);
    }
    // The cases the search meets, as the criterion reads them.
    auto definition = CriteriaQuery(table, {{"SUBJECT", "?", "invoice"}}, 12);
    const std::vector<DWORD> kept = Kept(*definition, 3);
    auto has = [&kept](int record) { return std::find(kept.begin(), kept.end(), DWORD(record)) != kept.end(); };
    for (const int base : kBases) {
        EXPECT_TRUE(has(base)) << base;
        EXPECT_FALSE(has(base + 1)) << base;
        EXPECT_FALSE(has(base + 2)) << base;
        EXPECT_FALSE(has(base + 3)) << base;
    }
    EXPECT_TRUE(has(100));
    EXPECT_TRUE(has(101));
    EXPECT_FALSE(has(102));
    EXPECT_TRUE(has(103));
    EXPECT_FALSE(has(104));
    EXPECT_FALSE(has(105));
    EXPECT_TRUE(has(106));
    EXPECT_TRUE(has(107));
}

}  // namespace
