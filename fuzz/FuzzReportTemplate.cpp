// Fuzzes report templates and their formulas. The bytes up to the first zero are a template's
// text; every zero-ended piece after it is the new text of the template's next named formula,
// as the program replaces Title and the group formulas before a report starts. A template that
// reads and a data set that loads are laid out over a small send-log table, page by page: every
// failure must come with its reason, the layout must end, and every line it makes is UTF-8.
//
// An input that starts with byte 1 is a pattern of a template as large as the size limit: the
// text up to a byte 2 comes once, then the text up to the first zero again and again, with '#'
// in each copy standing for its number (from 1) and '~' for the number before it. So chains of
// thousands of formulas, deep calls and wide lines are reached, where a cost that grows faster
// than the template would show.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/SampleQueueTable.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportTemplate.h"
#include "storage/Utf8Text.h"

namespace {

// Far more pages than any template can make of the table's seven live records: a layout that
// gets here never ends.
constexpr int kPageLimit = 2000;

const std::string& SampleTable()
{
    static const std::string path = [] {
        const std::string table = CFuzzScratch::Get().Path("send.dbf");
        FUZZ_CHECK(WriteSampleQueueTable(table.c_str()));
        return table;
    }();
    return path;
}

constexpr char kPattern = '\1';
constexpr char kRepeated = '\2';

// The template a pattern stands for (see above), at most the size limit long.
std::string ExpandPattern(const std::string& pattern)
{
    const size_t split = pattern.find(kRepeated, 1);
    if (split == std::string::npos)
        return pattern.substr(1);
    std::string text = pattern.substr(1, split - 1);
    const std::string repeated = pattern.substr(split + 1);
    if (repeated.empty())
        return text;
    for (unsigned number = 1;; ++number) {
        std::string copy;
        for (const char c : repeated) {
            if (c == '#')
                copy += std::to_string(number);
            else if (c == '~')
                copy += std::to_string(number - 1);
            else
                copy += c;
        }
        if (text.size() + copy.size() > CReportTemplate::kMaximumFileSize)
            return text;
        text += copy;
    }
}

// The zero-ended pieces of the bytes; a last piece without its zero counts too.
std::vector<std::string> SplitPieces(const char* bytes, size_t size)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < size) {
        const size_t length = strnlen(bytes + start, size - start);
        pieces.emplace_back(bytes + start, length);
        start += length + 1;
    }
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

// A formula keeps its text, parsed or not; a failed parse says why.
void CheckFormulaText(const std::string& text)
{
    CFormula formula;
    std::string error;
    const BOOL parsed = formula.Parse(text, error);
    FUZZ_CHECK(parsed || !error.empty());
    if (parsed)
        FUZZ_CHECK(formula.GetText() == text);
}

void LayOut(const CReportData& loaded)
{
    auto data = std::make_shared<CReportData>(loaded);
    std::string error;
    if (!data->Load(error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(data->GetRows().size() <= 7);
    CReportLayout layout(data);
    layout.GetTitle();
    CReportPage page;
    int pages = 0;
    while (layout.NextPage(page)) {
        ++pages;
        FUZZ_CHECK(page.number == pages);
        FUZZ_CHECK(pages < kPageLimit);
        for (const CReportLine& line : page.body) {
            FUZZ_CHECK(line.text.find('\0') == std::string::npos);
            // Well-formed UTF-8 comes through the converter as it stands.
            std::string utf8;
            CUtf8Text::AppendNative(utf8, line.text.c_str());
            FUZZ_CHECK(utf8 == line.text);
        }
    }
    FUZZ_CHECK(pages >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces = SplitPieces(reinterpret_cast<const char*>(data), size);
    if (!pieces[0].empty() && pieces[0][0] == kPattern)
        pieces[0] = ExpandPattern(pieces[0]);
    CReportTemplate reportTemplate;
    std::string error;
    if (!reportTemplate.Read(pieces[0], error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    CReportData report(reportTemplate);
    report.SetTablePath(SampleTable());
    const auto& formulas = report.GetTemplate().GetFormulas();
    for (size_t i = 1; i < pieces.size(); ++i) {
        CheckFormulaText(pieces[i]);
        if (i - 1 >= formulas.size())
            continue;
        std::string reason;
        if (!report.SetFormula(formulas[i - 1].first, pieces[i], reason))
            FUZZ_CHECK(!reason.empty());
    }
    for (const auto& formula : formulas) {
        std::string reason;
        if (!report.CheckFormula(formula.first, reason))
            FUZZ_CHECK(!reason.empty());
    }
    LayOut(report);
    return 0;
}
