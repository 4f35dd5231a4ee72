#include "platform/desktop/PreferencesText.h"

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

} // namespace

QByteArray preferencesText(const QVariantMap &values)
{
    QByteArray text = "[General]\n";
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        const QVariant &value = entry.value();
        QByteArray line;
        appendKey(line, entry.key());
        line += '=';
        if (value.metaType() == QMetaType::fromType<bool>()) {
            line += value.toBool() ? "true" : "false";
        } else if (value.metaType() == QMetaType::fromType<QString>()) {
            appendString(line, value.toString());
        } else if (value.metaType() == QMetaType::fromType<QStringList>()) {
            const QStringList items = value.toStringList();
            // One item alone would read as a string; QSettings writes none
            // such either way, and an empty list reads as an empty string.
            if (items.size() < 2)
                continue;
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i > 0)
                    line += ", ";
                appendString(line, items[i]);
            }
        } else {
            continue;
        }
        text += line + '\n';
    }
    return text;
}

} // namespace platform
