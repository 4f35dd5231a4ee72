#pragma once

#include <QWidget>

// The rounded, bordered box that holds the permission rows.
class ItemListBox : public QWidget {
    Q_OBJECT

public:
    explicit ItemListBox(QWidget *parent = nullptr);

    static constexpr qreal CornerRadius = 8;
    static constexpr qreal BorderWidth = 0.5;

protected:
    void paintEvent(QPaintEvent *event) override;
};
