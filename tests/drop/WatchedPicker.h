#pragma once

// A picker window whose ways of ending are recorded instead of ending the
// test process.
#include "KeloDrop/App.h"

#include <QList>
#include <QUrl>

#include <memory>

// Builds the picker on `desktop` as launching does; every hand-off is
// appended to `handed` and every cancel counts in `cancels` (both start
// empty).
inline std::unique_ptr<App> makeWatchedPicker(platform::Desktop &desktop, QList<QList<QUrl>> &handed, int &cancels)
{
    handed.clear();
    cancels = 0;
    auto app = std::make_unique<App>(desktop);
    app->handOff = [&handed](const QList<QUrl> &urls) { handed.append(urls); };
    app->cancel = [&cancels] { ++cancels; };
    app->applicationDidFinishLaunching();
    return app;
}
