#include "platform/desktop/PreferencesText.h"

#include <QMap>
#include <QStringList>

namespace platform {

namespace {

bool isHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendHex(QByteArray &text, uint value, int digits)
{
    text += QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

void appendKey(QByteArray &text, const QString &key)
{
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/') {
            text += '\\';
        } else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
                   || u == '.') {
            text += char(u);
        } else if (u <= 0xFF) {
            text += '%';
            appendHex(text, u, 2);
        } else {
            text += "%U";
            appendHex(text, u, 4);
        }
    }
}

// One string, quoted. A "\x" escape takes every hex digit after it, so the
// character after one is escaped too where it is a hex digit. A string that
// starts with "@" has it doubled, as QSettings reads "@" as the start of a
// value of another type.
void appendString(QByteArray &text, const QString &value)
{
    text += '"';
    if (value.startsWith(u'@'))
        text += '@';
    bool afterHex = false;
    for (const char32_t c : value.toUcs4()) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += char(c);
            afterHex = false;
        } else if (c < 0x20 || c == 0x7F || (afterHex && isHexDigit(c))) {
            text += "\\x";
            appendHex(text, uint(c), 2);
            afterHex = true;
        } else {
            text += QString::fromUcs4(&c, 1).toUtf8();
            afterHex = false;
        }
    }
    text += '"';
}

// A value's text; empty for a type that is not written.
QByteArray valueText(const QVariant &value)
{
    QByteArray text;
    if (value.metaType() == QMetaType::fromType<bool>()) {
        text = value.toBool() ? "true" : "false";
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        appendString(text, value.toString());
    } else if (value.metaType() == QMetaType::fromType<QStringList>()) {
        const QStringList items = value.toStringList();
        // One item alone would read as a string; QSettings writes none such
        // either way, and an empty list reads as an empty string.
        for (qsizetype i = 0; items.size() > 1 && i < items.size(); ++i) {
            if (i > 0)
                text += ", ";
            appendString(text, items[i]);
        }
    }
    return text;
}

} // namespace

QByteArray preferencesText(const QVariantMap &values)
{
    // Section by section, as QSettings writes them, for its lookup of a key
    // reads only the section the key's group names.
    QMap<QString, QByteArray> sections;
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        const QByteArray value = valueText(entry.value());
        if (value.isEmpty())
            continue;
        const qsizetype slash = entry.key().indexOf(u'/');
        const QString group = slash > 0 ? entry.key().left(slash) : QString();
        QByteArray &section = sections[group];
        appendKey(section, slash > 0 ? entry.key().mid(slash + 1) : entry.key());
        section += '=' + value + '\n';
    }
    QByteArray text;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!text.isEmpty())
            text += '\n';
        text += '[';
        if (section.key().isEmpty())
            text += "General";
        else if (section.key().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            text += '%' + section.key().toLatin1();
        else
            appendKey(text, section.key());
        text += "]\n" + section.value();
    }
    return text;
}

} // namespace platform
