// The enabling (and check mark) a command target reports for one command at idle time.
#pragma once

#include "platform/Types.h"

class CCommandState {
public:
    void Enable(BOOL enabled) { m_enabled = enabled; }
    // Makes the command a checked or unchecked toggle (Toolbar, Status Bar).
    void SetCheck(BOOL checked)
    {
        m_checkable = TRUE;
        m_checked = checked;
    }
    BOOL IsEnabled() const { return m_enabled; }
    BOOL IsCheckable() const { return m_checkable; }
    BOOL IsChecked() const { return m_checked; }

private:
    BOOL m_enabled = FALSE;
    BOOL m_checkable = FALSE;
    BOOL m_checked = FALSE;
};
