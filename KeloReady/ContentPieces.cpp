/*
 * Builds the small-print label and fixes widget widths for the readiness content's layouts.
 */
#include "KeloReady/ContentPieces.h"

#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/TextLabel.h"

WrappingLabel *smallPrint(const QString &name, const QString &text)
{
    return platform::textLabel<WrappingLabel>(name, text, 12, platform::FontWeight::Regular,
                                              platform::SystemColor::SecondaryLabel);
}

void keepNaturalWidth(QWidget &widget)
{
    // The vertical policy is read back and kept.
    widget.setSizePolicy(QSizePolicy::Fixed, widget.sizePolicy().verticalPolicy());
}
