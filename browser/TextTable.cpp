/*
 * Builds a table cell by cell: each cell goes to the end of the last row, so AddRow must come
 * first. Numbers are stored as finished digits.
 */
#include "browser/TextTable.h"


void CTextTable::AddColumn(std::string name, std::string caption)
{
    m_columns.push_back({std::move(name), std::move(caption)});
}

void CTextTable::AddRow()
{
    m_rows.emplace_back();
    m_rows.back().reserve(m_columns.size());
}

void CTextTable::AddText(std::string text)
{
    m_rows.back().push_back({Kind::Text, std::move(text), {}});
}

void CTextTable::AddNumber(int64_t number)
{
    m_rows.back().push_back({Kind::Number, std::to_string(number), {}});
}

void CTextTable::AddDecimal(int64_t value, int decimals)
{
    // The scale fits for up to 18 decimals.
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = value < 0;
    // Negating as unsigned also works for INT64_MIN, whose magnitude int64_t cannot hold.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / static_cast<uint64_t>(scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<uint64_t>(scale));
        // The fraction needs its leading zeros: -7 with 2 decimals gives "-0", then "7" padded to
        // "07", so "-0.07".
        text += "." + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    m_rows.back().push_back({Kind::Number, std::move(text), {}});
}

void CTextTable::AddEmptyNumber()
{
    m_rows.back().push_back({Kind::Number, std::string(), {}});
}

void CTextTable::AddList(std::vector<std::string> items)
{
    m_rows.back().push_back({Kind::List, std::string(), std::move(items)});
}
