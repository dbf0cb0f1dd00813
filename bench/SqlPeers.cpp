/*
 * Runs DuckDB and sqlite3 as child processes to compare them with the query benchmark. A DBF table
 * is first written out as CSV, each peer imports that CSV into a fresh database file, and the
 * statements built here then run against that file. The DuckDB peer must be prepared first,
 * because that step finds node and writes the script which its import and its queries both start;
 * the script hands its time back through an output file. The sqlite3 peer keeps no state, and its
 * import time covers the whole child process.
 */
#include "bench/SqlPeers.h"

#include <shapefil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/BenchChild.h"

namespace {

constexpr const char* kDuckDbPackage = "@duckdb/node-api@1.5.6-r.1";
constexpr const char* kSqlite = "/usr/bin/sqlite3";

// Imports or runs one statement and prints the milliseconds that took (the database opened and
// connected before the clock starts).
constexpr const char* kDuckDbScript = R"(import { DuckDBInstance } from '@duckdb/node-api';
const [mode, database, argument] = process.argv.slice(2);
const instance = await DuckDBInstance.create(database);
const connection = await instance.connect();
const start = performance.now();
if (mode === 'import') {
  await connection.run(`CREATE OR REPLACE TABLE send AS SELECT * REPLACE (CAST(N_PAGES AS INTEGER) AS N_PAGES) FROM read_csv('${argument}', header = true, all_varchar = true)`);
  await connection.run('CHECKPOINT');
} else {
  await connection.run(argument);
}
console.log((performance.now() - start).toFixed(3));
)";

