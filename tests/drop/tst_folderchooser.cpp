// The folder chooser: a window-modal, folders-only file dialog in Japanese
// whose confirmed folder is handed off as the only path.
#include "KeloDrop/App.h"
#include "WatchedPicker.h"
#include "KeloDrop/DropView.h"
#include "KeloDrop/Finish.h"
#include "KeloTestMain.h"
#include "tests/PrivateHome.h"
#include "tests/support/FakeDesktop.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Presses the picker's folder button and follows the chooser to its end: a confirmed folder must
// arrive in m_handed, and a dismissed chooser must leave both m_handed and m_cancels untouched.
// The folders are made once, while init builds a new picker for each test on one shared fake
// desktop. Most tests get the visible dialog from openChooser and reach the QFileDialog inside it
// through filesOf. The program has its own main, because the home folder must be replaced before
// the application exists.
const QString Message =
    QStringLiteral("記録を消したい画像が入ったフォルダを選んでください（すぐ下の PNG・JPG・WebP を上書きします）");
const QString Prompt = QStringLiteral("このフォルダの画像を消す");

// Finds the button by its role, not its text, because the text is one of the things tested. Null
// if there is no button box or no such button.
QPushButton *acceptButton(const QFileDialog &files)
{
    const auto *box = files.findChild<QDialogButtonBox *>();
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

QPushButton *cancelButton(const QFileDialog &files)
{
    const auto *box = files.findChild<QDialogButtonBox *>();
    return box ? box->button(QDialogButtonBox::Cancel) : nullptr;
}

} // namespace

class TestFolderChooser : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeDesktop m_desktop;
    std::unique_ptr<App> m_app;
    QList<QList<QUrl>> m_handed;
    int m_cancels = 0;

    // Valid only between init and cleanup, while m_app is set.
    QWidget &window() const { return *m_app->window(); }

    // Presses the folder button and waits for the chooser to be up.
    QDialog *openChooser()
    {
        QTest::mouseClick(m_app->folderButton(), Qt::LeftButton);
        QDialog *chooser = nullptr;
        // A name match is not enough: a chooser rejected earlier can still be a hidden child of
        // the window, so only a visible one counts.
        const auto up = [&] {
            for (QDialog *dialog : window().findChildren<QDialog *>(QStringLiteral("folderChooser"))) {
                if (dialog->isVisible())
                    chooser = dialog;
            }
            return chooser != nullptr;
        };
        // Null on timeout, which callers must check before using the dialog.
        if (!QTest::qWaitFor(up))
            return nullptr;
        return chooser;
    }

    // Passes null through, so the result of openChooser can be handed in directly and one check
    // covers both failures.
    static QFileDialog *filesOf(QDialog *chooser) { return chooser ? chooser->findChild<QFileDialog *>() : nullptr; }

