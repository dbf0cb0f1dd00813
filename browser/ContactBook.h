// An address book: the names of the numbers faxes go to and come from, for the "Contact" text
// beside a fax number (PRI_DEST, RECV_CSID). The document holds one (null: no contacts), read
// from a file the user chooses (the setting [Contacts] AddressBook, or orvane-query --contacts):
//
// - CSV (RFC 4180; separated by commas, semicolons or tabs, whichever the header line uses; UTF-8
//   with or without a byte-order mark, any byte that is not UTF-8 read as cp1252). The columns
//   are found by the header line, without regard to case or surrounding blanks: the name is
//   "Name", "Full Name", "Display Name", "Contact" or "Contact Name", else "First Name" (or
//   "Given Name") and "Last Name" (or "Family Name", "Surname") joined, else "Company",
//   "Organization" or "Organisation"; the numbers are every
//   column headed "Fax", "Fax Number", "Number", "Business Fax", "Home Fax", "Other Fax" or
//   "Primary Fax".
// - vCard (2.1, 3.0, 4.0: a file that begins with BEGIN:VCARD): the name is FN, else N (given
//   and family name), else ORG; the numbers are the card's TEL entries of type fax, or all its
//   TEL entries when none is typed fax. Folded lines, escapes, quoted-printable values and
//   "tel:" URIs are read.
//
// Numbers are compared normalised: digits only, a leading "+" or "00" kept as the country
// prefix "+", and a "(0)" (the trunk digit written after a country code) left out, so that
// "+44 (0)20 7946-0001", "0044 20 7946 0001" and "+442079460001" are one number. A line that is
// damaged (unbalanced quotes, a different number of fields than the header, a number without
// digits, numbers without a name, a card without its END) is left out and named in the
// problems; a file that cannot be read, is neither form, lacks the columns or gives no contact
// at all is refused as a whole, so that an empty column never passes for contacts.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Types.h"

class CContactBook {
public:
    // The address book file: section "Contacts", key "AddressBook".
    static const char FILE_SETTING[];
    // An address book larger than this is refused: no phone book of people is anywhere near.
    static constexpr size_t MAX_SIZE = 64 * 1024 * 1024;

    struct CProblem {
        size_t line;       // where the damaged entry begins (1 for the first line)
        std::string text;  // what is wrong with it
    };

    // Reads the file, replacing what the book held. FALSE with error (and an empty book) when it
    // is refused as a whole; the problems name the lines left out either way.
    BOOL Load(const char* path, std::string& error);
    // The same from the file's bytes; name says which file they are in the error.
    BOOL LoadText(const std::string& bytes, const std::string& name, std::string& error);

    const std::vector<CProblem>& GetProblems() const { return m_problems; }
    size_t GetCount() const { return m_names.size(); }
    // The name (UTF-8) of the number (a table text), or null when the book has none.
    const std::string* Find(const char* number) const;

    // The normalised form (see above); "" for a text without digits.
    static std::string NormalizeNumber(const char* number);
    // The fields that hold fax numbers and get a contact beside them: PRI_DEST, RECV_CSID.
    static BOOL IsNumberField(const char* fieldName);

private:
    BOOL LoadCsv(const std::string& text, const std::string& name, std::string& error);
    BOOL LoadVCard(const std::string& text);
    // Adds a number of a contact read at line; a number that another name has already keeps
    // that name and is named in the problems.
    void Add(const std::string& number, const std::string& name, size_t line);

    struct CEntry {
        std::string name;
        size_t line;
    };
    std::unordered_map<std::string, CEntry> m_names;
    std::vector<CProblem> m_problems;
};
