// orvane-report's entry point: the program's module, settings file and locale, Qt's offscreen
// platform unless another is asked for (cron has no display), then the command.

#include <QGuiApplication>

#include <cstdio>

#include "cli/ReportCommandLine.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "platform/StandardDescriptors.h"
#include "reportengine/QtReportRenderer.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "storage/ProgramFolders.h"

namespace {

// Qt's notes about its environment (no runtime directory under cron, and so on) are not the
// report's business; only its errors reach standard error.
void ForwardQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "orvane-report: %s\n", message.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file: a closed standard descriptor must not become a table's.
    Platform::ProtectStandardDescriptors();
    RecordOwnModule(&GetOrvaneModule());
    // Drive letters of stored table paths resolve through the window's settings file, which the
    // window's folders name: beside the programs, or the user's own when installed.
    Platform::SetSettingsFilePath(CProgramFolders::FromEnvironment(Platform::GetProgramPath()).GetSettingsFile().c_str());
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(ForwardQtErrors);
    // Qt takes its own options out of argv; the command sees what is left.
    QGuiApplication application(argc, argv);
    CQtReportRenderer renderer;
    CReportCommandLine command;
    return command.Run(argc, argv, renderer);
}
