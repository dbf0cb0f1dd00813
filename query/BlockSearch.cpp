#include "query/BlockSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "storage/DbfTable.h"
#include "storage/TextFunctions.h"

namespace {

// The one or two bytes that fold to folded: itself, and its capital where it has one.
void FoldingTo(unsigned char folded, unsigned char (&bytes)[2])
{
    bytes[0] = bytes[1] = folded;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (byte != folded && FoldCase(static_cast<char>(byte)) == folded)
            bytes[1] = static_cast<unsigned char>(byte);
    }
}

}  // namespace

CBlockSearch::CBlockSearch(const CQueueTable& table, int field, const std::string& folded) : m_folded(folded)
{
    if (const DbfFieldInfo* info = table.GetFieldInfo(field)) {
        m_offset = static_cast<size_t>(info->offset);
        m_length = static_cast<size_t>(info->length);
    }
    if (!m_folded.empty()) {
        FoldingTo(static_cast<unsigned char>(m_folded.front()), m_first);
        FoldingTo(static_cast<unsigned char>(m_folded.back()), m_last);
    }
}

bool CBlockSearch::Matches(const char* place) const
{
    for (size_t i = 0; i < m_folded.size(); ++i) {
        if (FoldCase(place[i]) != static_cast<unsigned char>(m_folded[i]))
            return false;
    }
    return true;
}

size_t CBlockSearch::Find(const char* block, size_t from, size_t end) const
{
    const size_t length = m_folded.size();
    if (end < from + length)
        return end;
    const size_t limit = end - length + 1;  // the last place + 1
#if defined(__SSE2__)
    // The places whose first and last bytes fold to the answer's, sixteen at a time; the loads
    // reach at most 15 bytes past end.
    const __m128i first0 = _mm_set1_epi8(static_cast<char>(m_first[0]));
    const __m128i first1 = _mm_set1_epi8(static_cast<char>(m_first[1]));
    const __m128i last0 = _mm_set1_epi8(static_cast<char>(m_last[0]));
    const __m128i last1 = _mm_set1_epi8(static_cast<char>(m_last[1]));
    for (size_t at = from; at < limit; at += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at + length - 1));
        const __m128i heads = _mm_or_si128(_mm_cmpeq_epi8(head, first0), _mm_cmpeq_epi8(head, first1));
        const __m128i tails = _mm_or_si128(_mm_cmpeq_epi8(tail, last0), _mm_cmpeq_epi8(tail, last1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(heads, tails)));
        if (limit - at < 16)
            mask &= (1u << (limit - at)) - 1;
        for (; mask; mask &= mask - 1) {
            const size_t place = at + static_cast<size_t>(__builtin_ctz(mask));
            if (Matches(block + place))
                return place;
        }
    }
    return end;
#else
    const char* found = FindFoldedPart(block + from, end - from, m_folded.data(), length);
    return found ? static_cast<size_t>(found - block) : end;
#endif
}

void CBlockSearch::Search(const CQueueTable& table, std::vector<DWORD>& hits) const
{
    hits.clear();
    const size_t recordLength = table.GetRecordLength();
    const size_t records = table.GetBlockCount();
    if (records == 0 || m_folded.empty() || m_folded.size() > m_length)
        return;
    const char* block = reinterpret_cast<const char*>(table.GetBlockRecord(0));
    const size_t end = records * recordLength;
    const size_t fieldEnd = m_offset + m_length;
    for (size_t at = m_offset; at < end;) {
        const size_t place = Find(block, at, end);
        if (place == end)
            return;
        const size_t record = place / recordLength;
        const size_t within = place % recordLength;
        const char* field = block + record * recordLength + m_offset;
        if (within < m_offset) {
            // Before the field of its record (another field, the deletion flag): the search goes
            // on at the field.
            at = record * recordLength + m_offset;
            continue;
        }
        // Inside the field and ending there, not run out of it into what follows; the first
        // place in the field decides.
        if (within + m_folded.size() <= fieldEnd && !memchr(field, 0, within + m_folded.size() - m_offset))
            hits.push_back(static_cast<DWORD>(record));
        at = (record + 1) * recordLength + m_offset;
    }
}
