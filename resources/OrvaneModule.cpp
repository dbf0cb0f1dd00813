#include "resources/OrvaneModule.h"

#include <iterator>

namespace {

// Sorted by id.
const Platform::CStringTableEntry kStrings[] = {
    {102, "Pending"},
    {103, "Select the columns to be displayed"},
    {104, "Folder properties"},
    {109, "Sent"},
    {110, "Read"},
    {111, "Unread"},
    {112, "Failed"},
    {118, "Unable to send record with %1 - %2\nDo you wish to continue sending?"},
    {119, "Unable to resubmit record with %1 - %2\nDo you wish to continue resubmitting?"},
    {131, "incoming.rpt"},
    {132, "outgoing.rpt"},
    {191, "Outgoing"},
    {192, "Incoming"},
    {193, "(None)"},
    {194, "All"},
    {601, "Extra Quiet"},
    {602, "Very Quiet"},
    {603, "Quiet"},
    {604, "Noise Acceptable"},
    {605, "Noisy"},
    {606, "Bad Noise"},
    {620, "High"},
    {621, "Average"},
    {622, "Marginal"},
    {640, "Marginal"},
    {641, "Weak"},
    {642, "Acceptable"},
    {643, "Good"},
    {644, "Strong"},
    {645, "Very Strong"},
    {650, "Yes"},
    {651, "No"},
    {652, "Routine"},
    {653, "Urgent"},
    {654, "Immediate"},
    {655, "Normal"},
    {660, "Fax"},
    {661, "Binary"},
    {662, "Fine"},
    {663, "Standard"},
    {664, "%1 version %2"},
    {665, "Report formula \"%1\" is incorrect"},
    {32772, "Refresh current folder contents"},
    {32773, "Query with new data"},
    {32779, "Add/Remove columns"},
    {32783, "Edit current selection's properties"},
    {32784, "Rename current selection"},
    {32785, "Report on current folder contents"},
    {32790, "Print properties for current selection"},
    {57345, "For Help, press F1"},
    {57607, "Print the active document\nPrint"},
    {57664, "Display program information, version number and copyright\nAbout"},
};

const Platform::CModule kModule = {"Orvane", kStrings, std::size(kStrings), &kStrings};

}  // namespace

const Platform::CModule& GetOrvaneModule()
{
    return kModule;
}
