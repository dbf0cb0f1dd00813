// The Transmission page (dialog 124) of the outgoing fax property sheet.
#pragma once

#include "browser/QueueRecord.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/PropertyPage.h"

class CSendPropertiesPage2 : public CPropertyPage {
public:
    static constexpr UINT kDialogId = 124;

    // The record is the sheet's, shared by its pages; it outlives the page.
    CSendPropertiesPage2(CQueueRecord& record, QWidget* parent = nullptr)
        : CPropertyPage(
              kDialogId, [&record] { return CFaxPropertyTexts::GetSendTransmission(record); }, parent)
    {
    }
};
