/*
 * Decides whether a name may be used and answers with the sentence that refuses it, or with an
 * empty string. Check runs CheckForm on the name alone, then walks the directory and compares its
 * entries exactly and through Fold. FreeName calls Check for one candidate after another. Nothing
 * is reserved on disk, so a name that passed can still be taken before its file is made.
 */
#include "editor/QueryName.h"

#include "platform/DirectorySearch.h"

namespace {

// C0 controls and DEL, and the C1 controls U+0080 to U+009F (C2 80 to C2 9F in UTF-8).
bool HasControlCharacter(const std::string& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // U+0085 is C2 85 and is refused; a no-break space is C2 A0 and passes.
        if (c == 0xC2 && i + 1 < name.size() &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// The name's length as the system counts it in a path component.
size_t SystemLength(const std::string& name)
{
#ifdef _WIN32
    // UTF-16 units: one per sequence, two for a character beyond the basic plane.
    size_t units = 0;
    for (const char byte : name) {
        const unsigned char c = static_cast<unsigned char>(byte);
        // Continuation bytes (80 to BF) add nothing: é (C3 A9) counts 1, while a four-byte
        // character starting with F0 counts 1 here and 1 more below.
        if (c < 0x80 || c >= 0xC0)
            ++units;
        if (c >= 0xF0)
            ++units;
    }
    return units;
#else
    return name.size();
#endif
}

}  // namespace

std::string CQueryName::InvalidText(const std::string& name)
{
    return "\"" + name + "\" is not a valid file name.";
}

std::string CQueryName::ExistsText(const std::string& name)
{
    return "A file named " + name + " already exists.";
}

std::string CQueryName::CaseClashText(const std::string& name, const std::string& other)
{
    return "The name " + name + " differs only in case from " + other +
           ", which is in the same folder; on a Windows share the two are one name.";
}

std::string CQueryName::CheckForm(const std::string& name)
{
    // npos covers both the empty name and one of blanks only; front and back below need at least
    // one character.
    if (name.find_first_not_of(' ') == std::string::npos)
        return EMPTY_TEXT;
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        HasControlCharacter(name))
        return InvalidText(name);
    if (name.front() == '.')
        return LEADING_DOT_TEXT;
    if (name.back() == ' ' || name.back() == '.')
        return TRAILING_TEXT;
    if (SystemLength(name) > MAX_LENGTH)
        return TOO_LONG_TEXT;
    return std::string();
}

std::string CQueryName::Check(const std::string& directory, const std::string& name,
                              const std::string& ownName)
{
    // Comes before the form rule, so an entry whose present name breaks that rule can still keep
    // it.
    if (!ownName.empty() && name == ownName)
        return std::string();
    const std::string form = CheckForm(name);
    if (!form.empty())
        return form;
    const std::string folded = Fold(name);
    Platform::CDirectorySearch search;
    Platform::CFindData data;
    std::string reason;
    for (BOOL found = search.FindFirst((directory + "/*.*").c_str(), data); found && reason.empty();
         found = search.FindNext(data)) {
        // Skipping the entry's own name lets sales.qry become Sales.qry, which would otherwise
        // clash with itself.
        if (data.name == "." || data.name == ".." || data.name == ownName)
            continue;
        if (data.name == name)
            reason = ExistsText(name);
        else if (Fold(data.name) == folded)
            reason = CaseClashText(name, data.name);
    }
    return reason;
}

std::string CQueryName::FreeName(const std::string& directory, const std::string& base)
{
    std::string name = base;
    // With "New Folder" and "new folder 2" in the directory, the first two candidates clash and
    // "New Folder 3" is returned.
    for (int number = 2; !Check(directory, name, "").empty() && number < 10000; ++number)
        name = base + " " + std::to_string(number);
    return name;
}

std::string CQueryName::Fold(const std::string& name)
{
    std::string folded = name;
    for (size_t i = 0; i < folded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = char(c + 0x20);
        } else if (c == 0xC3 && i + 1 < folded.size()) {
            // U+00C0 to U+00DE but U+00D7 (the multiplication sign) fold 0x20 up.
            const unsigned char next = static_cast<unsigned char>(folded[i + 1]);
            // É (C3 89) becomes é (C3 A9); 9F is ß, which lies outside the range and stays as it
            // is.
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                folded[i + 1] = char(next + 0x20);
            ++i;
        }
    }
    return folded;
}
