#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

class Desktop;
class DesktopFolderChooser;

// A folder chooser that is up, attached to a window: folders only, one at
// a time, with `message` in view and `prompt` on the confirming button.
//
// The desktop's own chooser is asked for first (its places, recent folders
// and search, in its own process); where the desktop offers none, or gives
// no answer within Desktop::folderChooserAnswerLimit(), Qt's dialog comes up instead, as a
// window-modal dialog of the parent window, with `message` above its file
// view. The desktop's choosers have no place for a message but their title,
// which shows it whole only where the chooser is wide enough (KDE's, not
// GNOME's): while one is up, the caller keeps the message in view as well
// (showsMessage()).
//
// The chooser opens where the user keeps images, whatever the process's
// working folder: the folder confirmed last time (remembered per user in
// the user defaults before the completion runs; a cancel is not
// remembered), else the user's Pictures folder, else the home folder. A
// remembered folder that is gone is passed over.
//
// The object lives while the chooser is up and deletes itself when it
// ends, after the completion has run.
class FolderChooser : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(std::optional<QUrl>)>;

    ~FolderChooser() override;

    // Ends the chooser without an answer, at once: the completion does not
    // run. For a window that goes away while its chooser is up.
    void close();

    // Qt's dialog while it is the chooser that is up; null while the
    // desktop's is asked for or shown.
    QDialog *dialog() const { return m_dialog.data(); }

    // Whether the chooser shows the message itself: Qt's dialog does.
    bool showsMessage() const { return m_dialog; }

signals:
    // Qt's dialog came up in place of the desktop's chooser.
    void dialogOpened();

private:
    friend FolderChooser *chooseFolder(Desktop &, QWidget &, const QString &, const QString &, Completion);
    FolderChooser(Desktop &desktop, QWidget &parent, const QString &message, const QString &prompt,
                  Completion completion);

    void start();
    void openQtDialog();
    void end(std::optional<QUrl> folder);

    Desktop &m_desktop;
    QWidget &m_parent;
    QString m_message;
    QString m_prompt;
    Completion m_completion;
    QPointer<DesktopFolderChooser> m_desktopChooser;
    QPointer<QDialog> m_dialog;
    bool m_ended = false;
};

// Puts up a folder chooser attached to `parent`, the desktop's from
// `desktop` where it has one, and returns at once.
// `completion` runs on the main thread when the chooser ends, with the
// chosen folder (a local file URL) on confirm and nothing on cancel. An
// answer that names no existing local folder (isChosenFolder) counts as a
// cancel, and so does a desktop chooser whose portal goes away before it
// answers.
FolderChooser *chooseFolder(Desktop &desktop, QWidget &parent, const QString &message, const QString &prompt,
                            FolderChooser::Completion completion);

} // namespace platform
