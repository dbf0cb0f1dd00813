// orvane-query's entry point: the program's module, settings file and locale, then the command.

#include "cli/QueryCommand.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "platform/StandardDescriptors.h"
#include "platform/Process.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "storage/ProgramFolders.h"

int main(int argc, char** argv)
{
    Platform::ProtectStandardDescriptors();
    RecordOwnModule(&GetOrvaneModule());
    // Drive letters of stored table paths resolve through the window's settings file, which the
    // window's folders name: beside the programs, or the user's own when installed.
    Platform::SetSettingsFilePath(CProgramFolders::FromEnvironment(Platform::GetProgramPath()).GetSettingsFile().c_str());
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    // The rows come out as the same bytes on every system.
    Platform::UseBinaryStandardOutput();
    CQueryCommand command;
    return command.Run(argc, argv);
}
