/*
 * Builds the sheet from four pages in tab order, which share one record by reference. They refresh
 * their labels at every show; the Files page also loads the key file's message at its first.
 */
#include "properties/SendProperties.h"

#include "properties/SendPropertiesPage1.h"
#include "properties/SendPropertiesPage2.h"
#include "properties/SendPropertiesPage3.h"
#include "properties/SendPropertiesPage4.h"

CSendProperties::CSendProperties(QWidget* parent, CSendRecord& record)
    : CPropertySheet(tr("Send Properties"), parent)
{
    AddPage(new CSendPropertiesPage1(record), tr("Overview"));
    AddPage(new CSendPropertiesPage2(record), tr("Transmission"));
    AddPage(new CSendPropertiesPage3(record), tr("Files"));
    AddPage(new CSendPropertiesPage4(record), tr("Times"));
}
