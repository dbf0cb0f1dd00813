// orvane-fuzz-seeds DIRECTORY: writes the seed corpora of the fuzz targets into
// DIRECTORY/<target>/, one small file per seed. The committed corpora under fuzz/corpus are its
// output; run it again after changing a seed:
//   build-fuzz/bin/orvane-fuzz-seeds fuzz/corpus
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/SampleQueueTable.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

namespace {

std::string g_root;

std::string SeedPath(const char* target, const char* name)
{
    const std::string directory = g_root + "/" + target;
    std::filesystem::create_directories(directory);
    return directory + "/" + name;
}

bool WriteBytes(const char* target, const char* name, const std::string& bytes)
{
    std::ofstream file(SeedPath(target, name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}

// A writer with a fixed update date, so that the seeds are the same every day.
void Prepare(CDbfWriter& writer)
{
    writer.SetUpdateDate(105, 6, 30);
}

bool WriteTable(const char* name, CDbfWriter& writer, const std::vector<std::vector<std::string>>& records)
{
    return writer.Write(SeedPath("dbf_table", name).c_str(), records);
}

bool WriteTableSeeds()
{
    bool written = WriteSampleQueueTable(SeedPath("dbf_table", "send.dbf").c_str());

    CDbfWriter receive;
    Prepare(receive);
    receive.AddField("STATUS", 'N', 5);
    receive.AddField("RECV_DATE", 'D', 8);
    receive.AddField("RECV_TIME", 'C', 6);
    receive.AddField("RECV_CSID", 'C', 20);
    receive.AddField("N_PAGES", 'N', 3);
    receive.AddField("VIEWED", 'L', 1);
    written &= WriteTable("receive.dbf", receive,
                          {{"0", "19980213", "101500", "+49 30 555", "2", "F"},
                           {"317", "20051231", "235959", "", "1", "T"}});

    // The merge rule's edge cases: DATE+TIME (name too short), SENDDATE+SENDTIME (merged),
    // SENDDATE+RECVTIME and SENDDATE+SENDTIME of length 8 (not merged), a YYMMDD date.
    CDbfWriter merges;
    Prepare(merges);
    merges.AddField("DATE", 'D', 8);
    merges.AddField("TIME", 'C', 6);
    merges.AddField("SENDDATE", 'D', 8);
    merges.AddField("SENDTIME", 'C', 6);
    merges.AddField("ACC_DATE", 'D', 8);
    merges.AddField("RECVTIME", 'C', 6);
    merges.AddField("DEF_DATE", 'D', 8);
    merges.AddField("DEF_TIME", 'C', 8);
    merges.AddField("YYMMDD", 'D', 6);
    written &= WriteTable("merges.dbf", merges,
                          {{"19980213", "101010", "20050213", "997799", "19991231", "120000",
                            "18991230", "12345678", "980213"},
                           {"", "", "00000000", "", "2099", "", "", "", "050213"}});

    // A stored count ahead of the data, deleted records, an end-of-file byte.
    CDbfWriter ahead;
    Prepare(ahead);
    ahead.AddField("NAME", 'C', 10);
    ahead.AddField("AMOUNT", 'N', 6);
    ahead.AddField("FLAG", 'L', 1);
    ahead.SetStoredCount(10);
    ahead.SetEndOfFileMarker(true);
    written &= ahead.Create(SeedPath("dbf_table", "count-ahead.dbf").c_str()) &&
               ahead.AddRecord({"alpha", "1", "T"}) && ahead.AddRecord({"beta", "-5", "Y"}, true) &&
               ahead.AddRecord({"gamma", "12.50", "0"}) && ahead.Close();

    // No header terminator and a record longer than its fields.
    CDbfWriter loose;
    Prepare(loose);
    loose.AddField("NAME", 'C', 4);
    loose.AddField("WHEN", 'D', 8);
    loose.SetHeaderTerminator(false);
    loose.SetRecordLength(20);
    written &= WriteTable("no-terminator.dbf", loose, {{"ABCDEFG", "20050213"}, {"  x ", ""}});

    // A header longer than its descriptors need, and one with a memo-file version byte.
    CDbfWriter padded;
    Prepare(padded);
    padded.AddField("TEXT", 'C', 3);
    padded.SetHeaderLength(32 * 2 + 1 + 30);
    written &= WriteTable("long-header.dbf", padded, {{"abc"}});
    CDbfWriter memo;
    Prepare(memo);
    memo.AddField("NOTE", 'C', 5);
    memo.SetVersion(0x83);
    written &= WriteTable("memo-version.dbf", memo, {{"memo"}});

    CDbfWriter empty;
    Prepare(empty);
    empty.AddField("ONLY", 'C', 1);
    written &= WriteTable("empty.dbf", empty, {});
    return written;
}

// The sample table's fields in columns of every type code, STATUS among them.
void AddSampleColumns(CQueryFileWriter& writer)
{
    writer.AddColumn(0, 1, 60, 20, "STATUS", "Status");
    writer.AddColumn(3, 1, 120, 30, "SUB_DATE/TIME", "Submitted");
    writer.AddColumn(3, 0, 120, 30, "COMP_DATE/TIME", "Completed");
    writer.AddColumn(0, 1, 150, 21, "PRI_DEST", "Destination");
    writer.AddColumn(0, 1, 200, 5, "SUBJECT", "Subject");
    writer.AddColumn(2, 1, 40, 2, "VIEWED", "Viewed");
    writer.AddColumn(1, 1, 40, 0, "N_PAGES", "Pages");
    writer.AddColumn(3, 1, 80, 12, "PLAIN_DATE", "Plain");
    writer.AddColumn(3, 0, 80, 40, "SHORT_DATE", "Short");
    writer.AddColumn(0, 1, 80, 10, "MISSING", "Not in the table");
}

// A seed of the query target: the query file's length in two bytes, the file, then the table
// it runs on (none: the fuzzer's sample table).
bool WriteQueryBytes(const char* name, const std::string& image, const std::string& table = "")
{
    const std::string length{char(image.size() & 0xFF), char(image.size() >> 8)};
    return WriteBytes("query_file", name, length + image + table);
}

bool WriteQuery(const char* name, const CQueryFileWriter& writer, const std::string& table = "")
{
    return WriteQueryBytes(name, writer.BuildImage(), table);
}

std::string ReadSeed(const char* target, const char* name)
{
    std::ifstream file(SeedPath(target, name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A query image with one 32-bit header value replaced.
std::string WithHeaderValue(std::string image, size_t offset, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = char((value >> (8 * i)) & 0xFF);
    return image;
}

bool WriteQuerySeeds()
{
    // One criterion of every operator on every kind of field, as the filter pages store them.
    CQueryFileWriter all(0);
    all.AddTable("X:\\Queue\\send.dbf");
    all.AddTable("\\\\fuzz\\share\\Queue\\send.dbf");
    all.AddTable("F:\\FAX\\sendlog.dbf");
    AddSampleColumns(all);
    all.AddCriterion("SUB_DATE", ">=", "19980213");
    all.AddCriterion("SUB_DATE", "<=", "20051231");
    all.AddCriterion("COMP_DATE", "", "");
    all.AddCriterion("STATUS", ">", "0");
    all.AddCriterion("SUBJECT", "?", "inv");
    all.AddCriterion("PRI_DEST", "-?", "555");
    all.AddCriterion("VIEWED", "=", "TRUE");
    all.AddCriterion("N_PAGES", "<", "12");
    all.AddCriterion("UPDATED", "=", "x");
    all.AddCriterion("PLAIN_DATE", "?", "19980213");
    bool written = WriteQuery("all-operators.qry", all);

    // Prompt markers, answered by the fuzzer with the marker's text.
    CQueryFileWriter prompted(1);
    prompted.AddTable("\\\\FUZZ\\SHARE\\Queue\\..\\Queue\\send.dbf");
    AddSampleColumns(prompted);
    prompted.AddCriterion("SUB_DATE", ">=", "%19980213%");
    prompted.AddCriterion("SUB_DATE", "<=", "%%");
    prompted.AddCriterion("PRI_DEST", "?", "%CSID:%");
    prompted.AddCriterion("STATUS", ">=", "%%");
    written &= WriteQuery("prompted.qry", prompted);

    // Several criteria in one group, a leading "+", and strings that split oddly.
    static const char kGroupedCriteria[] = "+\0STATUS>=0\0SUBJECT?a=b\0+\0VIEWED=TRUE\0N_PAGES>3\0";
    std::string grouped = CQueryFileWriter(0).BuildImage();
    grouped.append(kGroupedCriteria, sizeof kGroupedCriteria);
    grouped = WithHeaderValue(grouped, 4, unsigned(grouped.size()));
    written &= WriteQueryBytes("groups.qry", grouped);

    written &= WriteQuery("empty.qry", CQueryFileWriter(0));

    // A table path written in another case than the file's.
    CQueryFileWriter cased(0);
    cased.AddTable("X:\\QUEUE\\SEND.DBF");
    AddSampleColumns(cased);
    cased.AddCriterion("STATUS", ">=", "0");
    written &= WriteQuery("case.qry", cased);

    // Damage: a size field one too large, sections that cross, an unterminated table list,
    // a column whose text length asks for gigabytes.
    CQueryFileWriter plain(0);
    plain.AddTable("C:\\FAX\\pending.dbf");
    plain.AddColumn(0, 1, 300, 30, "SUBJECT", "Subject");
    plain.AddCriterion("SUBJECT", "?", "x");
    const std::string image = plain.BuildImage();
    written &= WriteQueryBytes("size-mismatch.qry", WithHeaderValue(image, 4, unsigned(image.size() + 1)));
    written &= WriteQueryBytes("crossed.qry", WithHeaderValue(image, 16, unsigned(image.size() - 2)));
    // The table list ends inside its only path ("C:\FAX\pending.dbf" is 18 characters).
    const std::string unterminated = WithHeaderValue(image, 16, 24 + 18);
    written &= WriteQueryBytes("unterminated-table.qry", WithHeaderValue(unterminated, 20, 24 + 18));
    CQueryFileWriter huge(0);
    huge.AddTable("sendlog.dbf");
    huge.AddColumn(0, 1, 100, 0xFFFFFFF0u, "SUBJECT", "Subject");
    huge.AddColumn(3, 1, 100, 0x7FFFFFFFu, "SUB_DATE/TIME", "Submitted");
    written &= WriteQuery("huge-column.qry", huge);

    // The same queries on the damaged tables of the table target.
    for (const char* table : {"count-ahead.dbf", "merges.dbf", "receive.dbf"}) {
        const std::string name = std::string("all-operators-") + table;
        written &= WriteQuery(name.c_str(), all, ReadSeed("dbf_table", table));
    }
    return written;
}

bool WriteTextSeeds()
{
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"lines.txt", "A\r\n\r\nB"},
        {"endings.txt", "one\rtwo\r\nthree\nfour\n\rfive"},
        {"blank-lines.txt", "\n\n\r\n\r"},
        {"zero-byte.txt", std::string("before\0after\n\0\nlast", 20)},
        {"send-list.txt", "\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF\r\nC:\\FAX\\cover.txt\r\n"},
        {"empty.txt", ""},
    };
    bool written = true;
    for (const auto& [name, bytes] : seeds)
        written &= WriteBytes("text_list", name, bytes);
    return written;
}

// A struct as the settings file stores it: two hex digits a byte, then the checksum byte.
std::string StructText(const std::vector<unsigned char>& bytes)
{
    std::string text;
    unsigned sum = 0;
    char digits[3];
    for (unsigned char byte : bytes) {
        snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
        sum += byte;
    }
    snprintf(digits, sizeof digits, "%02X", sum & 0xFF);
    return text + digits;
}

bool WriteSettingsSeeds()
{
    std::vector<unsigned char> placement(44);
    for (size_t i = 0; i < placement.size(); ++i)
        placement[i] = static_cast<unsigned char>(i * 37);
    std::string lower = StructText({0xAB, 0xCD, 0xEF, 0x01});
    for (char& c : lower)
        c = char(tolower(c));
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"orvane.ini", "[MainWindow]\r\nSplitterWidth=200\r\nPlacement=" + StructText(placement) +
                           "\r\n\r\n[Drives]\r\nF=/srv/fax\r\n"},
        {"structs.ini", "[Fuzz]\nBlock=" + StructText({1, 2, 3, 4}) + "\nLower=" + lower +
                            "\nBadSum=0102030400\nOdd=ABC\nEmpty=\n"},
        {"odd-lines.ini", "; comment\n[ MainWindow ]\n  splitterwidth = -5 \nSplitterWidth=7\n"
                          "[mainwindow]\nPlacement='quoted'\n[Unclosed\nkey without equals\n=no name\n"
                          "[]\n==\n[Drives]\nf=\"C:\\\\FAX\""},
        {"numbers.ini", "[N]\nbig=99999999999\nzero=0\nminus=-0\nlead=  42abc\nhex=0x10\n"},
    };
    bool written = true;
    for (const auto& [name, bytes] : seeds)
        written &= WriteBytes("settings_struct", name, bytes);
    return written;
}

// Templates of both kinds over the sample table's fields; after a zero, new texts for their
// named formulas in order.
bool WriteTemplateSeeds()
{
    const std::string columns =
        "# detail columns, grouped\n"
        "table send\n"
        "page 20\n"
        "formula Title = \"Faxes \"\"sent\"\"\"\n"
        "formula GroupItem = {PRI_DEST}\n"
        "formula Count = RecordCount()\n"
        "header {@Title}\n"
        "header \"Printed \" + DateTime({SUB_DATE/TIME})\n"
        "group {@GroupItem}\n"
        "grouphead \"By \" + IfEmpty({@GroupItem}, \"(none)\")\n"
        "column 12 \"Status\" StatusText({STATUS})\n"
        "column 20 \"Sent\" Date({send.SUB_DATE})\n"
        "column 8 \"Pages\" Unit({N_PAGES}, \" pp\")\n"
        "column 30 \"Subject\" Choose({DEFERRED}, \"T\", \"later\", {SUBJECT})\n"
        "footer \"Page \" + PageNumber()\n"
        "summary {@Count} + \" faxes\"\n";
    const std::string fields =
        "table send\n"
        "formula Title = \"One fax a page\"\n"
        "formula Quality = SignalQuality({N_PAGES}, 9600)\n"
        "heading \"Overview\"\n"
        "field \"Status :\" StatusText({STATUS})\n"
        "field \"Cost :\" Currency({N_PAGES})\n"
        "heading \"Line\"\n"
        "field \"Quality :\" {@Quality} + \" / \" + SignalStrength(12) + SignalNoise(3)\n"
        "record page\n"
        "summary RecordCount()\n";
    // Longer than a page: a header, a block of fields, a summary.
    std::string longHeader = "table send\npage 20\ncolumn 10 \"S\" {SUBJECT}\n";
    std::string longBlock = "table send\npage 20\n";
    std::string longSummary = "table send\npage 20\ncolumn 10 \"S\" {SUBJECT}\n";
    for (int i = 0; i < 25; ++i) {
        longHeader += "header \"h " + std::to_string(i) + "\"\n";
        longBlock += "field \"f " + std::to_string(i) + "\" {SUBJECT}\n";
        longSummary += "summary \"s " + std::to_string(i) + "\"\n";
    }
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"long-header.rpt", longHeader},
        {"long-block.rpt", longBlock},
        {"long-summary.rpt", longSummary},
        {"columns.rpt", columns},
        {"fields.rpt", fields},
        {"columns-replaced.rpt",
         columns + std::string(1, '\0') + "\"Other title\"" + std::string(1, '\0') +
             "{SUBJECT} + {@Count}" + std::string(1, '\0') + "{@Title}"},
        {"fields-cycle.rpt", fields + std::string(1, '\0') + "{@Quality}" + std::string(1, '\0') +
                                 "{@Title} + Date({COMP_DATE/TIME})"},
        // Patterns of templates as large as the size limit (byte 1, the text once, byte 2, the
        // text repeated with # its number and ~ the one before): chains of formulas each using
        // the one before once or twice, calls nested without end, columns and fields by the
        // thousand.
        {"pattern-chain.rpt", "\1table send\nformula F0 = {PRI_DEST}\nfield \"f\" {@F0}\n\2"
                              "formula F# = {@F~}\n"},
        {"pattern-doubling.rpt", "\1table send\nformula F0 = \"\"\nfield \"f\" {@F0}\n\2"
                                 "formula F# = {@F~} + {@F~}\n"},
        {"pattern-nesting.rpt", "\1table send\nfield \"f\" \2IfEmpty("},
        {"pattern-columns.rpt", "\1table send\n\2column 1 \"c\" {SUBJECT}\n"},
        {"pattern-fields.rpt", "\1table send\nformula Big = \"xxxxxxxxxxxxxxxx\"\n\2"
                               "field \"f#\" {@Big} + {SUBJECT}\n"},
    };
    bool written = true;
    for (const auto& [name, bytes] : seeds)
        written &= WriteBytes("report_template", name, bytes);
    return written;
}

