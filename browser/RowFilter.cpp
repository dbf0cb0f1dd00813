#include "browser/RowFilter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "query/QueryResult.h"
#include "query/ByteOrder.h"
#include "query/ResultCell.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

constexpr int kNumberType = 1;
constexpr int kDateType = 3;
// Room for a number cell's "%u" text.
constexpr size_t kNumberText = 24;

// The folding of the sort (FindNoCase): A-Z and the Latin-1 capitals 0xC0-0xDE but 0xD7 have
// their lower-case form 0x20 above.
unsigned char Fold(unsigned char byte)
{
    const bool upper = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
    return static_cast<unsigned char>(upper ? byte + 0x20 : byte);
}

// A folded byte that stands for itself and its capital: the text byte matches it when the byte
// with bit 0x20 set equals it.
bool HasCapital(unsigned char folded)
{
    return (folded >= 'a' && folded <= 'z') || (folded >= 0xE0 && folded <= 0xFE && folded != 0xF7);
}

bool StartsWithFolded(const BYTE* text, const std::string& folded)
{
    for (size_t i = 0; i < folded.size(); ++i) {
        if (Fold(text[i]) != static_cast<unsigned char>(folded[i]))
            return false;
    }
    return true;
}

}  // namespace

CRowFilter::CRowFilter(const char* text) : m_native(text ? text : "")
{
    m_hasAnsi = CUtf8Text::ToAnsi(m_native.c_str(), m_ansi);
    m_fast = m_hasAnsi && m_ansi == m_native;
    for (const char c : m_ansi)
        m_folded += static_cast<char>(Fold(static_cast<unsigned char>(c)));
    m_digitsOnly = m_ansi.find_first_not_of("0123456789") == std::string::npos;
}

CRowFilter::CPlan CRowFilter::MakePlan(const CQueryResult& result, const std::vector<int>& shownColumns) const
{
    CPlan plan;
    for (const int index : shownColumns) {
        const CResultColumn* column = result.GetColumn(index);
        if (!column || column->GetSlotSize() <= 4)
            continue;
        if (column->GetTypeCode() == kNumberType) {
            plan.numberSlots.push_back(column->GetSlotOffset());
            continue;
        }
        const CSlot slot{column->GetSlotOffset(), column->GetSlotSize()};
        if (plan.textSlots.empty() || slot.offset + 4 < plan.spanStart)
            plan.spanStart = slot.offset + 4;
        if (slot.offset + slot.size > plan.spanEnd)
            plan.spanEnd = slot.offset + slot.size;
        plan.textSlots.push_back(slot);
    }
    return plan;
}

BOOL CRowFilter::IsMatchAt(const BYTE* image, DWORD at, const CPlan& plan) const
{
    for (const CSlot& slot : plan.textSlots) {
        // What follows the text's zero in the slot is not shown; the zero itself matches no
        // byte of the text, so a match never runs past it.
        const DWORD text = slot.offset + 4;
        if (at >= text && at < slot.offset + slot.size)
            return !memchr(image + text, 0, at - text) && StartsWithFolded(image + at, m_folded);
    }
    return FALSE;
}

