// The least a Qt program does to picture a window like the drop picker: the
// same rows, fonts and dashed frame, laid out, grabbed with a title bar
// drawn by the style, written as PNG. Usage: bare_snapshot FILE
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>

namespace {

QFont font(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f(QStringLiteral("Noto Sans CJK JP"));
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// The label is made without a parent; the layout it is added to hands it to a widget, which then
// owns it.
QLabel *label(const QString &text, int pixels, QFont::Weight weight = QFont::Normal)
{
    auto *l = new QLabel(text);
    l->setFont(font(pixels, weight));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

class DashedArea : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainterPath path;
        // The inset of 2 keeps the outline, which reaches 1 pixel beyond its path, inside the
        // widget.
        path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, palette().base());
        QPen pen(palette().highlight().color(), 2, Qt::CustomDashLine, Qt::FlatCap);
        // Dash lengths count in pen widths: at width 2 this gives 8 pixels drawn and 6 left open.
        // Flat caps keep those lengths, where square ones would lengthen each dash.
        pen.setDashPattern({4, 3});
        painter.strokePath(path, pen);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without FILE the run ends here, with Qt started and nothing drawn, and still returns 0.
    if (argc < 2)
        return 0;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Brindol"));
    auto *area = new DashedArea;
    area->setFixedHeight(150);
    auto *inner = new QVBoxLayout(area);
    inner->addStretch();
    inner->addWidget(label(QStringLiteral("ここに画像かフォルダをドラッグしてください"), 15, QFont::DemiBold));
    inner->addWidget(label(QStringLiteral("PNG・JPG・WebP（いくつでもまとめてドラッグできます）"), 12));
    inner->addStretch();

    auto *stack = new QVBoxLayout(&window);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->setContentsMargins(24, 20, 24, 20);
    stack->setSpacing(12);
    stack->addWidget(label(QStringLiteral("画像の見えない記録（メタデータ）を消します"), 16, QFont::Bold));
    stack->addWidget(area);
    stack->addWidget(label(QStringLiteral("または"), 12));
    stack->addWidget(new QPushButton(QStringLiteral("フォルダを選ぶ…")), 0, Qt::AlignHCenter);
    stack->addWidget(label(QStringLiteral("選んだ画像は、その場で上書きします（絵はそのまま・元には戻せません）。\n"
                                          "フォルダを選ぶと、すぐ下の画像をまとめて消します。"),
                           11));
    // The window is never shown and no event loop runs, so the layout is settled by a direct call
    // before sizes are read.
    stack->activate();

    const QPixmap contents = window.grab();
    QStyleOptionTitleBar title;
    title.initFrom(&window);
    title.text = window.windowTitle();
    title.titleBarFlags = Qt::Window | Qt::WindowSystemMenuHint;
    title.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton;
    const int titleHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, &window);
    title.rect = QRect(0, 0, window.width(), titleHeight);

    // Sized in device pixels: at ratio 2, a 400 by 300 window under a 30 high title bar needs 800
    // by 660. Setting the ratio on the picture lets the painting below stay in logical units.
    QImage picture(QSize(window.width(), titleHeight + window.height()) * contents.devicePixelRatio(),
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(contents.devicePixelRatio());
    // A new QImage holds undefined pixels, so whatever the style leaves unpainted in the title bar
    // needs this colour.
    picture.fill(window.palette().window().color());
    QPainter painter(&picture);
    window.style()->drawComplexControl(QStyle::CC_TitleBar, &title, &painter, &window);
    painter.drawPixmap(0, titleHeight, contents);
    // Painting is finished before the picture is read for saving.
    painter.end();
    picture.save(QString::fromLocal8Bit(argv[1]), "PNG");
    return 0;
}
