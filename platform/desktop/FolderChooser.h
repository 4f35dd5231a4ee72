#pragma once

#include <QUrl>

#include <functional>
#include <optional>

class QDialog;
class QString;
class QWidget;

namespace platform {

// Puts up a folder chooser as a window-modal dialog attached to `parent`:
// folders only, one at a time, `message` shown above the file view and
// `prompt` on the confirming button. Returns at once. `completion` runs on
// the main thread when the dialog ends, with the chosen folder on confirm
// and nothing on cancel. Returns the dialog so that callers (and tests) can
// reach it while it is up; it deletes itself when it ends.
//
// Like the system's open panel, the chooser opens where the user keeps
// images, whatever the process's working folder: the folder confirmed
// last time (remembered per user in the user defaults before `completion`
// runs; a cancel is not remembered), else the user's Pictures folder, else
// the home folder. A remembered folder that is gone is passed over.
QDialog *chooseFolder(QWidget &parent, const QString &message, const QString &prompt,
                      std::function<void(std::optional<QUrl>)> completion);

} // namespace platform
