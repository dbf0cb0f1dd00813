/*
 * Holds the two fixed field lists of the fax queue tables and applies them to writers and value
 * sets. A CQueueLayout is only a pointer to one of the lists, chosen by its kind, so it is cheap
 * to make and copy. AddFields and OrderValues walk the same list, which keeps values lined up with
 * the descriptors of a table.
 */
#include "tools/QueueLayout.h"

#include <cstring>

#include "tools/DbfWriter.h"

namespace {

constexpr int kFileLength = 200;

// The order here is the order of the fields in the file, and each DATE must stay directly before
// its TIME. The width of N_PAGES also sets the simulator's page limit: 4 digits allow 9999.
const std::vector<CQueueField> kSendFields = {
    {"IDENT", 'C', 20},       {"PRI_DEST", 'C', 40},    {"ALT_DEST", 'C', 40},
    {"ACT_DEST", 'C', 40},    {"SENDER_1", 'C', 40},    {"SENDER_2", 'C', 40},
    {"SEND_TO_1", 'C', 40},   {"SEND_TO_2", 'C', 40},   {"SUBJECT", 'C', 60},
    {"USER_ID", 'C', 20},     {"USER_TYPE", 'C', 10},   {"ACCOUNT", 'C', 20},
    {"PRIORITY", 'C', 1},     {"DEFERRED", 'L', 1},     {"SUB_DATE", 'D', 8},
    {"SUB_TIME", 'C', 6},     {"ACC_DATE", 'D', 8},     {"ACC_TIME", 'C', 6},
    {"DEF_DATE", 'D', 8},     {"DEF_TIME", 'C', 6},     {"TRY_1_DATE", 'D', 8},
    {"TRY_1_TIME", 'C', 6},   {"COMP_DATE", 'D', 8},    {"COMP_TIME", 'C', 6},
    {"STATUS", 'C', 6},       {"N_TRIES", 'N', 3},      {"N_PAGES", 'N', 4},
    {"PAGES_SENT", 'N', 4},   {"DURATION", 'N', 6},     {"SPEED", 'N', 6},
    {"SIG_QUAL", 'N', 6},     {"SIG_STRGTH", 'N', 6},   {"SIG_NOISE", 'N', 6},
    {"CALL_COST", 'N', 8},    {"TX_LINE", 'C', 4},      {"TX_SERVER", 'C', 15},
    {"SEND_CSID", 'C', 20},   {"RESOLUTION", 'L', 1},   {"CIU_FILE", 'C', kFileLength},
    {"SEND_FILE", 'C', kFileLength}, {"ARCH_FILE", 'C', kFileLength},
    {"KEY_FILE", 'C', kFileLength},  {"COVER_FILE", 'C', 40}, {"SEND_TYPE", 'C', 10},
    {"HEADER", 'C', 60},      {"ADDRESSES", 'N', 3},    {"MSN", 'C', 20},
    {"NOTIFY", 'L', 1},       {"NOTIFIED", 'L', 1},     {"BUSY", 'N', 3},
    {"DELAYED", 'L', 1},      {"PROTOCOL", 'C', 1},     {"REMOTENODE", 'C', 20},
    {"MRG_NAME", 'C', 40},    {"REPT_FILE", 'C', kFileLength},
    {"DIST_FILE", 'C', kFileLength},
};

const std::vector<CQueueField> kReceiveFields = {
    {"RECV_DATE", 'D', 8},  {"RECV_TIME", 'C', 6},   {"RECV_CSID", 'C', 20},
    {"RECV_FILE", 'C', kFileLength}, {"PAGES", 'N', 4}, {"DURATION", 'N', 6},
    {"SPEED", 'N', 6},      {"STATUS", 'C', 6},      {"VIEWED", 'L', 1},
    {"R_DIGITS", 'C', 10},  {"MSN", 'C', 20},        {"RX_LINE", 'C', 4},
    {"RX_SERVER", 'C', 15}, {"PROTOCOL", 'C', 1},    {"SIG_QUAL", 'N', 6},
    {"SIG_STRGTH", 'N', 6}, {"SIG_NOISE", 'N', 6},   {"USER_ID", 'C', 20},
    {"USER_TYPE", 'C', 10},
};

}  // namespace

// The lists live as long as the program, so the pointer stays valid in copies of the layout.
CQueueLayout::CQueueLayout(Kind kind)
    : m_kind(kind), m_fields(kind == Kind::Send ? &kSendFields : &kReceiveFields)
{
}

const CQueueField* CQueueLayout::FindField(const char* name) const
{
    for (const CQueueField& field : *m_fields) {
        // Exact and case-sensitive. The merged names, such as SUB_DATE/TIME, are not descriptors
        // and give null.
        if (strcmp(field.name, name) == 0)
            return &field;
    }
    return nullptr;
}

int CQueueLayout::GetFileFieldLength()
{
    return kFileLength;
}

void CQueueLayout::AddFields(CDbfWriter& writer) const
{
    for (const CQueueField& field : *m_fields)
        writer.AddField(field.name, field.type, field.length);
}

std::vector<std::string> CQueueLayout::OrderValues(const CQueueValues& values) const
{
    std::vector<std::string> ordered;
    ordered.reserve(m_fields->size());
    for (const CQueueField& field : *m_fields) {
        // A value whose name is not in the layout is dropped without notice, so a misspelt name
        // shows up only as a blank field.
        const auto value = values.find(field.name);
        ordered.push_back(value == values.end() ? std::string() : value->second);
    }
    return ordered;
}

BOOL CQueueLayout::CreateTable(const char* path) const
{
    CDbfWriter writer;
    AddFields(writer);
    // The empty list means no records: the file holds just the field descriptions, ready for
    // appending.
    return writer.Write(path, {});
}
