#include "platform/files/MountTables.h"

namespace platform {

namespace {

// mountinfo and fstab write blanks, tabs, new lines and backslashes in a
// path as three octal digits after a backslash.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray plain;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash: "\040" is octal for 32, a blank. A backslash
        // with fewer behind it stays as written.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                plain += char(code);
                i += 3;
                continue;
            }
        }
        plain += field.at(i);
    }
    return plain;
}

// The fields of a line of fstab as getmntent() reads them: separated by
// runs of blanks and tabs, and by nothing else (a carriage return or a
// form feed is part of a name).
QList<QByteArray> tableFields(const QByteArray &line)
{
    QList<QByteArray> fields;
    QByteArray field;
    for (const char c : line) {
        if (c == ' ' || c == '\t') {
            if (!field.isEmpty())
                fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty())
        fields.append(field);
    return fields;
}

} // namespace

QList<QByteArray> mountPoints(const QByteArray &mountInfo)
{
    // The kernel writes one blank between fields and escapes every blank,
    // tab, new line and backslash within one; any other byte, a carriage
    // return or a vertical tab among them, is a field's own.
    QList<QByteArray> points;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5)
            points.append(unescaped(fields.at(4)));
    }
    return points;
}

QList<QByteArray> configuredMountPoints(const QByteArray &fileSystems)
{
    QList<QByteArray> points;
    for (const QByteArray &line : fileSystems.split('\n')) {
        const QList<QByteArray> fields = tableFields(line);
        if (fields.size() < 2 || fields.first().startsWith('#'))
            continue;
        if (fields.at(1).startsWith('/'))
            points.append(unescaped(fields.at(1)));
    }
    return points;
}

} // namespace platform
