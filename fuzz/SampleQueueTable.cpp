/*
 * Writes a small table of fixed contents through one local CDbfWriter: first the layout, then the
 * file, then the rows, then the close. Nothing but the path comes from outside, so repeated runs
 * make the same calls with the same values. The first step that fails ends the function with
 * FALSE.
 */
#include "fuzz/SampleQueueTable.h"

#include <string>
#include <vector>

#include "tools/DbfWriter.h"

BOOL WriteSampleQueueTable(const char* path)
{
    CDbfWriter writer;
    // A fixed update date, so that the written table is the same every day.
    writer.SetUpdateDate(98, 2, 13);
    // Each row below lists its values in the order of these calls, so a field added, moved or
    // dropped needs the same change in all eight rows.
    writer.AddField("STATUS", 'N', 5);
    writer.AddField("SUB_DATE", 'D', 8);
    writer.AddField("SUB_TIME", 'C', 6);
    writer.AddField("COMP_DATE", 'D', 8);
    writer.AddField("COMP_TIME", 'C', 6);
    writer.AddField("PRI_DEST", 'C', 20);
    writer.AddField("SUBJECT", 'C', 30);
    writer.AddField("DEFERRED", 'L', 1);
    writer.AddField("VIEWED", 'L', 1);
    writer.AddField("N_PAGES", 'N', 4);
    writer.AddField("UPDATED", 'C', 8);
    writer.AddField("PLAIN_DATE", 'D', 8);
    writer.AddField("SHORT_DATE", 'D', 6);
    // STATUS, SUB_DATE, SUB_TIME, COMP_DATE, COMP_TIME, PRI_DEST, SUBJECT, DEFERRED, VIEWED,
    // N_PAGES, UPDATED, PLAIN_DATE, SHORT_DATE
    const std::vector<std::vector<std::string>> records = {
        {"0", "19980213", "000000", "19980213", "235959", "+49 30 1234", "Invoice 12", "F", "T",
         "3", "19980213", "19980213", "980213"},
        {"", "19980213", "235959", "", "", "555-0100", "invoice 13", "T", "t", "12", "", "",
         ""},
        {"12", "19980214", "000000", "20991231", "120000", "FAXSRV", "Re: %Offer%", "Y", "y",
         "0", "UPDATED", "18991230", "050213"},
        {"-5", "00000000", "997799", "19700101", "000001", "", "", "N", "1", "12.5", "x",
         "00000000", "000000"},
        {"99999", "20381231", "235959", "20380119", "031407", "  padded  ", "SUBJECT?a=b", "?",
         "0", "9999", "20050213", "20050213", "991231"},
        {"7", "2005021", "12", "1998X213", "AB", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "<=>=-?", "",
         "", "", "", "1998", "98"},
        {"1", "19990101", "101010", "", "", "deleted", "a deleted record", "F", "F", "1", "",
         "", ""},
        {" 42", "20000229", "060606", "20000230", "", "\x01\x1f tail", "tab\tinside", "T", "",
         "abc", "", "20991399", "993199"},
    };
    if (!writer.Create(path))
        return FALSE;
    // Index 6 is the row whose SUBJECT is "a deleted record"; a row inserted above it shifts the
    // index, and the deleted mark would land on another record.
    for (size_t i = 0; i < records.size(); ++i) {
        if (!writer.AddRecord(records[i], i == 6))
            return FALSE;
    }
    // Closing can fail too, so its result decides whether the table counts as written.
    return writer.Close();
}
