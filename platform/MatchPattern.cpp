#include "platform/DirectorySearch.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Platform {

namespace {

bool SameLetter(char a, char b)
{
    return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b));
}

// "*" any run, "?" one character; iterative with backtracking to the last star.
bool MatchWildcards(const char* pattern, size_t patternLength, const char* name)
{
    size_t p = 0;
    const char* n = name;
    size_t starAt = std::string::npos;
    const char* starName = nullptr;
    while (*n) {
        if (p < patternLength && (pattern[p] == '?' || (pattern[p] != '*' && SameLetter(pattern[p], *n)))) {
            ++p;
            ++n;
        } else if (p < patternLength && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == '*')
        ++p;
    return p == patternLength;
}

}  // namespace

BOOL MatchPattern(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return FALSE;
    const size_t length = strlen(pattern);
    if (MatchWildcards(pattern, length, name))
        return TRUE;
    // As on Windows, "name.*" also finds "name" (so "*.*" finds every entry), and a pattern
    // ending in a dot finds names without an extension.
    if (length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' && !strchr(name, '.'))
        return MatchWildcards(pattern, length - 2, name);
    if (length >= 1 && pattern[length - 1] == '.' && !strchr(name, '.'))
        return MatchWildcards(pattern, length - 1, name);
    return FALSE;
}

}  // namespace Platform
