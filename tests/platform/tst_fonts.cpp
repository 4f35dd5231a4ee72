// systemFont: semibold and bold are drawn in the CJK family's designed Bold
// face (its own collection file), lighter weights in the nearest installed
// face, and nothing is emboldened.
#include "platform/drawing/Fonts.h"
#include "tests/DrawnFaces.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

using platform::FontWeight;

Q_DECLARE_METATYPE(platform::FontWeight)

namespace {

const QString Sample = QStringLiteral("画像の見えない記録（メタデータ）");

// How much ink the sample text leaves in black on white.
qint64 ink(const QFont &font)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, 30, Sample);
    painter.end();
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

// The faces the sample is drawn in, at `font`.
QList<QRawFont> faces(const QFont &font)
{
    return drawnfaces::facesOf({Sample, font});
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QFontInfo(platform::systemFont(16)).family() != QStringLiteral("Noto Sans CJK JP"))
            QSKIP("Noto Sans CJK JP is not installed");
    }

    void heavyWeightsTakeTheDesignedBoldFace_data()
    {
        QTest::addColumn<FontWeight>("weight");
        QTest::newRow("semibold") << FontWeight::Semibold;
        QTest::newRow("bold") << FontWeight::Bold;
    }

    void heavyWeightsTakeTheDesignedBoldFace()
    {
        QFETCH(FontWeight, weight);
        const qint64 regular = ink(platform::systemFont(16));
        const QFont heavy = platform::systemFont(16, weight);
        QCOMPARE(heavy.pixelSize(), 16);
        QVERIFY2(ink(heavy) > regular * 5 / 4, qPrintable(QStringLiteral("%1 vs %2").arg(ink(heavy)).arg(regular)));
        QCOMPARE(QFontInfo(heavy).styleName(), QStringLiteral("Bold"));
        const QList<QRawFont> drawn = faces(heavy);
        QVERIFY(!drawn.isEmpty());
        for (const QRawFont &face : drawn) {
            QCOMPARE(face.styleName(), QStringLiteral("Bold"));
            QCOMPARE(drawnfaces::designedWeight(face), 700);
        }
        QVERIFY(drawnfaces::fileMapped("NotoSansCJK-Bold"));
    }

    void lighterWeightsKeepTheirOwnFace_data()
    {
        QTest::addColumn<FontWeight>("weight");
        QTest::newRow("light") << FontWeight::Light;
        QTest::newRow("regular") << FontWeight::Regular;
        QTest::newRow("medium") << FontWeight::Medium;
    }

    void lighterWeightsKeepTheirOwnFace()
    {
        QFETCH(FontWeight, weight);
        const QFont font = platform::systemFont(12, weight);
        QCOMPARE(font.weight(), static_cast<QFont::Weight>(weight));
        QVERIFY(font.styleName().isEmpty());
        // The nearest designed face, lighter than semibold (Regular for
        // light and medium where the family has no faces of their own), and
        // not emboldened: lighter than semibold, whatever faces are installed.
        for (const QRawFont &face : faces(font))
            QVERIFY(drawnfaces::designedWeight(face) < int(FontWeight::Semibold));
        QVERIFY(ink(font) < ink(platform::systemFont(12, FontWeight::Semibold)));
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
