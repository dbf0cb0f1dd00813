/*
 * Reads an address book, either CSV or vCard, into a map from normalized number to name, and looks
 * names up in it. Load reads the whole file and passes it to LoadText, which brings it to UTF-8,
 * picks the format from the first characters and calls the matching reader. Both readers store
 * through Add, whose key comes from the same NormalizeNumber that Find uses, so a number matches
 * however it is spaced or punctuated. A damaged entry is noted in m_problems and left out, while
 * FALSE with an error text means that there is no book.
 */
#include "browser/ContactBook.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "storage/ErrorText.h"
#include "storage/MessageEscape.h"
#include "storage/Utf8Text.h"

// Two strings in one array: the NUL in the middle ends the section and the key follows it. Code
// that treats this as a single C string sees only "Contacts".
const char CContactBook::FILE_SETTING[] = "Contacts\0AddressBook";

namespace {

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values that UTF-8
    // bytes have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Only text is lowered, so start must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* start)
{
    const size_t length = strlen(start);
    return text.size() >= length && Lower(text.substr(0, length)) == start;
}

// A number as the messages show it: its own text, escaped.
std::string Shown(const std::string& text)
{
    return "\"" + EscapeForMessage(text) + "\"";
}

// ---- CSV ----

struct CCsvRecord {
    // The line on which the record begins; quoted line ends can carry it over several.
    size_t line = 0;
    std::vector<std::string> fields;
    bool unbalanced = false;
};

// The separator the header line uses most outside quotes: comma, semicolon or tab.
char FindSeparator(const std::string& text)
{
    size_t counts[3] = {};
    const char separators[3] = {',', ';', '\t'};
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged. A line end inside
        // quotes does not stop the count.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == separators[i];
    }
    // max_element returns the first of equal counts, so a tie goes to the comma, then the
    // semicolon. Name;Fax;"Town, County" counts two semicolons and no comma.
    const size_t most = static_cast<size_t>(std::max_element(counts, counts + 3) - counts);
    return counts[most] > 0 ? separators[most] : ',';
}

