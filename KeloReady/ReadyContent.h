#pragma once

#include "KeloReady/ReadyItem.h"

#include <QList>
#include <QString>

class QPushButton;
class QWidget;

// The texts the readiness window is built from.
struct ReadyTexts {
    QString appName;
    QString purpose;
    QString safeLine;
};

// Builds the readiness window's whole content, afresh, for the grant state
// the items report now: the header with icon, heading, purpose line and
// count; the bordered list with one row per item (separators between rows)
// and a settings button for every missing item, tagged with the item's
// index in its "tag" property; the instruction and the reassurance line.
// The content is `width` wide. `onButton` is called for each button made.
QWidget *buildReadyContent(const ReadyTexts &texts, const QList<ReadyItem> &items, int width,
                           const std::function<void(QPushButton &)> &onButton);

// The texts that depend on counts or names, for the given counts.
QString purposeText(const QString &purpose, qsizetype required, qsizetype recommended);
QString progressText(qsizetype granted, qsizetype total);
QString instructionText(const QString &appName);
