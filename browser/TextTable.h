// A small table that orvane-query prints beside the rows of queries: the statistics of a query
// and the journal of requests. Columns have a name (the key of JSON output) and a caption (the
// header of tsv and csv); cells are texts in UTF-8, whole numbers (printed bare in JSON; an
// empty one is null there), or lists of texts (a JSON array; joined by "; " in tsv and csv).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTextTable {
public:
    enum class Kind { Text, Number, List };
    struct CColumn {
        std::string name;
        std::string caption;
    };
    struct CCell {
        Kind kind = Kind::Text;
        std::string text;                // a text, or a number's decimal digits ("" none)
        std::vector<std::string> items;  // a list's texts
    };

    // name: what the table holds ("day", "journal"), the JSON output's "table".
    explicit CTextTable(std::string name) : m_name(std::move(name)) {}

    void AddColumn(std::string name, std::string caption);
    // Starts a row; the cells that follow fill it in column order.
    void AddRow();
    void AddText(std::string text);
    void AddNumber(int64_t number);
    // A number with decimals: value / 10^decimals written with exactly that many decimals
    // ("12.5", "0.07"); JSON gets it as a number too.
    void AddDecimal(int64_t value, int decimals);
    void AddEmptyNumber();
    void AddList(std::vector<std::string> items);

    const std::string& GetName() const { return m_name; }
    const std::vector<CColumn>& GetColumns() const { return m_columns; }
    const std::vector<std::vector<CCell>>& GetRows() const { return m_rows; }

private:
    std::string m_name;
    std::vector<CColumn> m_columns;
    std::vector<std::vector<CCell>> m_rows;
};
