#pragma once

#include <QWidget>

// The rounded, bordered box that holds the permission rows. When the rows
// scroll, the box is as tall as all of them and scrolls with them: only
// the part in view is drawn.
class ItemListBox : public QWidget {
    Q_OBJECT

public:
    explicit ItemListBox(QWidget *parent = nullptr);

    // Where the whole box lies, in this widget's coordinates: from `top`,
    // `height` tall. Until set, the box is the widget's own rectangle.
    void setSpan(int top, int height);

    static constexpr qreal CornerRadius = 8;
    static constexpr qreal BorderWidth = 0.5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_top = 0;
    int m_height = -1;
};
