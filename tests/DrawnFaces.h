#pragma once
// The faces a painting really draws its texts in: the text items a painter
// hands its paint engine, and the font files FreeType opened for them.
#include <QFile>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

namespace drawnfaces {

struct DrawnText {
    QString text;
    QFont font;
};

// A paint device that keeps the texts drawn on it and draws nothing. Its
// engine takes every feature, so that Qt hands it texts as texts, never
// turned into paths first.
class TextRecorder : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<DrawnText> &texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 264;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append({item.text(), item.font()}); }
        Type type() const override { return User; }

        QList<DrawnText> texts;
    };
    mutable Engine m_engine;
};

// The faces `text` in `font` is drawn in, one per run of glyphs. Word
// joiners, which a wrapped text may hold and which draw nothing, are left
// out (the CJK family has no glyph for them).
inline QList<QRawFont> facesOf(DrawnText drawn)
{
    drawn.text.remove(QChar(0x2060));
    if (drawn.text.isEmpty())
        return {};
    QTextLayout layout(drawn.text, drawn.font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QRawFont> faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        faces.append(run.rawFont());
    return faces;
}

// The weight the face's own designers gave it (OS/2 usWeightClass): 700 for
// a Bold face, 400 for a Regular one however it is drawn.
inline int designedWeight(const QRawFont &face)
{
    const QByteArray os2 = face.fontTable("OS/2");
    return os2.size() >= 6 ? qFromBigEndian<quint16>(os2.constData() + 4) : -1;
}

// Whether the process has the font file `name` open (mapped).
inline bool fileMapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace drawnfaces
