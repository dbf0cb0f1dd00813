#include "platform/MimeDatabase.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>

#include "platform/FileHandle.h"

namespace Platform {

namespace {

// The files are a few tens of kilobytes; anything far larger is not the database.
constexpr uint64_t kMostFileBytes = 4u << 20;
// A type is "major/minor", each part at most 127 characters (RFC 6838).
constexpr size_t kLongestType = 255;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsType(const std::string& text)
{
    const size_t slash = text.find('/');
    return !text.empty() && text.size() <= kLongestType && slash != std::string::npos && slash > 0 &&
           slash + 1 < text.size() && text.find('/', slash + 1) == std::string::npos;
}

// The whole file, or empty when it is missing, unreadable or over the bound.
std::string ReadSmallFile(const std::string& path)
{
    CFileHandle file;
    uint64_t size = 0;
    if (!file.Open(path.c_str(), ACCESS_READ, SHARE_READ | SHARE_WRITE,
                   Disposition::OpenExisting) ||
        !file.GetSize(&size) || size > kMostFileBytes)
        return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    DWORD done = 0;
    if (!file.ReadAt(0, bytes.data(), static_cast<DWORD>(size), &done))
        return std::string();
    bytes.resize(done);
    return bytes;
}

}  // namespace

CMimeDatabase::CMimeDatabase(const std::vector<std::string>& dataDirectories)
{
    for (const std::string& directory : dataDirectories) {
        ReadPairs(directory + "/mime/aliases", true);
        ReadPairs(directory + "/mime/subclasses", false);
    }
}

CMimeDatabase CMimeDatabase::FromEnvironment()
{
    return CMimeDatabase(GetMimeDataDirectories());
}

// Each line names two types separated by a blank: an alias and its type, or a type and one
// type it is a subclass of. For an alias the most important directory's line wins; a type's
// parents are those of every directory.
void CMimeDatabase::ReadPairs(const std::string& path, bool aliases)
{
    const std::string text = ReadSmallFile(path);
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(position, end - position);
        position = end + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        std::string second = line.substr(blank + 1);
        while (!second.empty() && (second.back() == '\r' || second.back() == ' '))
            second.pop_back();
        const std::string first = Lower(line.substr(0, blank));
        second = Lower(second);
        if (!IsType(first) || !IsType(second))
            continue;
        if (aliases)
            m_aliases.emplace(first, second);
        else
            m_parents.emplace(first, second);
    }
}

std::string CMimeDatabase::GetCanonical(const std::string& type) const
{
    const std::string lower = Lower(type);
    const auto alias = m_aliases.find(lower);
    return alias == m_aliases.end() ? lower : alias->second;
}

std::vector<std::string> CMimeDatabase::GetAncestry(const std::string& type, const std::vector<std::string>& ends) const
{
    std::vector<std::string> ancestry;
    std::set<std::string> seen;
    std::deque<std::string> waiting = {GetCanonical(type)};
    while (!waiting.empty()) {
        const std::string current = waiting.front();
        waiting.pop_front();
        if (!seen.insert(current).second)
            continue;
        ancestry.push_back(current);
        if (std::find(ends.begin(), ends.end(), current) != ends.end())
            continue;
        const auto parents = m_parents.equal_range(current);
        for (auto parent = parents.first; parent != parents.second; ++parent)
            waiting.push_back(GetCanonical(parent->second));
    }
    return ancestry;
}

}  // namespace Platform
