// The rule for the names of query files and of their folders, in one place for the tree's
// rename, the query editor's General page and the new-query and new-folder commands. A name is
// refused when it is empty or nothing but blanks; is no plain file name (".", "..", a separator
// or a control character); begins with a dot (a hidden file, which nobody would find); ends with
// a blank or a dot (Windows drops them, so the file could not be reached under its name on a
// share); is longer than the system takes in one name; or is the name of another entry of the
// folder, exactly or but for case (on a Windows share the two are one name). Names are UTF-8.
#pragma once

#include <string>

class CQueryName {
public:
    // The longest name the systems take in one path component: 255 bytes on Linux, 255
    // UTF-16 units on Windows.
    static constexpr size_t MAX_LENGTH = 255;

    static constexpr const char* EMPTY_TEXT = "The name is empty.";
    static constexpr const char* LEADING_DOT_TEXT = "A name cannot begin with a dot.";
    static constexpr const char* TRAILING_TEXT = "A name cannot end with a blank or a dot.";
    // Also told when the system finds the name, or the path it makes, too long.
    static constexpr const char* TOO_LONG_TEXT = "The name is longer than the system allows.";
    static std::string InvalidText(const std::string& name);
    static std::string ExistsText(const std::string& name);
    static std::string CaseClashText(const std::string& name, const std::string& other);

    // Why name is refused, from the name alone, as a sentence; empty when its form is
    // acceptable.
    static std::string CheckForm(const std::string& name);
    // CheckForm, then the entries of directory: another entry of that name, or of that name
    // but for case. ownName is the current name of the entry being renamed (empty for a new
    // one): it is no other entry, and keeping it, or changing only its case, is no clash.
    static std::string Check(const std::string& directory, const std::string& name,
                             const std::string& ownName);

    // base, or base followed by a blank and the first number from 2 that makes it, when no
    // entry of directory has that name, even but for case: a new entry's first name.
    static std::string FreeName(const std::string& directory, const std::string& base);

    // The name with its letters folded as the program folds case (ASCII and Latin-1).
    static std::string Fold(const std::string& name);
};
