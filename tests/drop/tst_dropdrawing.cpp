// DropView's look, read back pixel by pixel: a 2 px dashed rounded frame
// inset 2 px, 8 on / 6 off, over a fill that depends on `hot`.
#include "KeloDrop/DropView.h"
#include "platform/drawing/Colors.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

using platform::SystemColor;
using platform::systemColor;

namespace {

constexpr int Width = 420;
constexpr int Height = 150;

// `top` painted with source-over onto the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QByteArray describe(const QColor &actual, const QColor &expected)
{
    return QStringLiteral("got %1, expected %2").arg(actual.name(), expected.name()).toUtf8();
}

// How much of the dash colour a pixel shows over the backdrop, 0 to 1,
// measured on the channel where the two differ most.
qreal coverage(const QColor &pixel, const QColor &backdrop, const QColor &dash)
{
    const int dr = dash.red() - backdrop.red(), dg = dash.green() - backdrop.green(), db = dash.blue() - backdrop.blue();
    if (qAbs(dr) >= qAbs(dg) && qAbs(dr) >= qAbs(db))
        return qreal(pixel.red() - backdrop.red()) / dr;
    if (qAbs(dg) >= qAbs(db))
        return qreal(pixel.green() - backdrop.green()) / dg;
    return qreal(pixel.blue() - backdrop.blue()) / db;
}

struct Run {
    qreal length; // in pixels, partial pixels counted by coverage
    qreal centre;
};

// The dashes met along a line of pixels, in order. Runs cut by either end
// of the line are left out.
QList<Run> dashRuns(const QList<qreal> &line)
{
    QList<Run> runs;
    qreal length = 0, moment = 0;
    bool open = false, cutAtStart = false;
    for (int i = 0; i < line.size(); ++i) {
        const qreal c = qBound(0.0, line[i], 1.0);
        if (c > 0.02) {
            if (!open)
                cutAtStart = i == 0;
            open = true;
            length += c;
            moment += c * (i + 0.5);
        } else if (open) {
            if (!cutAtStart)
                runs.append({length, moment / length});
            open = false;
            length = moment = 0;
        }
    }
    return runs;
}

} // namespace

class TestDropDrawing : public QObject {
    Q_OBJECT

    QImage m_image;
    QColor m_backdrop;
    QColor m_dash;
    QColor m_fill;

    // The image seen from one edge: (along, depth) where depth 0 is the
    // outermost row or column on that side.
    using Edge = std::function<QColor(int along, int depth)>;

    QList<Edge> edges() const
    {
        const QImage &img = m_image;
        return {
            [&img](int a, int d) { return img.pixelColor(a, d); },                  // top
            [&img](int a, int d) { return img.pixelColor(a, Height - 1 - d); },     // bottom
            [&img](int a, int d) { return img.pixelColor(d, a); },                  // left
            [&img](int a, int d) { return img.pixelColor(Width - 1 - d, a); },      // right
        };
    }

private slots:
    void look_data()
    {
        QTest::addColumn<bool>("hot");
        QTest::newRow("resting") << false;
        QTest::newRow("lit") << true;
    }

    void look()
    {
        QFETCH(bool, hot);
        DropView view;
        view.resize(Width, Height);
        view.setHot(hot);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        m_image = view.grab().toImage();
        QCOMPARE(m_image.size(), QSize(Width, Height));

        const QColor accent = systemColor(SystemColor::Accent);
        m_backdrop = view.palette().color(QPalette::Window);
        QColor fillColor = hot ? accent : systemColor(SystemColor::ControlBackground);
        if (hot)
            fillColor.setAlphaF(0.1f);
        m_fill = over(fillColor, m_backdrop);
        const QColor stroke = hot ? accent : systemColor(SystemColor::TertiaryLabel);
        m_dash = over(stroke, m_backdrop);
        QVERIFY(!near(m_dash, m_backdrop, 20));

        // Inside the frame, away from the centred content.
        QVERIFY2(near(m_image.pixelColor(12, Height / 2), m_fill), describe(m_image.pixelColor(12, Height / 2), m_fill));
        QVERIFY2(near(m_image.pixelColor(Width - 13, Height / 2), m_fill),
                 describe(m_image.pixelColor(Width - 13, Height / 2), m_fill));

        // Rounded corners: the corner pixels show the backdrop, and a pixel
        // a little further in is already filled.
        QVERIFY(near(m_image.pixelColor(3, 3), m_backdrop));
        QVERIFY(near(m_image.pixelColor(Width - 4, Height - 4), m_backdrop));
        QVERIFY(near(m_image.pixelColor(8, 8), m_fill));

        const QList<Edge> sides = edges();
        for (int side = 0; side < sides.size(); ++side) {
            const Edge &edge = sides[side];
            const int length = side < 2 ? Width : Height;
            // The straight part of the edge, clear of the 12 px corners.
            const int from = 2 + 12 + 2, to = length - 2 - 12 - 2;
            QList<qreal> line;
            for (int a = from; a < to; ++a)
                line.append(coverage(edge(a, 1), m_backdrop, m_dash));
            const QList<Run> runs = dashRuns(line);
            QVERIFY2(runs.size() >= 3, qPrintable(QStringLiteral("side %1").arg(side)));

            for (int i = 0; i + 1 < runs.size(); ++i) {
                QVERIFY2(qAbs(runs[i].length - 8) < 0.35,
                         qPrintable(QStringLiteral("side %1 dash %2 long").arg(side).arg(runs[i].length)));
                const qreal period = runs[i + 1].centre - runs[i].centre;
                QVERIFY2(qAbs(period - 14) < 0.35,
                         qPrintable(QStringLiteral("side %1 dash period %2").arg(side).arg(period)));
            }

            // Across the middle of a dash: backdrop, two stroke pixels, fill.
            const int across = from + int(runs[1].centre);
            QVERIFY2(near(edge(across, 0), m_backdrop), describe(edge(across, 0), m_backdrop));
            QVERIFY2(near(edge(across, 1), m_dash), describe(edge(across, 1), m_dash));
            const QColor innerDash = over(stroke, m_fill);
            QVERIFY2(near(edge(across, 2), innerDash), describe(edge(across, 2), innerDash));
            QVERIFY2(near(edge(across, 3), m_fill), describe(edge(across, 3), m_fill));

            // Across the middle of a gap: backdrop, then fill from depth 2.
            const int gap = from + int((runs[1].centre + runs[2].centre) / 2);
            QVERIFY(near(edge(gap, 1), m_backdrop));
            QVERIFY(near(edge(gap, 2), m_fill));
        }
    }
};

QTEST_MAIN(TestDropDrawing)
#include "tst_dropdrawing.moc"
