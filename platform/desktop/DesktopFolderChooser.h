#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace platform {

// What FolderChooser asks of the desktop's own chooser.
struct FolderChooserRequest {
    // The chooser's title.
    QString message;
    QString prompt;
    // The folder's own bytes, which need not be UTF-8.
    QByteArray startFolder;
    // No answer within this: the desktop has no chooser to give.
    std::chrono::milliseconds answerLimit;
};

// The desktop's own folder chooser, asked for on behalf of FolderChooser
// (Desktop::askFolderChooser). Emits exactly one of its signals, never
// before the call that made it has returned, unless close() comes first.
class DesktopFolderChooser : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the chooser down without an answer; no signal follows.
    virtual void close() = 0;

signals:
    void chosen(const QUrl &folder);
    void cancelled();
    // The desktop offers no chooser, or did not answer in time.
    void unavailable();
};

} // namespace platform
