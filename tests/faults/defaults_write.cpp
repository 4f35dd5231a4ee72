// The picker's write of the user defaults on its own: remembers argv[1] as
// the folder last chosen, exactly as the picker does once the chooser is
// confirmed, and ends as the picker does. The process is quieted first, so
// a signal ends it as it ends the picker.
#include "platform/application/Application.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/process/Ending.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    platform::prepareProcess();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KeloDrop"));
    platform::setString(QStringLiteral("folderChooser/lastChosenFolder"), QString::fromUtf8(argc > 1 ? argv[1] : ""));
    platform::terminate();
}
