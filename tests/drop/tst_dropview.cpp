// DropView's answers to a drag: lighting up, refusing, and handing over
// the acceptable items of a drop on a later turn of the event loop.
#include "KeloDrop/DropView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Set back to 0 by the test once the paints caused by showing the widget are done.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints while being counted.
        return false;
    }
};

} // namespace

// Plays the window system's part for a DropView: drag events are built by hand, sent straight to
// the view, and their accepted flag and action read back. The files and folders are made once,
// while each test row gets a new view and an empty record of hand-offs. A drop is normally sent
// after an accepted entry, and the URLs arrive through urlsDropped only once the event loop runs,
// so tests have to let it turn before they look.
class TestDropView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<DropView> m_view;
    // One inner list per urlsDropped signal, so the size counts hand-offs and each entry keeps the
    // order of its URLs.
    QList<QList<QUrl>> m_handed;

    QUrl urlOf(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

    QList<QUrl> urlsOf(const QStringList &names) const
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls.append(name.contains(QLatin1String("://")) ? QUrl(name) : urlOf(name));
        return urls;
    }

    // The caller must keep the result alive for as long as events use it, since a drag or drop
    // event holds only a pointer to the data.
    static std::unique_ptr<QMimeData> dragOf(const QList<QUrl> &urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    // Sends a drag entry and returns whether the view took it.
    bool enter(const QMimeData &data, Qt::DropAction *action = nullptr)
    {
        // Three actions are offered, so a result of CopyAction is the view's own choice and not
        // the only one possible.
        QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers within the call, which is why the event can live on the stack and be
        // questioned right after.
        QApplication::sendEvent(m_view.get(), &event);
        if (action)
            *action = event.dropAction();
        return event.isAccepted();
    }

    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(m_view.get(), &event);
    }

    bool drop(const QMimeData &data)
    {
        QDropEvent event(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &event);
        // Taking the drop is not enough: a reported move could make the drag's source remove the
        // originals.
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    // Creates or empties the file and writes a single byte. The .png files made this way are
    // accepted in the tests below, so the view's answer cannot depend on real image data.
    static bool touch(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *name : {"a.png", "b.txt", "c.webp", "D.JPEG", "e.gif", "noext", "photos/inside.png"}) {
            // Opening a file does not create its folder; photos/inside.png needs this step.
            QDir().mkpath(QFileInfo(m_dir.filePath(name)).path());
            QVERIFY2(touch(m_dir.filePath(name)), name);
        }
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("empty")));
    }

    void init()
    {
        m_handed.clear();
        m_view = std::make_unique<DropView>();
        // Connected anew for each row, since the connection ends with the view that cleanup
        // destroys.
        connect(m_view.get(), &DropView::urlsDropped, this, [this](const QList<QUrl> &urls) { m_handed.append(urls); });
    }

    void cleanup() { m_view.reset(); }

    void refusedDrag_data()
    {
        QTest::addColumn<QStringList>("dragged");
        QTest::newRow("GIF") << QStringList{"e.gif"};
        QTest::newRow("no extension") << QStringList{"noext"};
        QTest::newRow("text and GIF") << QStringList{"b.txt", "e.gif"};
        QTest::newRow("missing") << QStringList{"gone.png"};
        QTest::newRow("web URL") << QStringList{"https://example.com/a.png"};
        QTest::newRow("no URLs") << QStringList{};
    }

    void refusedDrag()
    {
        QFETCH(QStringList, dragged);
        const auto data = dragOf(urlsOf(dragged));
        // Lit beforehand, so the later check proves that a refusal turns the light off and does
        // not merely leave it off.
        m_view->setHot(true);
        QVERIFY(!enter(*data));
        QVERIFY(!m_view->hot());
        // Without an accepted entry no drop reaches the view.
        QVERIFY(!drop(*data));
        // Gives a wrongly queued hand-off the chance to arrive; without it the list would be empty
        // in any case.
        QCoreApplication::processEvents();
        QVERIFY(m_handed.isEmpty());
    }

    void textOnlyDragIsRefused()
    {
        QMimeData data;
        // The text is the path of a file that would be accepted as a URL, so the refusal comes
        // from the missing URL list.
        data.setText(m_dir.filePath(QStringLiteral("a.png")));
        QVERIFY(!enter(data));
        QVERIFY(!m_view->hot());
    }

    void acceptedDrop_data()
    {
        QTest::addColumn<QStringList>("dragged");
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("capital JPEG") << QStringList{"D.JPEG"} << QStringList{"D.JPEG"};
        QTest::newRow("PNG, text, WebP in order") << QStringList{"a.png", "b.txt", "c.webp"}
                                                  << QStringList{"a.png", "c.webp"};
        QTest::newRow("drag order kept") << QStringList{"c.webp", "a.png"} << QStringList{"c.webp", "a.png"};
        QTest::newRow("duplicates kept") << QStringList{"a.png", "a.png"} << QStringList{"a.png", "a.png"};
        QTest::newRow("folder as itself") << QStringList{"photos"} << QStringList{"photos"};
        QTest::newRow("empty folder") << QStringList{"empty"} << QStringList{"empty"};
        QTest::newRow("web URL ignored") << QStringList{"https://example.com/x.png", "a.png"} << QStringList{"a.png"};
        QTest::newRow("missing item ignored") << QStringList{"gone.png", "c.webp"} << QStringList{"c.webp"};
        // Only photos/inside.png exists. A filter that matched by bare file name would let the
        // other two through.
        QTest::newRow("same name in other folders") << QStringList{"photos/inside.png", "empty/inside.png", "inside.png"}
                                                    << QStringList{"photos/inside.png"};
    }

    void acceptedDrop()
    {
        QFETCH(QStringList, dragged);
        QFETCH(QStringList, handed);
        const auto data = dragOf(urlsOf(dragged));

        // Starts as IgnoreAction so that the comparison cannot pass unless the view set the
        // action.
        Qt::DropAction action = Qt::IgnoreAction;
        QVERIFY(enter(*data, &action));
        QCOMPARE(action, Qt::CopyAction);
        QVERIFY(m_view->hot());

        QVERIFY(drop(*data));
        // The hand-off waits for a later turn of the event loop.
        QVERIFY(m_handed.isEmpty());
        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed.first(), urlsOf(handed));
        // Unlike a leave, an accepted drop keeps the view lit, even after the hand-off.
        QVERIFY(m_view->hot());
    }

    void leaveReturnsToRest()
    {
        const auto data = dragOf(urlsOf({"a.png"}));
        QVERIFY(enter(*data));
        QVERIFY(m_view->hot());
        leave();
        QVERIFY(!m_view->hot());
        QCoreApplication::processEvents();
        QVERIFY(m_handed.isEmpty());
    }

    void itemsGoneBeforeDropAreRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("brief.png"));
        QVERIFY(touch(path));
        const auto data = dragOf({QUrl::fromLocalFile(path)});
        QVERIFY(enter(*data));
        QVERIFY(m_view->hot());

        // The file existed at entry, so this drop can be refused only if the view looks at the
        // disk again and does not reuse its first answer.
        QVERIFY(QFile::remove(path));
        QVERIFY(!drop(*data));
        QVERIFY(!m_view->hot());
        QCoreApplication::processEvents();
        QVERIFY(m_handed.isEmpty());
    }

    void dropAsksTheFileSystemAgain()
    {
        // An item that turns acceptable after entry is handed over too.
        const QString path = m_dir.filePath(QStringLiteral("late.png"));
        // a.png gets the drag accepted: late.png does not exist yet and would be refused alone.
        const auto data = dragOf({urlOf(QStringLiteral("a.png")), QUrl::fromLocalFile(path)});
        QVERIFY(enter(*data));
        QVERIFY(touch(path));
        QVERIFY(drop(*data));
        QTRY_COMPARE(m_handed.size(), 1);
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(m_handed.first(), (QList<QUrl>{urlOf(QStringLiteral("a.png")), QUrl::fromLocalFile(path)}));
    }

    void settingHotRepaintsEvenWhenUnchanged_data()
    {
        QTest::addColumn<bool>("hot");
        QTest::newRow("resting") << false;
        QTest::newRow("lit") << true;
    }

    void settingHotRepaintsEvenWhenUnchanged()
    {
        QFETCH(bool, hot);
        m_view->resize(300, 150);
        // Already the value under test, so the later call with the same value changes nothing and
        // must repaint all the same.
        m_view->setHot(hot);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        PaintCounter counter;
        m_view->installEventFilter(&counter);
        // The first pass uses up paints left from showing the view, the second proves that none
        // follow. A late one would otherwise count as the answer to setHot.
        QCoreApplication::processEvents();
        counter.paints = 0;
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0); // nothing else is about to paint

        m_view->setHot(hot);
        // Polled because the paint may come on a later turn; more than one is fine.
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(m_view->hot(), hot);
    }
};

QTEST_MAIN(TestDropView)
#include "tst_dropview.moc"
