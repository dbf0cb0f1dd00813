// The Transmission page (dialog 5034) of the incoming fax property sheet.
#pragma once

#include "browser/QueueRecord.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/PropertyPage.h"

class CReceivePropertiesPage2 : public CPropertyPage {
public:
    static constexpr UINT kDialogId = 5034;

    // The record is the sheet's, shared by its pages; it outlives the page.
    CReceivePropertiesPage2(CQueueRecord& record, QWidget* parent = nullptr)
        : CPropertyPage(
              kDialogId, [&record] { return CFaxPropertyTexts::GetReceiveTransmission(record); }, parent)
    {
    }
};
