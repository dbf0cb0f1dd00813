// The incoming fax property sheet "Receive Properties": the Overview and Transmission pages of
// one received fax, read-only. The caller owns the record object and deletes it after the
// sheet has closed; the sheet's result is of no consequence.
#pragma once

#include "browser/ReceiveRecord.h"
#include "properties/PropertySheet.h"

class CReceiveProperties : public CPropertySheet {
public:
    CReceiveProperties(QWidget* parent, CReceiveRecord& record);
};
