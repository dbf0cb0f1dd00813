// The benchmarks' tables are made from a fixed sequence, so that every run measures the same
// records: a linear congruential generator and zero-padded digits.
#pragma once

#include <string>

class CBenchRandom {
public:
    unsigned Below(unsigned bound)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(m_state >> 33) % bound;
    }

    // value as count digits, zeros in front.
    static std::string Digits(unsigned value, int count)
    {
        std::string text = std::to_string(value);
        return std::string(text.size() < size_t(count) ? count - text.size() : 0, '0') + text;
    }

private:
    unsigned long long m_state = 42;
};