// The record that starts at position (RFC 4180: quoted fields may hold separators, doubled
// quotes and line ends); position moves past its line end, line counts the lines passed.
// FALSE at the end of the text.
bool ReadCsvRecord(const std::string& text, size_t& position, size_t& line, char separator, CCsvRecord& record)
{
    if (position >= text.size())
        return false;
    record = CCsvRecord();
    record.line = line;
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    while (position < text.size()) {
        const char c = text[position++];
        if (quoted) {
            // This test must come before the one for a closing quote, or "a""b" would end after
            // the a.
            if (c == '"' && position < text.size() && text[position] == '"') {
                field += '"';
                ++position;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Counts a CR LF pair once, at its LF; a CR counts only when no LF follows.
                if (c == '\n' || (c == '\r' && (position >= text.size() || text[position] != '\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; in 5" pipe it is an ordinary
        // character.
        if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            record.fields.push_back(field);
            field.clear();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && position < text.size() && text[position] == '\n')
                ++position;
            ++line;
            record.fields.push_back(field);
            return true;
        } else {
            field += c;
        }
    }
    // Reached when the text ends without a line end. The last record is still returned, and a
    // quote that is still open marks it as damaged.
    record.unbalanced = quoted;
    record.fields.push_back(field);
    return true;
}

// Only a single empty field makes a blank record; the line ",," has three fields and is not blank.
bool IsBlankRecord(const CCsvRecord& record)
{
    return record.fields.size() == 1 && Trim(record.fields[0]).empty();
}

// The first header that is one of names, or -1.
int FindHeader(const std::vector<std::string>& headers, std::initializer_list<const char*> names)
{
    // The outer loop runs over names, so their order is the preference: "name" wins over "contact"
    // even if the contact column stands further left.
    for (const char* name : names) {
        for (size_t i = 0; i < headers.size(); ++i) {
            if (headers[i] == name)
                return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- vCard ----

struct CCardLine {
    size_t line;
    std::string text;
};

// The logical lines of a vCard file: folded lines (a line that begins with a blank or a tab
// continues the one before) joined, and quoted-printable values that end in "=" joined with the
// line after (vCard 2.1's soft line breaks).
std::vector<CCardLine> UnfoldCardLines(const std::string& text)
{
    std::vector<CCardLine> lines;
    size_t line = 0;
    bool softBreak = false;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string physical = text.substr(start, end - start);
        // Empty lines are counted although they are not kept, so the numbers in messages match the
        // file.
        ++line;
        // A soft break joins the next line whole, whereas a folded line below loses the one blank
        // that marks the fold.
        if (!lines.empty() && softBreak) {
            lines.back().text += physical;
        } else if (!lines.empty() && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            lines.back().text += physical.substr(1);
        } else if (!physical.empty()) {
            lines.push_back({line, physical});
        }
        if (!lines.empty()) {
            std::string& last = lines.back().text;
            const size_t colon = last.find(':');
            // Checked again after each physical line, because a value can continue over several.
            // The encoding must be named before the colon, so a base64 value that ends in "=" is
            // not joined. With quoted-printable, "ab=" followed by "cd" becomes "abcd".
            softBreak = !last.empty() && last.back() == '=' && colon != std::string::npos &&
                        Lower(last.substr(0, colon)).find("quoted-printable") != std::string::npos;
            if (softBreak)
                last.pop_back();
        }
        if (end >= text.size())
            break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string DecodeQuotedPrintable(const std::string& value)
{
    std::string bytes;
    for (size_t i = 0; i < value.size(); ++i) {
        // Both digits must lie inside the value. "=C3" gives 12 * 16 + 3 = 195, while "=4" at the
        // end or "=zz" stays as written.
        const int high = value[i] == '=' && i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
        if (low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return bytes;
}

// A text value with its escapes undone; a line break inside a name becomes a blank.
std::string Unescape(const std::string& value)
{
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // Stepping over the escaped character keeps it from being read again: two backslashes and
        // an n give one backslash and an n, not a blank.
        const char next = value[++i];
        text += next == 'n' || next == 'N' ? ' ' : next;
    }
    return text;
}

// The components of a structured value (N, ORG), split at ";" that are not escaped.
std::vector<std::string> SplitComponents(const std::string& value)
{
    // Starts with one part, so the result is never empty and callers may take element 0 unchecked.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // The escaped pair is kept whole until the split is done. Undoing escapes first would
            // make "\;" look like a separator.
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    for (std::string& part : parts)
        part = Trim(Unescape(part));
    return parts;
}

// What has been gathered since BEGIN:VCARD; the choice between its names and between its numbers
// is made only at END:VCARD.
struct CCard {
    size_t line = 0;
    std::string formattedName;
    std::string name;
    std::string organisation;
    std::vector<std::string> faxNumbers;
    std::vector<std::string> otherNumbers;
};

}  // namespace

// Gives the key under which numbers are compared: digits, with "+" in front for an international
// number. "+44 (0)20 7946 0001" and "0044 20 7946 0001" both give "+442079460001", but "020 7946
// 0001" gives "02079460001" and does not match them. A null or digitless number gives "", which
// the readers use as their test for a damaged number.
std::string CContactBook::NormalizeNumber(const char* number)
{
    std::string text = number ? number : "";
    // The bracketed trunk zero is not dialled from abroad. It has to go before the digits are
    // collected, since its 0 could not be told apart afterwards.
    for (size_t trunk; (trunk = text.find("(0)")) != std::string::npos;)
        text.erase(trunk, 3);
    std::string digits;
    bool international = false;
    bool first = true;
    for (const char c : text) {
        // A plus counts only as the first character that is not a blank; anywhere else it is
        // dropped like other punctuation.
        if (c == '+' && first) {
            international = true;
            first = false;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            first = false;
        } else if (c != ' ' && c != '\t') {
            first = false;
        }
    }
    if (!international && digits.compare(0, 2, "00") == 0) {
        digits.erase(0, 2);
        international = true;
    }
    if (digits.empty())
        return std::string();
    return international ? "+" + digits : digits;
}

BOOL CContactBook::IsNumberField(const char* fieldName)
{
    return fieldName && (strcmp(fieldName, "PRI_DEST") == 0 || strcmp(fieldName, "RECV_CSID") == 0);
}

// The pointer leads into the map, so it holds only until the next load clears the names. A number
// without digits finds nothing, because both readers drop such numbers before Add.
const std::string* CContactBook::Find(const char* number) const
{
    const auto found = m_names.find(NormalizeNumber(number));
    return found == m_names.end() ? nullptr : &found->second.name;
}

void CContactBook::Add(const std::string& number, const std::string& name, size_t line)
{
    const std::string key = NormalizeNumber(number.c_str());
    // emplace leaves an existing entry as it is, so the first name in the file wins. The same
    // number with the same name again is no problem and is passed over silently.
    const auto [entry, added] = m_names.emplace(key, CEntry{name, line});
    if (!added && entry->second.name != name)
        m_problems.push_back({line, "the number " + Shown(number) + " belongs to " + Shown(entry->second.name) +
                                        " already (line " + std::to_string(entry->second.line) +
                                        "); that name is kept"});
}

BOOL CContactBook::Load(const char* path, std::string& error)
{
    // Cleared before the file is opened, so that a failed load leaves no names of an earlier book
    // behind.
    m_names.clear();
    m_problems.clear();
    const std::string shown = EscapeForMessage(path ? path : "");
    Platform::CFileHandle file;
    uint64_t size = 0;
    if (!file.Open(path ? path : "", Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                   Platform::Disposition::OpenExisting) ||
        !file.GetSize(&size)) {
        error = "the address book " + shown + " cannot be read: " + CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    // Comes before the buffer is allocated and before the size is narrowed to a DWORD.
    if (size > MAX_SIZE) {
        error = "the address book " + shown + " is larger than any address book (" + std::to_string(size) + " bytes)";
        return FALSE;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    DWORD done = 0;
    // Fewer bytes than the size reported, as when the file shrinks in between, also count as a
    // failed read.
    if (!file.ReadAt(0, bytes.data(), static_cast<DWORD>(bytes.size()), &done) || done != bytes.size()) {
        error = "the address book " + shown + " cannot be read: " + CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    return LoadText(bytes, path ? path : "", error);
}

BOOL CContactBook::LoadText(const std::string& bytes, const std::string& name, std::string& error)
{
    m_names.clear();
    m_problems.clear();
    const std::string shown = EscapeForMessage(name);
    // The conversion below gets a plain C string, so a NUL would silently cut off the rest of the
    // book.
    if (bytes.find('\0') != std::string::npos) {
        error = "the address book " + shown + " is no text file (it holds NUL bytes): it is neither CSV nor vCard";
        return FALSE;
    }
    // One form of text for both readers: UTF-8, any other byte read as cp1252.
    std::string text;
    CUtf8Text::AppendNative(text, bytes.c_str());
    // A byte order mark would otherwise stick to the first header, and "name" would not be
    // recognised.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // The content decides the format, whatever the file is called. Text of nothing but blanks goes
    // to the CSV reader, which then reports the missing header.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const BOOL card = first != std::string::npos && StartsWithNoCase(text.substr(first), "begin:vcard");
    if (card ? !LoadVCard(text) : !LoadCsv(text, shown, error)) {
        m_names.clear();
        return FALSE;
    }
    // Reading without an error is not enough: a book in which no entry survived is a failure too.
    // The problems stay in place, and the message differs when there are some.
    if (m_names.empty()) {
        error = "the address book " + shown + " holds no contact with a fax number" +
                (m_problems.empty() ? "" : " that can be read");
        return FALSE;
    }
    return TRUE;
}

BOOL CContactBook::LoadCsv(const std::string& text, const std::string& name, std::string& error)
{
    const char separator = FindSeparator(text);
    size_t position = 0;
    size_t line = 1;
    CCsvRecord record;
    // Leaves the first record that is not blank in record, as the header. Empty text leaves it
    // without fields, which the check on the header below catches.
    while (ReadCsvRecord(text, position, line, separator, record) && IsBlankRecord(record)) {
    }
    std::vector<std::string> headers;
    for (const std::string& header : record.fields)
        headers.push_back(Lower(Trim(header)));
    const int nameColumn = FindHeader(headers, {"name", "full name", "display name", "contact", "contact name"});
    const int firstName = FindHeader(headers, {"first name", "given name"});
    const int lastName = FindHeader(headers, {"last name", "family name", "surname"});
    const int company = FindHeader(headers, {"company", "organization", "organisation"});
    // A file may have several number columns; the numbers of one row all get the same contact.
    std::vector<int> numberColumns;
    for (size_t i = 0; i < headers.size(); ++i) {
        for (const char* header : {"fax", "fax number", "number", "business fax", "home fax", "other fax", "primary fax"}) {
            if (headers[i] == header)
                numberColumns.push_back(static_cast<int>(i));
        }
    }
    if (record.fields.empty() || (nameColumn < 0 && firstName < 0 && lastName < 0 && company < 0) ||
        numberColumns.empty()) {
        error = "the address book " + name +
                " is neither a vCard file nor a CSV file whose header line names a name column (Name, Full Name, "
                "Display Name, Contact, Contact Name, First Name and Last Name, Company, Organization) and a number "
                "column (Fax, Fax Number, Number, Business Fax, Home Fax, Other Fax, Primary Fax)";
        return FALSE;
    }
    while (ReadCsvRecord(text, position, line, separator, record)) {
        if (IsBlankRecord(record))
            continue;
        // The open quote has swallowed the rest of the file, so no further record can follow. The
        // rows before it are kept.
        if (record.unbalanced) {
            m_problems.push_back({record.line, "a quoted field has no closing quote up to the end of the file"});
            break;
        }
        // Must come before the fields are read: the column indexes come from the header, and equal
        // counts keep them within this record.
        if (record.fields.size() != headers.size()) {
            m_problems.push_back({record.line, std::to_string(record.fields.size()) + " fields where the header has " +
                                                   std::to_string(headers.size())});
            continue;
        }
        const auto field = [&record](int column) { return column < 0 ? std::string() : Trim(record.fields[column]); };
        // The name comes from the name column, then from first and last name, then from the
        // company. The outer Trim removes the joining blank when one of the two parts is missing.
        std::string contact = field(nameColumn);
        if (contact.empty())
            contact = Trim(field(firstName) + " " + field(lastName));
        if (contact.empty())
            contact = field(company);
        std::vector<std::string> numbers;
        bool damaged = false;
        for (const int column : numberColumns) {
            const std::string number = field(column);
            if (number.empty())
                continue;
            // One number without digits drops the whole row, its good numbers included. The loop
            // still goes on, so that each bad number of the row is reported.
            if (NormalizeNumber(number.c_str()).empty()) {
                m_problems.push_back({record.line, "the number " + Shown(number) + " has no digits"});
                damaged = true;
            }
            numbers.push_back(number);
        }
        if (damaged)
            continue;
        // A row with neither number nor name is skipped without a message, as is a name without a
        // number.
        if (!numbers.empty() && contact.empty()) {
            m_problems.push_back({record.line, "the number " + Shown(numbers.front()) + " has no name"});
            continue;
        }
        for (const std::string& number : numbers)
            Add(number, contact, record.line);
    }
    return TRUE;
}

// Walks the logical lines with one card open at a time and stores a card's numbers only at its
// END:VCARD. Damage is noted and reading goes on, so the result is TRUE even if nothing was
// stored; LoadText then finds the map empty.
BOOL CContactBook::LoadVCard(const std::string& text)
{
    bool inCard = false;
    CCard card;
    const auto finish = [this](const CCard& done) {
        std::string name = done.formattedName.empty() ? done.name : done.formattedName;
        if (name.empty())
            name = done.organisation;
        // Other numbers serve only when the card has no fax number at all. Unlike a CSV row, a
        // card loses only its digitless numbers and keeps the rest.
        const std::vector<std::string>& numbers = done.faxNumbers.empty() ? done.otherNumbers : done.faxNumbers;
        std::vector<std::string> usable;
        for (const std::string& number : numbers) {
            if (NormalizeNumber(number.c_str()).empty())
                m_problems.push_back({done.line, "the number " + Shown(number) + " has no digits"});
            else
                usable.push_back(number);
        }
        if (!usable.empty() && name.empty()) {
            m_problems.push_back({done.line, "the card of the number " + Shown(usable.front()) + " has no name"});
            return;
        }
        for (const std::string& number : usable)
            Add(number, name, done.line);
    };
    for (const CCardLine& line : UnfoldCardLines(text)) {
        const std::string trimmed = Trim(line.text);
        if (trimmed.empty())
            continue;
        const size_t colon = trimmed.find(':');
        // Only the part before the colon is lowered; the value keeps its case for the names.
        const std::string head = Lower(colon == std::string::npos ? trimmed : trimmed.substr(0, colon));
        std::string value = colon == std::string::npos ? std::string() : trimmed.substr(colon + 1);
        // A BEGIN inside an open card gives up that card without storing its numbers and starts
        // afresh here.
        if (head == "begin" && Lower(Trim(value)) == "vcard") {
            if (inCard)
                m_problems.push_back({card.line, "a card without END:VCARD"});
            card = CCard();
            card.line = line.line;
            inCard = true;
            continue;
        }
        if (head == "end" && Lower(Trim(value)) == "vcard") {
            if (inCard)
                finish(card);
            else
                m_problems.push_back({line.line, "END:VCARD without its BEGIN:VCARD"});
            inCard = false;
            continue;
        }
        if (!inCard) {
            m_problems.push_back({line.line, "a line outside any card"});
            continue;
        }
        if (colon == std::string::npos) {
            m_problems.push_back({line.line, "a line without a colon"});
            continue;
        }
        // NAME;PARAM=A,B;PARAM... with an optional group "item1." before the name.
        std::vector<std::string> parts;
        // For "item1.TEL;TYPE=work,fax" the parts are "item1.tel" and "type=work,fax"; the group
        // is then cut off, leaving "tel", and the parameter sets fax.
        size_t start = 0;
        for (size_t semicolon; (semicolon = head.find(';', start)) != std::string::npos; start = semicolon + 1)
            parts.push_back(head.substr(start, semicolon - start));
        parts.push_back(head.substr(start));
        std::string property = parts[0];
        if (const size_t dot = property.rfind('.'); dot != std::string::npos)
            property.erase(0, dot + 1);
        bool fax = false;
        bool quotedPrintable = false;
        bool ansi = false;
        for (size_t i = 1; i < parts.size(); ++i) {
            const std::string& parameter = parts[i];
            // vCard 2.1 writes a bare FAX, later versions write it in a TYPE list, so both forms
            // are tested.
            fax = fax || parameter == "fax" || (parameter.compare(0, 5, "type=") == 0 &&
                                                 parameter.find("fax") != std::string::npos);
            quotedPrintable = quotedPrintable || parameter.find("quoted-printable") != std::string::npos;
            ansi = ansi || (parameter.compare(0, 8, "charset=") == 0 && parameter.find("utf-8") == std::string::npos &&
                            parameter.find("utf8") == std::string::npos);
        }
        if (quotedPrintable) {
            // The decoded bytes are UTF-8 unless the charset says otherwise.
            const std::string bytes = DecodeQuotedPrintable(value);
            // The append calls add to the end, so the encoded text has to go first.
            value.clear();
            if (ansi)
                CUtf8Text::AppendAnsi(value, bytes.c_str());
            else
                CUtf8Text::AppendNative(value, bytes.c_str());
        }
        if (property == "fn") {
            card.formattedName = Trim(Unescape(value));
        } else if (property == "n") {
            const std::vector<std::string> name = SplitComponents(value);
            // N holds the family name before the given name, so "Smith;Anna" becomes "Anna Smith".
            // Later components are ignored.
            card.name = Trim((name.size() > 1 ? name[1] + " " : std::string()) + name[0]);
        } else if (property == "org") {
            card.organisation = SplitComponents(value)[0];
        } else if (property == "tel") {
            std::string number = Trim(value);
            // A URI (vCard 4) may carry parameters after the number: tel:+44-20-7946-0001;ext=12.
            if (StartsWithNoCase(number, "tel:")) {
                number.erase(0, 4);
                number = number.substr(0, number.find(';'));
            }
            (fax ? card.faxNumbers : card.otherNumbers).push_back(Trim(number));
        }
    }
    // The text ended inside a card; its numbers are reported as lost and not stored.
    if (inCard)
        m_problems.push_back({card.line, "a card without END:VCARD"});
    return TRUE;
}
