// The Overview page (dialog 125) of the outgoing fax property sheet.
#pragma once

#include "browser/QueueRecord.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/PropertyPage.h"

class CSendPropertiesPage1 : public CPropertyPage {
public:
    static constexpr UINT kDialogId = 125;

    // The record is the sheet's, shared by its pages; it outlives the page.
    CSendPropertiesPage1(CQueueRecord& record, QWidget* parent = nullptr)
        : CPropertyPage(
              kDialogId, [&record] { return CFaxPropertyTexts::GetSendOverview(record); }, parent)
    {
    }
};
