#include "platform/desktop/FolderChooser.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopFolderChooser.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/ChosenFolder.h"
#include "platform/text/PhraseLabel.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace platform {

namespace {

const QString LastFolderKey = QStringLiteral("folderChooser/lastChosenFolder");

bool isFolder(const QByteArray &path)
{
    struct stat st{};
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The remembered folder is kept as its file URI, percent-encoded byte for
// byte, so a name that is not UTF-8 comes back as it was chosen; a value
// remembered as a plain path (before URIs were kept) is read as that path.
QString rememberedForm(const QUrl &folder)
{
    return QString::fromLatin1(folder.toEncoded());
}

QByteArray rememberedFolder()
{
    const QString remembered = stringForKey(LastFolderKey);
    if (!remembered.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QFile::encodeName(remembered);
    const QUrl url = QUrl::fromEncoded(remembered.toLatin1(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// The folder's own bytes.
QByteArray firstFolder()
{
    if (const QByteArray remembered = rememberedFolder(); isFolder(remembered))
        return remembered;
    // The XDG user directory; Qt names ~/Pictures when none is configured,
    // whether it exists or not.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (isFolder(QFile::encodeName(pictures)))
        return QFile::encodeName(pictures);
    return QFile::encodeName(QDir::homePath());
}

} // namespace

FolderChooser::FolderChooser(Desktop &desktop, QWidget &parent, const QString &message, const QString &prompt,
                             Completion completion)
    : QObject(&parent)
    , m_desktop(desktop)
    , m_parent(parent)
    , m_message(message)
    , m_prompt(prompt)
    , m_completion(std::move(completion))
{
    setObjectName(QStringLiteral("folderChooserRequest"));
}

FolderChooser::~FolderChooser()
{
    if (m_desktopChooser)
        m_desktopChooser->close();
}

void FolderChooser::start()
{
    m_desktopChooser = m_desktop.askFolderChooser(
        m_parent, {m_message, m_prompt, firstFolder(), m_desktop.folderChooserAnswerLimit()}, this);
    if (!m_desktopChooser) {
        openQtDialog();
        return;
    }
    connect(m_desktopChooser, &DesktopFolderChooser::chosen, this, [this](const QUrl &folder) { end(folder); });
    connect(m_desktopChooser, &DesktopFolderChooser::cancelled, this, [this] { end(std::nullopt); });
    connect(m_desktopChooser, &DesktopFolderChooser::unavailable, this, [this] {
        m_desktopChooser->deleteLater();
        m_desktopChooser = nullptr;
        openQtDialog();
    });
}

void FolderChooser::openQtDialog()
{
    // QFileDialog has no message line of its own, so the file view sits in a
    // small dialog of ours under the message.
    auto *sheet = new QDialog(&m_parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setObjectName(QStringLiteral("folderChooser"));

    auto *files = new QFileDialog(sheet);
    files->setWindowFlags(Qt::Widget);
    files->setSizeGripEnabled(false);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setFileMode(QFileDialog::Directory);
    files->setOption(QFileDialog::ShowDirsOnly);
    files->setLabelText(QFileDialog::Accept, m_prompt);
    files->setDirectory(QFile::decodeName(firstFolder()));

    auto *note = new PhraseLabel(m_message, sheet);
    note->setObjectName(QStringLiteral("folderChooserMessage"));

    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(note);
    layout->addWidget(files, 1);
    sheet->setWindowTitle(files->windowTitle());

    QObject::connect(files, &QFileDialog::finished, sheet, &QDialog::done);
    QObject::connect(sheet, &QDialog::finished, this, [this, files](int result) {
        const QList<QUrl> chosen = files->selectedUrls();
        end(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QUrl>(chosen.first()) : std::nullopt);
    });
    m_dialog = sheet;
    sheet->open();
    emit dialogOpened();
}

void FolderChooser::end(std::optional<QUrl> folder)
{
    if (m_ended)
        return;
    m_ended = true;
    m_desktopChooser = nullptr;
    deleteLater();
    // Whichever chooser answered, an answer that names no local folder (a
    // file, a device, a name cut by a NUL, a path that climbs with "..")
    // ends the choice as a cancel does.
    if (folder && !isChosenFolder(*folder))
        folder.reset();
    // Remembered before the completion, which may well end the process.
    if (folder)
        setString(LastFolderKey, rememberedForm(*folder));
    m_completion(std::move(folder));
}

void FolderChooser::close()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_desktopChooser)
        m_desktopChooser->close();
    m_desktopChooser = nullptr;
    if (m_dialog) {
        // Ends it as a cancel would, without the completion.
        m_dialog->disconnect(this);
        m_dialog->reject();
    }
    deleteLater();
}

FolderChooser *chooseFolder(Desktop &desktop, QWidget &parent, const QString &message, const QString &prompt,
                            FolderChooser::Completion completion)
{
    auto *chooser = new FolderChooser(desktop, parent, message, prompt, std::move(completion));
    chooser->start();
    return chooser;
}

} // namespace platform
