// Walks a window as assistive technology and a keyboard user meet it: what Qt's accessible
// interfaces of its widgets give (QAccessible, which the platform's accessibility bridge reads),
// and where the keys lead. Each walk returns its faults, one line each, naming the control; a
// window with tab widgets is walked on every page of each.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QDialog;
class QWidget;

// The window must be shown. Each visible text is exposed: a label is read as the text it shows
// now (a fixed name would not follow it), a button as its text, a group box as its title, an
// edit, a combo box, tabs, menus, headers and the rows in sight as their texts. A control that
// a label names (its buddy) is read as that label, without the ampersand; a label ending in ":"
// names its control; every control that takes the focus, and every button, has a name.
std::vector<std::string> FindReadingFaults(QWidget& window);

// The dialog is shown (if it is not) and made active. Tab goes round every control that takes
// it, in reading order (top to bottom, left to right, by geometry: a control beside a taller
// one reads before what lies below both); each mnemonic belongs to one control of what is in
// sight and lands on it (the focus on a label's buddy; a button, group box or tab given the
// key, whose command does not run); one button is the default, the accepting one of a button
// box; Ctrl+Tab turns the pages of a tab widget. Last, Escape must close the dialog: it is
// rejected when the walk returns.
std::vector<std::string> FindKeyboardFaults(QDialog& dialog);

// The name assistive technology reads for the widget.
QString AccessibleName(QWidget* widget);

// The faults as lines for a test's message.
std::string JoinFaults(const std::vector<std::string>& faults);
