#include "platform/desktop/FolderChooser.h"

#include "platform/desktop/UserDefaults.h"
#include "platform/text/PhraseLabel.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace platform {

namespace {

const QString LastFolderKey = QStringLiteral("folderChooser/lastChosenFolder");

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString firstFolder()
{
    if (const QString remembered = stringForKey(LastFolderKey); isFolder(remembered))
        return remembered;
    // The XDG user directory; Qt names ~/Pictures when none is configured,
    // whether it exists or not.
    if (const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); isFolder(pictures))
        return pictures;
    return QDir::homePath();
}

} // namespace

QDialog *chooseFolder(QWidget &parent, const QString &message, const QString &prompt,
                      std::function<void(std::optional<QUrl>)> completion)
{
    // QFileDialog has no message line of its own, so the file view sits in a
    // small dialog of ours under the message.
    auto *sheet = new QDialog(&parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setObjectName(QStringLiteral("folderChooser"));

    auto *files = new QFileDialog(sheet);
    files->setWindowFlags(Qt::Widget);
    files->setSizeGripEnabled(false);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setFileMode(QFileDialog::Directory);
    files->setOption(QFileDialog::ShowDirsOnly);
    files->setLabelText(QFileDialog::Accept, prompt);
    files->setDirectory(firstFolder());

    auto *note = new PhraseLabel(message, sheet);
    note->setObjectName(QStringLiteral("folderChooserMessage"));

    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(note);
    layout->addWidget(files, 1);
    sheet->setWindowTitle(files->windowTitle());

    QObject::connect(files, &QFileDialog::finished, sheet, &QDialog::done);
    QObject::connect(sheet, &QDialog::finished, sheet, [files, completion = std::move(completion)](int result) {
        const QList<QUrl> chosen = files->selectedUrls();
        if (result == QDialog::Accepted && !chosen.isEmpty()) {
            // Before the completion, which may well end the process.
            setString(LastFolderKey, chosen.first().toLocalFile());
            completion(chosen.first());
        } else {
            completion(std::nullopt);
        }
    });
    sheet->open();
    return sheet;
}

} // namespace platform