private slots:
    void initTestCase()
    {
        // Done before init makes the first picker, so a value inherited from the caller's
        // environment has no effect on the tests.
        qunsetenv("KELO_DROP_SNAPSHOT");
        QVERIFY(m_dir.isValid());
        QDir root(m_dir.path());
        QVERIFY(root.mkpath(QStringLiteral("空のフォルダ")));
        QVERIFY(root.mkpath(QStringLiteral("two words")));
        QVERIFY(root.mkpath(QStringLiteral("photos")));
        QFile image(root.filePath(QStringLiteral("photos/a.png")));
        // Opening for writing is enough to create the file, which stays empty.
        QVERIFY(image.open(QIODevice::WriteOnly));
    }

    void init()
    {
        // The desktop outlives each picker, so its count would otherwise carry over, and
        // secondPressWhileOpenOpensNoSecondChooser expects exactly 1.
        m_desktop.choosersAsked = 0;
        m_app = makeWatchedPicker(m_desktop, m_handed, m_cancels);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }

    void cleanup() { m_app.reset(); }

    void foldersOnlyOneAtATime()
    {
        QDialog *chooser = openChooser();
        QVERIFY(chooser);
        QCOMPARE(chooser->parentWidget(), &window());
        QCOMPARE(chooser->windowModality(), Qt::WindowModal);
        QFileDialog *files = filesOf(chooser);
        QVERIFY(files);
        QCOMPARE(files->fileMode(), QFileDialog::Directory);
        QVERIFY(files->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
        // These are the object names of the two views in Qt's own file dialog. The user can switch
        // between them, so both must allow just one selection.
        for (const char *name : {"listView", "treeView"}) {
            const auto *view = files->findChild<QAbstractItemView *>(QLatin1String(name));
            QVERIFY2(view, name);
            QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        }
        chooser->reject();
    }

    void showsMessageAndPromptInJapanese()
    {
        QDialog *chooser = openChooser();
        QVERIFY(chooser);
        QFileDialog *files = filesOf(chooser);
        QVERIFY(files);

        const QLabel *message = nullptr;
        for (const QLabel *label : chooser->findChildren<QLabel *>()) {
            if (label->text() == Message)
                message = label;
        }
        QVERIFY(message);
        QVERIFY(message->isVisible());

        QPushButton *confirm = acceptButton(*files);
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), Prompt);
        QVERIFY(confirm->isVisible());
        // Selecting a folder in the list keeps the prompt on the button.
        files->setDirectory(m_dir.path());
        files->selectFile(QStringLiteral("photos"));
        QCOMPARE(confirm->text(), Prompt);

        // The dialog's own texts come from Qt's Japanese translation.
        const QPushButton *cancel = cancelButton(*files);
        QVERIFY(cancel);
        // The ampersand marks the shortcut letter and is not part of the visible word.
        QCOMPARE(cancel->text().remove(QLatin1Char('&')), QStringLiteral("キャンセル"));
        chooser->reject();
    }

    void cancelLeavesTheWindowAsItWas()
    {
        const QRect before = window().geometry();
        // A QPointer turns null when its dialog is deleted, so the wait below shows that the
        // chooser is gone and not merely hidden.
        QPointer<QDialog> chooser = openChooser();
        QVERIFY(chooser);
        QPushButton *cancel = cancelButton(*filesOf(chooser));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(chooser.isNull());
        // Lets queued events run first, so that a late hand-off or cancel would show up in the
        // checks below.
        QCoreApplication::processEvents();
        QVERIFY(m_handed.isEmpty());
        // Dismissing the chooser does not cancel the picker itself, whose window stays open and
        // usable.
        QCOMPARE(m_cancels, 0);
        QVERIFY(window().isVisible());
        QCOMPARE(window().geometry(), before);
        QVERIFY(window().isEnabled());

        // A drop still works afterwards.
        const QUrl image = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("photos/a.png")));
        QMimeData data;
        data.setUrls({image});
        // The events go straight to the drop view, the enter before the drop as in a real drag.
        // Both point to the data, which must outlive them.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_app->dropView(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_app->dropView(), &drop);
        QTRY_COMPARE(m_handed, (QList<QList<QUrl>>{{image}}));
    }

    // A second press that reaches the button while a chooser is up (a
    // quick key under some compositors arrives twice) opens no second one.
    void secondPressWhileOpenOpensNoSecondChooser()
    {
        QDialog *first = openChooser();
        QVERIFY(first);
        QCOMPARE(m_desktop.choosersAsked, 1);
        // Calls the button directly, so there is no mouse event for the chooser's modality to hold
        // back.
        m_app->folderButton()->click();
        // A chooser is asked of the desktop within the press, before any
        // dialog of its own can come up: none was, so none will.
        QCOMPARE(m_desktop.choosersAsked, 1);
        QList<QDialog *> visible;
        for (QDialog *dialog : window().findChildren<QDialog *>(QStringLiteral("folderChooser"))) {
            if (dialog->isVisible())
                visible.append(dialog);
        }
        // Comparing the whole list checks two things at once: the first chooser is still up, and
        // no other is.
        QCOMPARE(visible, QList<QDialog *>{first});
        first->reject();
        QTRY_VERIFY(!first->isVisible());
        QCOMPARE(m_cancels, 0);
    }

    void secondChooseAfterCancelWorks()
    {
        QDialog *first = openChooser();
        QVERIFY(first);
        first->reject();
        QTRY_VERIFY(!first->isVisible());

        QDialog *second = openChooser();
        QVERIFY(second);
        QFileDialog *files = filesOf(second);
        files->setDirectory(m_dir.path());
        files->selectFile(QStringLiteral("photos"));
        // QDialog declares accept public and virtual, so the call through the base still runs the
        // file dialog's own version.
        static_cast<QDialog *>(files)->accept(); // QFileDialog::accept, protected there
        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed.first(), QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("photos")))});
    }

    void confirmHandsOffThatFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("with an image") << QStringLiteral("photos");
        // The chooser does not look inside: a folder without images is handed off like any other.
        QTest::newRow("empty, Japanese name") << QStringLiteral("空のフォルダ");
        QTest::newRow("space in name") << QStringLiteral("two words");
    }

    void confirmHandsOffThatFolder()
    {
        QFETCH(QString, folder);
        QDialog *chooser = openChooser();
        QVERIFY(chooser);
        QFileDialog *files = filesOf(chooser);
        files->setDirectory(m_dir.path());
        files->selectFile(folder);
        QPushButton *confirm = acceptButton(*files);
        QVERIFY(confirm);
        // A click on a disabled button would be lost, so the test waits until the selection has
        // made the folder confirmable.
        QTRY_VERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);

        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed.first().size(), 1);
        // Compares the raw path bytes, so a percent-encoded space in "two words" or a slash added
        // at the end would fail.
        QCOMPARE(handOffBytes(m_handed.first()), QFile::encodeName(m_dir.filePath(folder)));
        QCOMPARE(m_cancels, 0);
    }

    void confirmingTheOpenFolderHandsItOff()
    {
        // Nothing selected: the folder the dialog shows is the choice.
        QDialog *chooser = openChooser();
        QVERIFY(chooser);
        QFileDialog *files = filesOf(chooser);
        const QString folder = m_dir.filePath(QStringLiteral("空のフォルダ"));
        files->setDirectory(folder);
        static_cast<QDialog *>(files)->accept(); // QFileDialog::accept, protected there
        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(handOffBytes(m_handed.first()), QFile::encodeName(folder));
    }

    // The next run's dialog opens in the folder chosen last, whatever the
    // working folder.
    void nextDialogOpensAtTheFolderChosen()
    {
        const QString folder = m_dir.filePath(QStringLiteral("two words"));
        // If the chooser never came up, filesOf gives null and the next line stops the test.
        QFileDialog *files = filesOf(openChooser());
        QVERIFY(files);
        files->setDirectory(folder);
        static_cast<QDialog *>(files)->accept();
        // The folder must be handed off before the picker is replaced, or the first run would end
        // without a choice to remember.
        QTRY_COMPARE(m_handed.size(), 1);

        // The new picker is built before the assignment destroys the old one, so for a moment both
        // exist on the same desktop.
        m_app = makeWatchedPicker(m_desktop, m_handed, m_cancels);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        QFileDialog *next = filesOf(openChooser());
        QVERIFY(next);
        // Canonical paths resolve links, so a temporary folder reached through one still compares
        // equal.
        QCOMPARE(QDir(next->directory()).canonicalPath(), QDir(folder).canonicalPath());
        static_cast<QDialog *>(next)->reject();
    }
};

// Confirmed folders are remembered per user: in a home of the test's own.
int main(int argc, char **argv)
{
    // Declared first so that it is removed last, after the test and its picker are gone.
    QTemporaryDir home;
    // Must come before createApplication, so that nothing started there sees the user's real home.
    // On failure the program ends with 1 and no test runs.
    if (!privatehome::use(home))
        return 1;
    platform::createApplication(argc, argv, platform::Screen::Offscreen);
    TestFolderChooser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderchooser.moc"
