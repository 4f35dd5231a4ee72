#pragma once

#include <QLabel>

// A label that wraps only when it has to. A plain word-wrapping QLabel asks
// for a narrow width and breaks even a short line in two; this one asks for
// the width of its text on one line, and wraps when the layout gives it less.
//
// The readiness window is built anew every second from the same texts, and
// every new label would lay out and shape its text again for each size the
// layouts ask for. The sizes are kept, per text, font and label settings,
// and shared by every label, so a label with a text laid out before answers
// at once; the sizes are those QLabel gives.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Sizes;
    Sizes &sizes() const;
    const QString &fontKey() const;

    // Naming a font takes longer than finding the sizes by it.
    mutable QString m_fontKey;
};