BOOL CRowFilter::MatchesFast(const BYTE* image, const CPlan& plan) const
{
    const DWORD length = static_cast<DWORD>(m_folded.size());
    const unsigned char first = static_cast<unsigned char>(m_folded.front());
    const unsigned char last = static_cast<unsigned char>(m_folded.back());
    DWORD at = plan.spanStart;
    const DWORD end = plan.spanEnd >= length ? plan.spanEnd - length + 1 : 0;  // last start + 1
#if defined(__SSE2__)
    const __m128i firstCase = _mm_set1_epi8(static_cast<char>(HasCapital(first) ? 0x20 : 0));
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(first));
    const __m128i lastCase = _mm_set1_epi8(static_cast<char>(HasCapital(last) ? 0x20 : 0));
    const __m128i lastByte = _mm_set1_epi8(static_cast<char>(last));
    const auto candidates = [&](DWORD from) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + from));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + from + length - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(head, firstCase), firstByte),
                                           _mm_cmpeq_epi8(_mm_or_si128(tail, lastCase), lastByte));
        return static_cast<unsigned>(_mm_movemask_epi8(both));
    };
    for (; at + 16 <= end; at += 16) {
        for (unsigned mask = candidates(at); mask; mask &= mask - 1) {
            if (IsMatchAt(image, at + static_cast<DWORD>(__builtin_ctz(mask)), plan))
                return TRUE;
        }
    }
    // The last places: one more block that ends where the places end, without those already seen.
    if (at < end && end >= plan.spanStart + 16) {
        const DWORD from = end - 16;
        for (unsigned mask = candidates(from) >> (at - from) << (at - from); mask; mask &= mask - 1) {
            if (IsMatchAt(image, from + static_cast<DWORD>(__builtin_ctz(mask)), plan))
                return TRUE;
        }
        return FALSE;
    }
#endif
    for (; at < end; ++at) {
        if (Fold(image[at]) == first && IsMatchAt(image, at, plan))
            return TRUE;
    }
    return FALSE;
}

BOOL CRowFilter::MatchesByCell(const CResultRow& row, const std::vector<int>& shownColumns) const
{
    char number[kNumberText];
    for (const int column : shownColumns) {
        const CResultCell cell = row.GetCell(column);
        if (cell.GetTypeCode() == kDateType) {
            if (FindNoCase(cell.GetText(), m_native.c_str()))
                return TRUE;
        } else if (m_hasAnsi && FindNoCase(cell.GetDisplayText(number, sizeof number), m_ansi.c_str())) {
            return TRUE;
        }
    }
    return FALSE;
}

void CRowFilter::Select(const CQueryResult& result, const std::vector<const CResultRow*>& rows,
                        const std::vector<int>& shownColumns, std::vector<const CResultRow*>& matches) const
{
    matches.clear();
    if (IsEmpty()) {
        matches = rows;
        return;
    }
    if (!m_fast) {
        for (const CResultRow* row : rows) {
            if (MatchesByCell(*row, shownColumns))
                matches.push_back(row);
        }
        return;
    }
    const CPlan plan = MakePlan(result, shownColumns);
    // The list's order is not the block's: the images are scanned in the block's order, where
    // memory is read in sequence, and the list's rows then picked by their place in the result.
    const int count = result.GetRowCount();
    std::vector<bool> found(static_cast<size_t>(count));
    constexpr int kImageAhead = 8;
    constexpr DWORD kLine = 64;
    for (int i = 0; i < count; ++i) {
        if (i + kImageAhead < count) {
            const BYTE* ahead = result.GetRow(i + kImageAhead)->GetImage();
            for (DWORD offset = 0; offset < result.GetImageSize(); offset += kLine)
                __builtin_prefetch(ahead + offset);
        }
        found[static_cast<size_t>(i)] = Matches(result.GetRow(i)->GetImage(), plan);
    }
    const CResultRow* first = count > 0 ? result.GetRow(0) : nullptr;
    for (const CResultRow* row : rows) {
        if (found[static_cast<size_t>(row - first)])
            matches.push_back(row);
    }
}

BOOL CRowFilter::Matches(const BYTE* image, const CPlan& plan) const
{
    if (!plan.textSlots.empty() && MatchesFast(image, plan))
        return TRUE;
    // A number shows digits only.
    if (!m_digitsOnly)
        return FALSE;
    char number[kNumberText];
    for (const DWORD slot : plan.numberSlots) {
        const std::to_chars_result end = std::to_chars(number, number + sizeof number - 1, ReadLittleEndian32(image + slot));
        *end.ptr = '\0';
        if (FindNoCase(number, m_ansi.c_str()))
            return TRUE;
    }
    return FALSE;
}
