// A second X client for drag-and-drop tests: a small window that starts a
// drag of the given URI-list entries (raw, already percent-encoded) when the
// mouse is pressed on it and prints the drop's outcome ("copy" or "none").
// It keeps running afterwards: the target fetches the dropped data from this
// process after the drag has ended here, so the test ends it.
// With KELO_DRAG_SOURCE_MARKED set it fills itself with pure magenta and
// says "shown" once it has painted: where a window cannot place itself (a
// native Wayland client), a test finds it on a picture of the screen.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray uriList) : m_uriList(std::move(uriList))
    {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(160, 120);
        move(20, 40);
    }

    static bool marked() { return std::getenv("KELO_DRAG_SOURCE_MARKED") != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (!marked())
            return;
        QPainter(this).fillRect(rect(), QColor(255, 0, 255));
        if (!m_painted) {
            m_painted = true;
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        }
    }

    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), m_uriList);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::fputs(result == Qt::CopyAction ? "copy\n" : "none\n", stdout);
        std::fflush(stdout);
    }

private:
    QByteArray m_uriList;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QByteArray uriList;
    for (int i = 1; i < argc; ++i)
        uriList += QByteArray(argv[i]) + "\r\n";
    DragSource source(uriList);
    source.show();
    return QApplication::exec();
}
