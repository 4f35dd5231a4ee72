#pragma once

#include <QWidget>

// The round mark at the start of a row: filled green with a white check
// when the permission is granted, an empty outlined circle when it is not.
class StatusMark : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool granted READ granted)

public:
    explicit StatusMark(bool granted, QWidget *parent = nullptr);

    bool granted() const { return m_granted; }
    // Shows the other state: the check comes or goes, and a screen reader
    // hears the new word.
    void setGranted(bool granted);

    static constexpr int Size = 18;
    static constexpr qreal Radius = 9;
    static constexpr qreal BorderWidth = 1.5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showCheck();

    bool m_granted;
    QWidget *m_check = nullptr;
};
