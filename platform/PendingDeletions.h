// The pending-deletions list of the settings file (section "PendingDeletions"): paths to delete
// when the program next starts, for systems and users that cannot ask the system to do it.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

// Adds the native path to the list unless it is there already.
BOOL AddPendingDeletion(const std::string& nativePath);

}  // namespace Platform
