#include "platform/MimeDatabase.h"

// Windows keeps its types in the registry, by extension; there is no shared MIME database.
namespace Platform {

std::vector<std::string> GetMimeDataDirectories()
{
    return {};
}

}  // namespace Platform
