// The Times page (dialog 5032) of the outgoing fax property sheet.
#pragma once

#include "browser/QueueRecord.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/PropertyPage.h"

class CSendPropertiesPage4 : public CPropertyPage {
public:
    static constexpr UINT kDialogId = 5032;

    // The record is the sheet's, shared by its pages; it outlives the page.
    CSendPropertiesPage4(CQueueRecord& record, QWidget* parent = nullptr)
        : CPropertyPage(
              kDialogId, [&record] { return CFaxPropertyTexts::GetSendTimes(record); }, parent)
    {
    }
};
