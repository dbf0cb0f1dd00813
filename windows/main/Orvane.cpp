// The queue manager's entry point.

#include "windows/PxQueueApp.h"

int main(int argc, char** argv)
{
    CPxQueueApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitInstance(EXIT_FAILURE);
    return app.ExitInstance(app.Run());
}
