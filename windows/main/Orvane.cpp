// The queue manager's entry point.

#include "platform/StandardDescriptors.h"
#include "windows/frame/PxQueueApp.h"

// Both paths leave through ExitInstance, with EXIT_FAILURE or Run's result; the standard
// descriptors are protected before the application exists.
int main(int argc, char** argv)
{
    Platform::ProtectStandardDescriptors();
    CPxQueueApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitInstance(EXIT_FAILURE);
    return app.ExitInstance(app.Run());
}
