// The sizes a WrappingLabel keeps are those QLabel gives for its text and
// font as they are now, also after either changed; and it paints the
// pixels a QLabel paints. For Japanese
// that QLabel is given the text and width wrapText lays out (phrases joined,
// a stranded last line balanced); other text it is given as it stands.
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/Fonts.h"
#include "platform/text/TextWrapping.h"

#include <QTest>

#include <memory>

namespace {

const QString Text = u"🔒 選んだ画像だけを、この PC の中で書き換えます。外へは何も送りません。"_qs;

const QString English = u"Only the images you chose are rewritten, on this Mac. Nothing is sent anywhere."_qs;

// A plain QLabel set up as a WrappingLabel is, measuring afresh; for a
// label `width` wide, given the text as laid out at that width and kept to
// the width of its lines by a right margin.
std::unique_ptr<QLabel> reference(const WrappingLabel &label, int width = -1)
{
    auto plain = std::make_unique<QLabel>();
    plain->setTextFormat(Qt::PlainText);
    plain->setText(label.text());
    plain->setWordWrap(true);
    plain->setAlignment(label.alignment());
    plain->setFont(label.font());
    if (width >= 0) {
        const platform::WrappedText wrapped = platform::wrapText(label.text(), label.font(), width, &label);
        plain->setText(wrapped.text);
        plain->setContentsMargins(0, 0, width - wrapped.width, 0);
    }
    return plain;
}

} // namespace

class TestWrappingLabel : public QObject {
    Q_OBJECT

private slots:
    void sizesFollowTextAndFont_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sameAsFirst");
        const QFont font = platform::systemFont(12);
        QTest::newRow("another label, same text") << font << Text << true;
        QTest::newRow("larger font") << platform::systemFont(20) << Text << false;
        // Bold text is the regular face emboldened, with the same advances;
        // wider spacing changes the font's key and the text's size.
        QFont spaced = font;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        QTest::newRow("wider letter spacing") << spaced << Text << false;
        QTest::newRow("other text") << font << Text + Text << false;
        QTest::newRow("English") << font << English << false;
    }

    void sizesFollowTextAndFont()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QFETCH(bool, sameAsFirst);
        // Another label of the same text measured first changes nothing;
        // the label itself measured before its text or font changed keeps
        // nothing of that.
        WrappingLabel first(Text);
        first.setFont(platform::systemFont(12));
        const QSize firstHint = first.sizeHint();
        for (const int width : {80, 200, 460})
            first.heightForWidth(width);
        first.minimumSizeHint();

        WrappingLabel label(Text);
        label.setFont(platform::systemFont(12));
        label.sizeHint();
        label.setFont(font);
        label.setText(text);

        QCOMPARE(label.minimumSizeHint(), reference(label)->minimumSizeHint());
        for (const int width : {80, 200, 460})
            QCOMPARE(label.heightForWidth(width), reference(label, width)->heightForWidth(width));
        const QSize hint = label.sizeHint();
        QCOMPARE(hint.height(), reference(label, hint.width())->heightForWidth(hint.width()));
        QCOMPARE(hint == firstHint, sameAsFirst);
    }

    void paintsAsQLabel_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QColor>("color");
        const QFont font = platform::systemFont(12);
        const int centred = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("the lines laid out before") << font << Text << QSize(200, 60) << centred << QColor();
        QTest::newRow("one line") << font << Text << QSize(460, 30) << centred << QColor();
        QTest::newRow("three lines") << font << Text << QSize(150, 70) << centred << QColor();
        QTest::newRow("cut off below") << font << Text << QSize(150, 20) << centred << QColor();
        QTest::newRow("at the bottom") << font << Text << QSize(200, 80) << int(Qt::AlignLeft | Qt::AlignBottom)
                                       << QColor();
        QTest::newRow("at the top") << font << Text << QSize(200, 80) << int(Qt::AlignLeft | Qt::AlignTop) << QColor();
        QTest::newRow("larger font") << platform::systemFont(20) << Text << QSize(200, 60) << centred << QColor();
        QTest::newRow("other text") << font << u"済み"_qs << QSize(200, 60) << centred << QColor();
        QTest::newRow("translucent colour") << font << Text << QSize(200, 60) << centred << QColor(200, 30, 30, 128);
        QTest::newRow("English") << font << English << QSize(200, 80) << centred << QColor();
        // Lines balanced narrower than the label.
        QTest::newRow("balanced") << font << u"画像のあるフォルダを開くために、PC の許可が3つ要ります"_qs << QSize(300, 60)
                                  << centred << QColor();
    }

    void paintsAsQLabel()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(int, alignment);
        QFETCH(QColor, color);
        // Another label of the same text painted first changes nothing.
        WrappingLabel first(Text);
        first.setFont(platform::systemFont(12));
        first.resize(200, 60);
        first.grab();

        WrappingLabel label(text);
        label.setFont(font);
        label.setAlignment(Qt::Alignment(alignment));
        if (color.isValid()) {
            QPalette palette = label.palette();
            palette.setColor(QPalette::WindowText, color);
            label.setPalette(palette);
        }
        label.resize(size);
        const std::unique_ptr<QLabel> plain = reference(label, size.width());
        plain->setPalette(label.palette());
        plain->resize(size);
        QCOMPARE(label.grab().toImage(), plain->grab().toImage());
    }
};

QTEST_MAIN(TestWrappingLabel)
#include "tst_wrapping_label.moc"