// Tries the directories of PATH from left to right and returns the first executable match, or ""
// when there is none. Empty entries are skipped.
std::string Which(const char* program)
{
    const char* path = getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string directory = rest.substr(0, colon);
        // Without a colon, substr above has taken the whole remainder, so this ends the loop:
        // "/usr/bin:/bin" gives "/usr/bin", then "/bin", then stops.
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string candidate = directory + "/" + program;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// A null text becomes an empty field. Quotes are added only where a comma, quote or line end needs
// them: a "b", c is written as "a ""b"", c".
void CsvField(std::ofstream& out, const char* text)
{
    const std::string value = text ? text : "";
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        out << value;
        return;
    }
    out << '"';
    for (const char c : value)
        out << (c == '"' ? "\"\"" : std::string(1, c));
    out << '"';
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::string SqlStatement(SqlQuery kind, SqlDialect dialect, const CSqlRanges& ranges)
{
    std::string where;
    switch (kind) {
    // A blank or null STATUS counts as '0': trim empties it, nullif makes it null and coalesce
    // supplies the '0'. The comparison is one of text, so '3011' passes and '0' does not. DuckDB
    // needs ILIKE to ignore case, which SQLite's LIKE already does for ASCII letters.
    case SqlQuery::Selective:
        where = std::string(" WHERE coalesce(nullif(trim(STATUS), ''), '0') > '0' AND SUBJECT ") +
                (dialect == SqlDialect::DuckDb ? "ILIKE" : "LIKE") + " '%" + ranges.subjectPart + "%'";
        break;
    // Digits in the form YYYYMMDD sort as text in date order, and BETWEEN includes both ends.
    case SqlQuery::DateRange:
        where = std::string(" WHERE SUB_DATE BETWEEN '") + ranges.rangeFirst + "' AND '" + ranges.rangeLast + "'";
        break;
    case SqlQuery::MonthRange:
        where = std::string(" WHERE SUB_DATE BETWEEN '") + ranges.monthFirst + "' AND '" + ranges.monthLast + "'";
        break;
    case SqlQuery::KeepAll:
    case SqlQuery::KeepAllSortSubject:
        break;
    }
    const std::string order = kind == SqlQuery::KeepAllSortSubject ? " ORDER BY lower(SUBJECT), SUB_DATE DESC, SUB_TIME DESC"
                                                                    : " ORDER BY SUB_DATE DESC, SUB_TIME DESC";
    const std::string select = "SELECT SUBJECT, STATUS, PRI_DEST, SEND_TO_1, SENDER_1, N_PAGES, ACC_DATE || ' ' || ACC_TIME, "
                               "USER_ID FROM send" + where + order;
    if (dialect == SqlDialect::Sqlite)
        return select;
    // The '\t' is already a real tab character when DuckDB receives the statement.
    return "COPY (" + select + ") TO '/dev/null' (FORMAT CSV, DELIMITER '\t', HEADER false)";
}

bool ExportCsv(const std::string& table, const std::string& csv)
{
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    if (!dbf)
        return false;
    std::ofstream out(csv, std::ios::binary);
    const int fields = DBFGetFieldCount(dbf);
    for (int field = 0; field < fields; ++field) {
        // Shapelib asks for 12 bytes here, the longest field name and its closing NUL.
        char name[12] = {};
        DBFGetFieldInfo(dbf, field, name, nullptr, nullptr);
        out << (field ? "," : "") << name;
    }
    out << '\n';
    const int records = DBFGetRecordCount(dbf);
    for (int record = 0; record < records; ++record) {
        // A deleted DBF record stays in the file with a mark, and is still part of the record
        // count.
        if (DBFIsRecordDeleted(dbf, record))
            continue;
        for (int field = 0; field < fields; ++field) {
            if (field)
                out << ',';
            CsvField(out, DBFReadStringAttribute(dbf, record, field));
        }
        out << '\n';
    }
    DBFClose(dbf);
    // Closing flushes the last buffered bytes, so a write that fails only then still shows in the
    // result.
    out.close();
    return static_cast<bool>(out);
}

std::string CDuckDbPeer::Prepare(const std::string& directory)
{
    m_node = Which("node");
    const std::string npm = Which("npm");
    if (m_node.empty() || npm.empty())
        return "Node.js and npm are not on PATH: DuckDB is left out";
    std::filesystem::create_directories(directory);
    // The script has to lie beside node_modules, because Node resolves the package import from the
    // script's own directory upwards.
    m_script = directory + "/duckdb-run.mjs";
    m_output = directory + "/duckdb-output";
    std::ofstream(m_script) << kDuckDbScript;
    // The package's directory stands for a finished install, so npm runs only while it is absent.
    if (!std::filesystem::exists(directory + "/node_modules/@duckdb/node-api") &&
        RunChild({npm, "install", "--prefix", directory, "--no-audit", "--no-fund", "--silent", kDuckDbPackage}) != 0)
        return std::string("npm could not install ") + kDuckDbPackage + ": DuckDB is left out";
    return "";
}

double CDuckDbPeer::RunScript(const std::string& mode, const std::string& database, const std::string& argument)
{
    if (RunChild({m_node, m_script, mode, database, argument}, m_output.c_str()) != 0)
        return -1;
    std::ifstream in(m_output);
    double milliseconds = -1;
    in >> milliseconds;
    // The stream is tested and not the number, since a failed extraction can store 0, which would
    // pass for a time.
    return in ? milliseconds : -1;
}

double CDuckDbPeer::Import(const std::string& csv, const std::string& database)
{
    std::filesystem::remove(database);
    // The write-ahead log belongs to the database just removed and must not be found beside the
    // new one.
    std::filesystem::remove(database + ".wal");
    return RunScript("import", database, csv);
}

double CDuckDbPeer::Run(const std::string& database, const std::string& statement)
{
    return RunScript("run", database, statement);
}

std::string CSqlitePeer::Prepare()
{
    return access(kSqlite, X_OK) == 0 ? "" : "sqlite3 is not installed: SQLite is left out";
}

double CSqlitePeer::Import(const std::string& csv, const std::string& database)
{
    // On a table that exists already, .import would append, and would take the CSV's header line
    // for a row.
    std::filesystem::remove(database);
    const auto start = std::chrono::steady_clock::now();
    if (RunChild({kSqlite, "-batch", database, ".import --csv " + csv + " send"}) != 0)
        return -1;
    return MillisecondsSince(start);
}

bool CSqlitePeer::Run(const std::string& database, const std::string& statement)
{
    return RunChild({kSqlite, "-batch", "-tabs", database, statement}) == 0;
}
