// Contact(number) in a report: the name the document's address book gives the number, nothing
// for a number it does not know, and nothing without a document.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "query/RecordSet.h"
#include "storage/StringBuffer.h"
#include "tests/reportengine/ReportEngineFixture.h"

namespace {

class CBookDocument : public CRecordSetDocument {
public:
    void GetStatusText(CQueueTable&, char* buffer, int size, DWORD) override { snprintf(buffer, size, "?"); }
    void GetFieldCaption(const char* name, CStringBuffer& caption) const override { caption.Assign(name); }
    std::string GetContactName(const char* number) const override
    {
        const auto found = names.find(number);
        return found == names.end() ? std::string() : found->second;
    }
    std::map<std::string, std::string> names = {{"111", "Ada Lovelace"}, {"222", std::string(100, 'x')}};
};

class ReportContactTest : public ReportEngineTest {};

constexpr const char* kByContact = "table send\ncolumn 12 \"Who\" IfEmpty(Contact({PRI_DEST}), \"-\")\n";

TEST_F(ReportContactTest, TheAddressBooksNameOfTheNumber)
{
    const std::string table = WriteTable({{"ADA", "111", "0", "19980210", "090000"},
                                          {"ZOE", "333", "0", "19980211", "090000"},
                                          {"ADA", "222", "0", "19980212", "090000"}});
    EXPECT_EQ(Print(kByContact, table), (std::vector<std::string>{"Who", "-", "-", "-"}));
    CBookDocument book;
    engine.SetStatusSource(&book);
    renderer.pages.clear();
    // A long name is cut to the column as any text is.
    EXPECT_EQ(Print(kByContact, table),
              (std::vector<std::string>{"Who", "Ada Lovelace", "-", std::string(12, 'x')}));
    engine.SetStatusSource(nullptr);
}

}  // namespace
