// makeSeparator: the same pixels as a plain one-pixel QFrame line, in the
// widget's text colour, at each pixel ratio.
#include "platform/drawing/Separator.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

// `widget`, 200 by 1 points in a 200 by 3 point picture at `ratio`, over white.
QImage drawn(QWidget &widget, const QColor &colour, qreal ratio)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
    widget.setFixedSize(200, 1);
    QImage image(QSize(200, 3) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.render(&painter, QPoint(0, 1), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

} // namespace

class TestSeparator : public QObject {
    Q_OBJECT

private slots:
    void drawsWhatAFrameLineDraws_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QColor>("colour");
        for (const qreal ratio : {1.0, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            QTest::newRow("opaque" + at) << ratio << QColor(40, 90, 200);
            QTest::newRow("see-through" + at) << ratio << QColor(0, 0, 0, 26);
        }
    }

    void drawsWhatAFrameLineDraws()
    {
        QFETCH(qreal, ratio);
        QFETCH(QColor, colour);
        QFrame frame;
        frame.setFrameShape(QFrame::HLine);
        frame.setFrameShadow(QFrame::Plain);
        frame.setLineWidth(1);
        const std::unique_ptr<QWidget> separator(platform::makeSeparator());
        const QImage expected = drawn(frame, colour, ratio);
        const QImage actual = drawn(*separator, colour, ratio);
        // The line shows at all, and only on the separator's own rows.
        QVERIFY(expected.pixel(100, int(ratio)) != qRgb(255, 255, 255));
        QCOMPARE(actual, expected);
    }
};

QTEST_MAIN(TestSeparator)
#include "tst_separator.moc"
