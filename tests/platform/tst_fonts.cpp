// systemFont: heavier weights are drawn bold from the regular CJK face, so a
// window with a bold heading never opens the bold collection.
#include "platform/Fonts.h"

#include <QFile>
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

QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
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

    void heavyWeightsAreDrawnBoldFromTheRegularFace_data()
    {
        QTest::addColumn<FontWeight>("weight");
        QTest::newRow("semibold") << FontWeight::Semibold;
        QTest::newRow("bold") << FontWeight::Bold;
    }

    void heavyWeightsAreDrawnBoldFromTheRegularFace()
    {
        QFETCH(FontWeight, weight);
        const qint64 regular = ink(platform::systemFont(16));
        const QFont heavy = platform::systemFont(16, weight);
        QCOMPARE(heavy.pixelSize(), 16);
        // A bold face or an emboldened one: either way clearly heavier.
        QVERIFY2(ink(heavy) > regular * 5 / 4, qPrintable(QStringLiteral("%1 vs %2").arg(ink(heavy)).arg(regular)));
        QCOMPARE(QFontInfo(heavy).styleName(), QStringLiteral("Regular"));
        QVERIFY(!mappedFiles().contains("NotoSansCJK-Bold"));
        QVERIFY(mappedFiles().contains("NotoSansCJK-Regular"));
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
        // Not emboldened: lighter than semibold, whatever faces are installed.
        QVERIFY(ink(font) < ink(platform::systemFont(12, FontWeight::Semibold)));
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
