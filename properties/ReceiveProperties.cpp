/*
 * Builds the sheet from two pages in tab order, which keep a reference to the same record and read
 * it again at every show.
 */
#include "properties/ReceiveProperties.h"

#include "properties/ReceivePropertiesPage1.h"
#include "properties/ReceivePropertiesPage2.h"

CReceiveProperties::CReceiveProperties(QWidget* parent, CReceiveRecord& record)
    : CPropertySheet(tr("Receive Properties"), parent)
{
    AddPage(new CReceivePropertiesPage1(record), tr("Overview"));
    AddPage(new CReceivePropertiesPage2(record), tr("Transmission"));
}
