#pragma once

#include "KeloReady/ReadyItem.h"
#include "KeloReady/ReadyTexts.h"

#include <QList>

class QWidget;
class WrappingLabel;

// The readiness content's header: the application icon, the heading, the
// purpose line and the count of granted items.
struct ReadyHeader {
    QWidget *widget = nullptr;
    // The count, changed in place as items are granted.
    WrappingLabel *progress = nullptr;
};

// The header for `items`, `granted` of them granted now.
ReadyHeader makeHeader(const ReadyTexts &texts, const QList<ReadyItem> &items, qsizetype granted);
