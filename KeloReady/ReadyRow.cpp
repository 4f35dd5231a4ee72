#include "KeloReady/ReadyRow.h"

#include "KeloReady/ContentPieces.h"
#include "KeloReady/ReadyTexts.h"
#include "KeloReady/ShownName.h"
#include "KeloReady/StatusMark.h"
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/TextLabel.h"
#include "platform/windows/Accessibility.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::FontWeight;
using platform::SystemColor;

namespace {

// A label that shows a name: a name's word wider than the line breaks at
// the line's end (wrapText), so the row may give the label less than that
// word, rather than run it over the edge.
void mayBreakWords(WrappingLabel &label)
{
    label.setMinimumWidth(1);
}

QWidget *titleLine(const ReadyItem &item)
{
    auto *name = platform::textLabel<WrappingLabel>(QStringLiteral("name"), shownName(item.name()), 13,
                                                    FontWeight::Medium, SystemColor::Label);
    mayBreakWords(*name);
    if (!item.recommended())
        return name;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("titleLine"));
    auto *box = stack<QHBoxLayout>(*line, 6);
    // Box layouts have no baseline alignment; bottoms sit on one line, and
    // the two sizes' descents differ by a fraction of a point.
    box->addWidget(name, 0, Qt::AlignBottom);
    box->addWidget(platform::textLabel<WrappingLabel>(QStringLiteral("badge"), RECOMMENDED_BADGE, 11, FontWeight::Bold,
                                                      SystemColor::Accent),
                   0, Qt::AlignBottom);
    box->addStretch(1);
    return line;
}

} // namespace

ReadyRow::ReadyRow(const ReadyItem &item, bool granted, const std::optional<platform::AccessReason> &reason,
                   QWidget *parent)
    : QWidget(parent)
    , m_why(item.why())
{
    setObjectName(QStringLiteral("row"));
    platform::setAccessibleRole(*this, QAccessible::Grouping);
    setAccessibleName(item.name());
    setAccessibleDescription(rowDescription(m_why, reason));

    m_textColumn = new QWidget;
    m_textColumn->setObjectName(QStringLiteral("textColumn"));
    auto *column = stack<QVBoxLayout>(*m_textColumn, 1);
    column->addWidget(titleLine(item));
    column->addWidget(smallPrint(QStringLiteral("why"), m_why));

    // Takes up the free width, which puts the action control at the right.
    auto *spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    m_mark = new StatusMark(granted);
    m_control = makeControl(granted, reason);
    auto *line = stack<QHBoxLayout>(*this, 10, QMargins(12, 10, 12, 10));
    line->addWidget(m_mark, 0, Qt::AlignVCenter);
    line->addWidget(m_textColumn, 0, Qt::AlignVCenter);
    line->addWidget(spacer, 1);
    line->addWidget(m_control, 0, Qt::AlignVCenter);
    showReason(reason);
}

bool ReadyRow::granted() const
{
    return m_mark->granted();
}

QPushButton *ReadyRow::button() const
{
    return qobject_cast<QPushButton *>(m_control);
}

void ReadyRow::show(bool granted, const std::optional<platform::AccessReason> &reason)
{
    const QString words = granted ? QString() : buttonText(reason);
    QPushButton *shown = button();
    if (granted == this->granted() && (shown != nullptr) == !words.isEmpty()) {
        // The same control: the row's new words first, then its button's.
        showReason(reason);
        if (shown && shown->text() != words)
            shown->setText(words);
        return;
    }
    m_mark->setGranted(granted);
    replaceControl(makeControl(granted, reason));
    showReason(reason);
}

QWidget *ReadyRow::makeControl(bool granted, const std::optional<platform::AccessReason> &reason)
{
    QWidget *control = nullptr;
    if (granted) {
        control = smallPrint(QStringLiteral("done"), GRANTED_WORD);
    } else if (const QString text = buttonText(reason); text.isEmpty()) {
        // Nothing this user can open changes it: no button, and the row
        // says why.
        control = new QWidget;
        control->setObjectName(QStringLiteral("noPlace"));
    } else {
        auto *button = new QPushButton(text);
        button->setObjectName(QStringLiteral("openSettings"));
        // The small control size.
        button->setFont(platform::systemFont(11));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &ReadyRow::openPressed);
        control = button;
    }
    keepNaturalWidth(*control);
    return control;
}

void ReadyRow::showReason(const std::optional<platform::AccessReason> &reason)
{
    const QString text = reason ? reasonText(*reason) : QString();
    if (text.isEmpty()) {
        if (m_reason && !m_reason->isHidden())
            m_reason->hide();
    } else if (!m_reason) {
        m_reason = smallPrint(QStringLiteral("reason"), text);
        mayBreakWords(*m_reason);
        m_textColumn->layout()->addWidget(m_reason);
        // In a row on screen, now rather than on the layout's next turn.
        if (isVisible())
            m_reason->show();
    } else {
        if (m_reason->text() != text)
            m_reason->setText(text);
        if (m_reason->isHidden())
            m_reason->show();
    }
    if (const QString now = rowDescription(m_why, reason); accessibleDescription() != now)
        setAccessibleDescription(now);
}

void ReadyRow::replaceControl(QWidget *made)
{
    delete layout()->replaceWidget(m_control, made);
    delete m_control;
    m_control = made;
    // Now, rather than on the layout's next turn: the change is told in
    // one go.
    m_control->show();
}
