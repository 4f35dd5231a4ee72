#pragma once

#include <QLabel>

// A label that wraps only when it has to. A plain word-wrapping QLabel asks
// for a narrow width and breaks even a short line in two; this one asks for
// the width of its text on one line, and wraps when the layout gives it less.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
