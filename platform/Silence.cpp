/*
 * Installs a handler that throws away each Qt message, then leaves the remaining output to
 * quietProcess().
 */
#include "platform/Silence.h"

#include "platform/Quiet.h"

#include <QtGlobal>

namespace platform {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void prepareProcess()
{
    qInstallMessageHandler(dropMessage);
    quietProcess();
}

} // namespace platform
