/*
 * Shows a window-modal folder dialog with a message above an embedded file view, and hands the
 * chosen folder, or none, to the completion when it finishes.
 */
#include "platform/FolderChooser.h"

#include "platform/PhraseLabel.h"

#include <QDialog>
#include <QFileDialog>
#include <QVBoxLayout>

namespace platform {

QDialog *chooseFolder(QWidget &parent, const QString &message, const QString &prompt,
                      std::function<void(std::optional<QUrl>)> completion)
{
    // QFileDialog has no message line of its own, so the file view sits in a
    // small dialog of ours under the message.
    auto *sheet = new QDialog(&parent);
    // The sheet deletes itself and its children on closing, so the returned pointer must not be
    // used after that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setObjectName(QStringLiteral("folderChooser"));

    auto *files = new QFileDialog(sheet);
    // Drops the dialog's window flag so that it sits in the layout like a plain widget.
    files->setWindowFlags(Qt::Widget);
    files->setSizeGripEnabled(false);
    // A native dialog would be a window of its own and could not be embedded.
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setFileMode(QFileDialog::Directory);
    files->setOption(QFileDialog::ShowDirsOnly);
    files->setLabelText(QFileDialog::Accept, prompt);

    auto *note = new PhraseLabel(message, sheet);
    note->setObjectName(QStringLiteral("folderChooserMessage"));

    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(note);
    layout->addWidget(files, 1);
    sheet->setWindowTitle(files->windowTitle());

    // Accepting or cancelling the inner view ends the sheet with the same result, which then
    // triggers the handler below.
    QObject::connect(files, &QFileDialog::finished, sheet, &QDialog::done);
    QObject::connect(sheet, &QDialog::finished, sheet, [files, completion = std::move(completion)](int result) {
        const QList<QUrl> chosen = files->selectedUrls();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            completion(chosen.first());
        else
            completion(std::nullopt);
    });
    sheet->open();
    return sheet;
}

} // namespace platform
