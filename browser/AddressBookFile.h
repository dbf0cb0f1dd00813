// The address book of the settings file: the file of the setting [Contacts] AddressBook, read
// into the book whose names the contact columns show, in the window and in orvane-query. A book
// that cannot be read is a message, never an empty book: the contact columns then stay empty
// and the user is told why.
#pragma once

#include <memory>
#include <string>

class CContactBook;
class CSettingsFile;

class CAddressBookFile {
public:
    // The file the setting names ("" when none is chosen).
    static std::string ReadSetting(const CSettingsFile& settings);
    // Stores path ("" removes the setting).
    static bool WriteSetting(const CSettingsFile& settings, const std::string& path);

    // The book of the file at path (UTF-8), or null when it cannot be read; message says why,
    // or which damaged lines were left out of a book that was read ("" when none was).
    static std::shared_ptr<const CContactBook> Load(const std::string& path, std::string& message);
};
