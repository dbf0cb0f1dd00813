// DuckDB and SQLite as peers of the query benchmark. Each imports a CSV export of the send log
// once into a table of its own (the import timed apart), then runs the benchmark's queries on it
// with the same tests, the same eight columns and the list's default order (newest submission
// first), printing the rows as TSV into /dev/null. DuckDB runs through its Node.js API
// (@duckdb/node-api from the npm registry, installed once beside the benchmark's files) and
// times the query itself, without Node's start; sqlite3 is timed as a whole process.
#pragma once

#include <string>

enum class SqlQuery { Selective, KeepAll, KeepAllSortSubject, DateRange, MonthRange };

struct CSqlRanges {
    const char* subjectPart;
    const char* rangeFirst;  // YYYYMMDD
    const char* rangeLast;
    const char* monthFirst;
    const char* monthLast;
};

enum class SqlDialect { DuckDb, Sqlite };

// The query's statement in the dialect: a SELECT for sqlite3, a COPY of it into /dev/null for
// DuckDB.
std::string SqlStatement(SqlQuery kind, SqlDialect dialect, const CSqlRanges& ranges);

// Writes the table's live records as CSV with a header line (every field, as text).
bool ExportCsv(const std::string& table, const std::string& csv);

class CDuckDbPeer {
public:
    // Installs the Node.js package into directory once; empty when ready, else why not.
    std::string Prepare(const std::string& directory);
    // Imports csv into a new database file; the milliseconds it took, or -1.
    double Import(const std::string& csv, const std::string& database);
    // Runs the statement on the database; the statement's milliseconds, or -1.
    double Run(const std::string& database, const std::string& statement);
    // The node command that runs the statement, for a peak-memory measurement.
    std::string Program() const { return m_node; }
    std::string Script() const { return m_script; }

private:
    double RunScript(const std::string& mode, const std::string& database, const std::string& argument);

    std::string m_node;
    std::string m_script;
    std::string m_output;
};

class CSqlitePeer {
public:
    // Empty when sqlite3 is there, else why not.
    std::string Prepare();
    // Imports csv into a new database file; the milliseconds it took, or -1.
    double Import(const std::string& csv, const std::string& database);
    // Runs the statement with its rows into /dev/null; false when sqlite3 failed.
    bool Run(const std::string& database, const std::string& statement);
};
