// The outgoing fax property sheet "Send Properties": the Overview, Transmission, Files and
// Times pages of one sent or pending fax, read-only. The caller owns the record object and
// deletes it after the sheet has closed; the sheet's result is of no consequence.
#pragma once

#include "browser/SendRecord.h"
#include "properties/PropertySheet.h"

class CSendProperties : public CPropertySheet {
public:
    CSendProperties(QWidget* parent, CSendRecord& record);
};
