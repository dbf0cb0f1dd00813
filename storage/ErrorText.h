// The text for a message number: bits 16-27 name the source (0 the system's messages, 1 the
// string table of the module that holds the code), the low 16 bits the text. "%1" and "%2" are
// replaced by the insert texts when inserts are given. Keeps the last-error value.
#pragma once

#include "storage/StringBuffer.h"

class CErrorText : public CStringBuffer {
public:
    explicit CErrorText(DWORD messageNumber);
    CErrorText(DWORD messageNumber, const char* insert1);
    CErrorText(DWORD messageNumber, const char* insert1, const char* insert2);

private:
    void Build(DWORD messageNumber, int insertCount, const char* insert1, const char* insert2);
};
