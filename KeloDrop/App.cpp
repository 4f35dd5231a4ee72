#include "KeloDrop/App.h"

#include "KeloDrop/DropView.h"
#include "KeloDrop/Finish.h"
#include "KeloDrop/ProductName.h"
#include "KeloDrop/Snapshot.h"
#include "platform/application/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FolderChooser.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/TextLabel.h"
#include "platform/windows/Fronting.h"
#include "platform/windows/Placement.h"
#include "platform/windows/Windows.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

using platform::FontWeight;
using platform::SystemColor;

namespace {

const QString NoteText = QStringLiteral("選んだ画像は、その場で上書きします（絵はそのまま・元には戻せません）。\n"
                                        "フォルダを選ぶと、すぐ下の画像をまとめて消します。");
const QString ChooserMessage =
    QStringLiteral("記録を消したい画像が入ったフォルダを選んでください（すぐ下の PNG・JPG・WebP を上書きします）");
// The message where the note stands: two lines, broken between its phrases,
// no wider than the note.
const QString ChooserMessageInPicker =
    QStringLiteral("記録を消したい画像が入ったフォルダを選んでください\n（すぐ下の PNG・JPG・WebP を上書きします）");

} // namespace

App::App(platform::Desktop &desktop)
    : handOff(finish)
    , cancel(platform::terminate)
    , m_desktop(desktop)
{
}

App::~App() = default;

void App::applicationDidFinishLaunching()
{
    m_window = std::make_unique<QWidget>();
    QWidget &window = *m_window;
    platform::makeTitledClosableWindow(window, APP_NAME);
    platform::onWindowWillClose(window, [this] { windowWillClose(); });

    // The labels are centred and keep QLabel's own lines: the window takes
    // the size of its texts, so a label never needs to wrap; line breaks in
    // the text still start new lines.
    QLabel *heading = platform::textLabel(QStringLiteral("heading"), QStringLiteral("画像の見えない記録（メタデータ）を消します"),
                                          16, FontWeight::Bold, SystemColor::Label);
    heading->setAlignment(Qt::AlignCenter);
    m_dropView = new DropView;
    m_dropView->setFixedHeight(150);
    connect(m_dropView, &DropView::urlsDropped, this, [this](const QList<QUrl> &urls) { handOff(urls); });
    QLabel *orLabel = platform::textLabel(QStringLiteral("or"), QStringLiteral("または"), 12, FontWeight::Regular,
                                          SystemColor::SecondaryLabel);
    orLabel->setAlignment(Qt::AlignCenter);
    m_folderButton = new QPushButton(QStringLiteral("フォルダを選ぶ…"));
    m_folderButton->setFont(platform::systemFont(13));
    m_folderButton->setMinimumHeight(30);
    connect(m_folderButton, &QPushButton::clicked, this, &App::chooseFolder);
    QLabel *note =
        platform::textLabel(QStringLiteral("note"), NoteText, 11, FontWeight::Regular, SystemColor::SecondaryLabel);
    note->setAlignment(Qt::AlignCenter);
    // The chooser's message takes its place for a while: the window keeps
    // its size.
    note->setMinimumSize(note->sizeHint());
    m_note = note;

    // Rows without an alignment span the inner width (the window's width
    // less the side margins); the others keep their natural width, centred.
    auto *stack = new QVBoxLayout(&window);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->setContentsMargins(24, 20, 24, 20);
    stack->setSpacing(0);
    stack->addWidget(heading, 0, Qt::AlignHCenter);
    stack->addSpacing(16);
    stack->addWidget(m_dropView);
    stack->addSpacing(12);
    stack->addWidget(orLabel, 0, Qt::AlignHCenter);
    stack->addSpacing(12);
    stack->addWidget(m_folderButton, 0, Qt::AlignHCenter);
    stack->addSpacing(16);
    stack->addWidget(note);
    stack->activate();

    // Return presses the folder button: its action at once (animateClick
    // would hold it back a tenth of a second), and the button seen pressed
    // for that tenth.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), &window);
        connect(shortcut, &QShortcut::activated, m_folderButton, [button = m_folderButton] {
            button->click();
            button->setDown(true);
            QTimer::singleShot(100, button, [button] { button->setDown(false); });
        });
    }

    platform::centerOnScreen(window);
    if (const std::optional<QByteArray> path = snapshotPath())
        runSnapshotMode(window, *m_dropView, *path);
    m_desktop.followColorScheme();
    platform::activateAndFront(window);
}

void App::chooseFolder()
{
    // One chooser at a time, from the press until it ends. A second press
    // can come in before the first one's chooser is up (a quick Return
    // under GNOME's compositor arrives twice on XWayland), and the
    // desktop's chooser is another program's window.
    if (m_chooser)
        return;
    m_chooser = platform::chooseFolder(m_desktop, *m_window, ChooserMessage, QStringLiteral("このフォルダの画像を消す"),
                                       [this](std::optional<QUrl> folder) {
                                           m_chooser = nullptr;
                                           showChooserMessage(false);
                                           if (folder)
                                               handOff({*folder});
                                       });
    showChooserMessage(!m_chooser->showsMessage());
    connect(m_chooser, &platform::FolderChooser::dialogOpened, this, [this] { showChooserMessage(false); });
}

void App::showChooserMessage(bool shown)
{
    m_note->setText(shown ? ChooserMessageInPicker : NoteText);
}

void App::windowWillClose()
{
    if (m_chooser)
        m_chooser->close();
    cancel();
}
