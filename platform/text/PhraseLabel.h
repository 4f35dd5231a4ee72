#pragma once

#include <QLabel>

namespace platform {

// A word-wrapping plain-text label that sets Japanese as a typesetter
// would: lines break only between phrases, and its last line never holds
// one or two characters alone (see wrapText). text(), and with it what a
// screen reader reads, is the text as given. Other text, and labels with a
// frame, margin or indent, wrap as QLabel wraps them.
class PhraseLabel : public QLabel {
    Q_OBJECT

public:
    explicit PhraseLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

    // Whether this label's text is laid out by phrase: a plain, word-wrapped
    // text without frame, margin or indent.
    bool wrapsByPhrase() const;
    // The rectangle the lines of `wrapped` text fill inside `contents`, as
    // the label's horizontal alignment places them.
    QRect linesRect(const QRect &contents, int wrappedWidth) const;
};

} // namespace platform
