#pragma once

#include "KeloReady/ReadyItem.h"
#include "KeloReady/ReadyTexts.h"

#include <QList>
#include <QWidget>

class WrappingLabel;

// The readiness content's header: the application icon, the heading, the
// purpose line and the count of granted items.
class ReadyHeader : public QWidget {
    Q_OBJECT

public:
    // The header for `items`, `granted` of them granted now.
    ReadyHeader(const ReadyTexts &texts, const QList<ReadyItem> &items, qsizetype granted, QWidget *parent = nullptr);

    // Shows `granted` of `count` items granted, in place.
    void showCount(qsizetype granted, qsizetype count);

private:
    WrappingLabel *m_progress = nullptr;
};
