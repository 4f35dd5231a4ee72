#pragma once

#include "platform/text/PhraseLabel.h"

#include <QFont>
#include <QHash>

#include <array>
#include <optional>

// A label that wraps only when it has to. A plain word-wrapping QLabel asks
// for a narrow width and breaks even a short line in two; this one asks for
// the width of its text on one line, and wraps when the layout gives it less.
//
// Setting Japanese by phrase is dear (a phrase iterator over the text for
// every width asked), and layouts ask the same widths again whenever a row
// near the label changes: the label keeps its sizes for as long as its
// text, font and settings stay; sizes and pixels are those a PhraseLabel
// gives (Japanese wraps between phrases).
class WrappingLabel : public platform::PhraseLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    struct Known {
        QFont font;
        QString text;
        std::array<int, 11> settings;
        std::optional<QSize> hint;
        std::optional<QSize> minimum;
        QHash<int, int> heights;
    };
    Known &known() const;

    mutable std::optional<Known> m_known;
};
