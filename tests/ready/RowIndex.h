#pragma once

#include "KeloReady/RowList.h"

#include <QWidget>

// The index of the item whose row of the readiness list holds `widget`
// (a row's button, say); -1 where no row does.
inline qlonglong rowIndexOf(const QWidget *widget)
{
    const RowList *list = widget ? widget->window()->findChild<RowList *>() : nullptr;
    return list ? list->indexOf(widget) : -1;
}
