// A second X client for drag-and-drop tests: a small window that starts a
// drag of the given URI-list entries (raw, already percent-encoded) when the
// mouse is pressed on it and prints the drop's outcome ("copy" or "none").
// It keeps running afterwards: the target fetches the dropped data from this
// process after the drag has ended here, so the test ends it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray uriList) : m_uriList(std::move(uriList))
    {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(160, 120);
        move(20, 40);
    }

protected:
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
