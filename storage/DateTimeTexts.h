// Date and time texts exactly as FormatDateTime makes them, for readers that format the dates
// of many records: the user's locale is asked once for each day and each time of day met, not
// once per record. A change of the locale after an entry's first use is not seen by that entry,
// so an object serves one result (or one scan). Format may be called from several threads at
// once: an entry is filled under a lock and handed out once its state says it is complete.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "platform/Types.h"

class CDateTimeTexts {
public:
    CDateTimeTexts() = default;
    ~CDateTimeTexts();
    CDateTimeTexts(const CDateTimeTexts&) = delete;
    CDateTimeTexts& operator=(const CDateTimeTexts&) = delete;

    // As FormatDateTime (time, output, size, dateOnly).
    char* Format(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly);
    // Asks for the places of time's texts ahead of Format: a scan of many records meets its
    // times in any order, and each one's place is a cache miss that can overlap other work.
    void Prefetch(const SYSTEMTIME& time, BOOL dateOnly);

private:
    // The days of these years, and every time of day, have a place of their own: a lookup is
    // one index, where a hashed table of a few thousand missed on most times of a large scan.
    // The places are pages the system gives zeroed when first touched, so only the days and
    // times met cost memory.
    static constexpr WORD FIRST_YEAR = 1601;
    static constexpr WORD LAST_YEAR = 2099;
    static constexpr size_t DAY_PLACES = size_t(LAST_YEAR - FIRST_YEAR + 1) * 16 * 32;
    static constexpr size_t TIME_PLACES = size_t(64) * 64 * 64;

    // One day's or one time of day's text: state 0 when not yet asked for, TOO_LONG when the
    // text does not fit the entry, else its length + 1 (a length of 0 when the locale cannot
    // format it). The state is written last, once the text stands, and read before it.
    template <size_t ROOM>
    struct CEntry {
        BYTE state;
        char text[ROOM - 1];
    };
    using CDayEntry = CEntry<32>;
    using CTimeEntry = CEntry<16>;
    static constexpr BYTE TOO_LONG = 0xFF;

    // The text of the entry (its length in length), formatted now unless it is kept; null when
    // it is too long to keep.
    template <size_t ROOM>
    const char* Find(CEntry<ROOM>& entry, const SYSTEMTIME& time, bool date, int& length);
    // Whether time has places here; their indexes.
    static bool HasPlaces(const SYSTEMTIME& time);
    static size_t DayIndex(const SYSTEMTIME& time);
    static size_t TimeIndex(const SYSTEMTIME& time);
    // The places, allocated on first use; null when the memory cannot be had.
    CDayEntry* Days();
    CTimeEntry* Times();

    std::mutex m_fill;  // held while an entry or the places are made
    std::atomic<CDayEntry*> m_days{nullptr};
    std::atomic<CTimeEntry*> m_times{nullptr};
};
