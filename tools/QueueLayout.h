// The fax server's field layout of its queue tables: the send layout of the pending queue
// pending.dbf and the send log, and the receive layout of the receive log. Each ...DATE field is
// followed by its 6-character ...TIME field (the engine merges the pair into ...DATE/TIME),
// STATUS is a text holding the decimal status code, counts and measurements are numbers, and
// file fields are long enough for full paths.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Types.h"

class CDbfWriter;

struct CQueueField {
    const char* name;
    char type;  // 'C', 'N', 'L' or 'D'
    int length;
};

// Values by descriptor name (SUB_DATE and SUB_TIME are two descriptors).
using CQueueValues = std::map<std::string, std::string>;

class CQueueLayout {
public:
    enum class Kind { Send, Receive };

    explicit CQueueLayout(Kind kind);

    Kind GetKind() const { return m_kind; }
    const std::vector<CQueueField>& GetFields() const { return *m_fields; }
    // The descriptor of that name, or null.
    const CQueueField* FindField(const char* name) const;
    // The length of the file name fields (CIU_FILE, SEND_FILE, RECV_FILE, ...).
    static int GetFileFieldLength();

    // Adds the layout's fields to a writer, in order.
    void AddFields(CDbfWriter& writer) const;
    // The values in descriptor order, blank where none is given.
    std::vector<std::string> OrderValues(const CQueueValues& values) const;
    // Creates an empty table of this layout (replacing a file that is there).
    BOOL CreateTable(const char* path) const;

private:
    Kind m_kind;
    const std::vector<CQueueField>* m_fields;
};