// Scripts of the writing target: each step is an operation in the low three bits and its
// argument above them (0 GoTo, 1 First and Next, 2 Blank, 3 SetText, 4 SetLogical, 5 SetDate,
// 6 Append/Update/Delete, 7 Lock/Unlock).
constexpr unsigned char kWriteScripts[][16] = {
    // Fill a record and append it, change one in place, delete one inside and the last.
    {1, 2, 3 | 2 << 3, 5 | 4 << 3, 6, 1 | 1 << 3, 3 | 5 << 3, 6 | 1 << 3, 7 | 3 << 3, 0 | 1 << 3,
     6 | 2 << 3, 0, 6 | 2 << 3, 7 | 2 << 3, 1 | 31 << 3, 6},
    // Nested locks with appends and deletes under them, then a scan past several blocks.
    {7 | 1 << 3, 7 | 3 << 3, 2, 4 | 1 << 3, 6, 0 | 1 << 3, 6 | 2 << 3, 7 | 2 << 3, 7 | 2 << 3,
     7 | 2 << 3, 1 | 31 << 3, 1 | 30 << 3, 0 | 3 << 3, 6 | 1 << 3, 2, 6},
};

// The table seeds again, behind a flag byte (grown past the read-ahead block or not) and a
// script.
bool WriteTableWriteSeeds()
{
    bool written = true;
    for (const auto& entry : std::filesystem::directory_iterator(g_root + "/dbf_table")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (size_t s = 0; s < sizeof kWriteScripts / sizeof kWriteScripts[0]; ++s) {
            const std::string script(reinterpret_cast<const char*>(kWriteScripts[s]), sizeof kWriteScripts[s]);
            const std::string name = entry.path().stem().string() + "-" + std::to_string(s);
            written &= WriteBytes("dbf_write", name.c_str(), std::string(1, char(s)) + script + table);
        }
    }
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    if (!WriteTableSeeds() || !WriteTableWriteSeeds() || !WriteQuerySeeds() || !WriteTextSeeds() || !WriteSettingsSeeds() ||
        !WriteTemplateSeeds()) {
        fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
