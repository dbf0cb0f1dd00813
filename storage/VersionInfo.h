// The version record of a module file.
#pragma once

#include <string>

#include "platform/Module.h"
#include "storage/StringBuffer.h"

class CVersionInfo {
public:
    // Null: the program itself.
    explicit CVersionInfo(const Platform::CModule* module = nullptr);

    BOOL IsValid() const { return m_valid; }
    // An empty text when the value is missing or the record is not valid.
    CStringBuffer GetProductName() const;
    CStringBuffer GetProductVersion() const;
    CStringBuffer GetComments() const;
    CStringBuffer GetFileDescription() const;
    CStringBuffer GetFileVersion() const;
    CStringBuffer GetLegalCopyright() const;

private:
    CStringBuffer GetValue(const char* format) const;

    std::string m_record;
    BOOL m_valid = FALSE;
    CStringBuffer m_prefix;
};
