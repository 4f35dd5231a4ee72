#pragma once

#include "platform/text/PhraseLabel.h"

#include <memory>

// A label that wraps only when it has to. A plain word-wrapping QLabel asks
// for a narrow width and breaks even a short line in two; this one asks for
// the width of its text on one line, and wraps when the layout gives it less.
//
// The readiness window is built anew every second from the same texts, and
// every new label would lay out and shape its text again for each size the
// layouts ask for and again for each paint. What is known of a text (its
// sizes, and its lines laid out for painting) is kept, per text, font and
// label settings, and shared by every label, so a label with a text laid
// out before answers and paints at once; sizes and pixels are those a
// PhraseLabel gives (Japanese wraps between phrases).
class WrappingLabel : public platform::PhraseLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Known;
    Known &known() const;
    bool paintsPlainText() const;

    // The shared entry this label last found, while its text, font and
    // settings stay those of the entry.
    mutable std::shared_ptr<Known> m_known;
};
