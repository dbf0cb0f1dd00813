// The random numbers of the demo share and the fax server simulator: a SplitMix64 sequence, so
// that one seed gives the same numbers on every machine and with every standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDemoRandom {
public:
    explicit CDemoRandom(uint64_t seed) : m_state(seed) {}

    uint64_t NextValue()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from low to high, both included.
    long Between(long low, long high) { return low + long(NextValue() % uint64_t(high - low + 1)); }
    // TRUE with the given chance in percent.
    bool Chance(int percent) { return Between(1, 100) <= percent; }
    template <class T>
    const T& Pick(const std::vector<T>& items)
    {
        return items[size_t(NextValue() % items.size())];
    }

private:
    uint64_t m_state;
};
