/*
 * Renders the window to a PNG file named by the environment, then ends the process.
 * runSnapshotMode drives it: the optional drag-over look must be in place before the capture.
 */
#include "KeloDrop/Snapshot.h"

#include "KeloDrop/DragGhost.h"
#include "KeloDrop/DropView.h"
#include "platform/application/Application.h"
#include "platform/drawing/WindowCapture.h"
#include "platform/files/ReplaceFile.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

std::optional<QByteArray> snapshotPath()
{
    // Tested separately because qgetenv alone returns an empty array for both an unset and an
    // empty variable.
    if (!qEnvironmentVariableIsSet("KELO_DROP_SNAPSHOT"))
        return std::nullopt;
    return qgetenv("KELO_DROP_SNAPSHOT");
}

bool snapshotHot()
{
    return qgetenv("KELO_DROP_SNAPSHOT_HOT") == "1";
}

void showDragOver(QWidget &window, DropView &dropTarget)
{
    dropTarget.setHot(true);
    // The ghost's place depends on the drop target's final geometry.
    if (window.layout())
        window.layout()->activate();

    // This is the ghost's lower-left corner; subtracting its height of 120 below puts its top 58
    // points above the target's bottom edge.
    const QPoint bottomLeft = dropTarget.mapTo(&window, QPoint(dropTarget.width() - 125, dropTarget.height() + 62));
    auto *ghost = new QLabel(&window);
    ghost->setObjectName(QStringLiteral("dragGhost"));
    ghost->setPixmap(dragGhost(window.devicePixelRatioF()));
    ghost->setGeometry(QRect(bottomLeft - QPoint(0, DragGhostSize.height()), DragGhostSize));
    ghost->show();
    ghost->raise();
}

bool snapshot(QWidget &window, const QByteArray &path)
{
    const QByteArray png = platform::encodePng(platform::captureWindow(window));
    // An empty encoding stops here, before the existing file is touched.
    return !png.isEmpty() && platform::replaceRegularFile(path.constData(), png.constData(), size_t(png.size()));
}

void runSnapshotMode(QWidget &window, DropView &dropTarget, const QByteArray &path)
{
    if (snapshotHot())
        showDragOver(window, dropTarget);
    snapshot(window, path);
    platform::terminate();
}
