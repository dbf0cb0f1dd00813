/*
 * Supplies the program's texts as one table of numbered strings, wrapped in a module object that
 * is handed out by reference. Texts that belong to a command carry the command's number, such as
 * 57607 for ID_FILE_PRINT, so a renumbered command needs its string moved too. In those texts a
 * newline, where there is one, parts the long prompt from a short name; in messages such as 118 it
 * is a plain line break. %1 and %2 mark places for values that are put in later.
 */
#include "resources/OrvaneModule.h"

#include <iterator>

namespace {

// Sorted by id.
const Platform::CStringTableEntry kStrings[] = {
    {102, "Pending"},
    {103, "Select the columns to be displayed"},
    {104, "Folder properties"},
    {105, "New Query"},
    {109, "Sent"},
    {110, "Read"},
    {111, "Unread"},
    {112, "Failed"},
    {118, "Unable to send record with %1 - %2\nDo you wish to continue sending?"},
    {119, "Unable to resubmit record with %1 - %2\nDo you wish to continue resubmitting?"},
    {128, "Parvex Queue Manager\n\nOrvane\n\n\nOrvane.Document\nOrvane Document"},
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
    {57344, "Parvex Queue Manager"},
    {57345, "For Help, press F1"},
    // The standard prompts of the platform's commands.
    {57600, "Create a new query in the selected folder\nNew Query"},  // the program's own
    {57601, "Open an existing document\nOpen"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {57606, "Change the printer and printing options\nPrint Setup"},
    {57607, "Print the active document\nPrint"},
    {57609, "Display full pages\nPrint Preview"},
    {57616, "Open this document"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57643, "Undo the last action\nUndo"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application\nExit"},
    {57667, "List Help topics\nHelp Topics"},
    {57669, "Display help for clicked on buttons, menus and windows\nHelp"},
    {57670, "Display help for current task or command\nHelp"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59142, "0 of 0"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
};

// The module points at the table instead of copying it, and the count comes from the array, so a
// new string only has to be inserted at its place in id order. String 57344 repeats kProgramTitle
// from the header; nothing ties the two together, so they have to be changed together.
const Platform::CModule kModule = {"Orvane", kStrings, std::size(kStrings), &kStrings};

}  // namespace

// The reference is to a constant with static storage, so it may be kept for as long as the program
// runs.
const Platform::CModule& GetOrvaneModule()
{
    return kModule;
}
