// The Overview page (dialog 5033) of the incoming fax property sheet.
#pragma once

#include "browser/QueueRecord.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/PropertyPage.h"

class CReceivePropertiesPage1 : public CPropertyPage {
public:
    static constexpr UINT kDialogId = 5033;

    // The record is the sheet's, shared by its pages; it outlives the page.
    CReceivePropertiesPage1(CQueueRecord& record, QWidget* parent = nullptr)
        : CPropertyPage(
              kDialogId, [&record] { return CFaxPropertyTexts::GetReceiveOverview(record); }, parent)
    {
    }
};
