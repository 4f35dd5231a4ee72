// The XSETTINGS list a settings daemon publishes, read from its bytes:
// each type, both byte orders, and lists that are cut short or garbled,
// none of which may be read past its end or taken in part.
#include "platform/linux/XSettingsParser.h"

#include <QTest>

#include <algorithm>
#include <vector>

using platform::XSettingColor;
using platform::XSettings;

namespace {

enum Order { Lsb, Msb };

// The bytes of one list, written as a daemon writes them.
class Blob {
public:
    // The order byte and three unused bytes fill the first four, so what follows starts on a
    // multiple of four. number() writes by the same order, which keeps the byte and the numbers in
    // agreement.
    explicit Blob(Order order) : m_order(order) { m_bytes.append(char(order == Msb ? 1 : 0)).append(3, '\0'); }

    Blob &card8(quint8 value)
    {
        m_bytes.append(char(value));
        return *this;
    }
    Blob &card16(quint16 value) { return number(value, 2); }
    Blob &card32(quint32 value) { return number(value, 4); }
    // The bytes, then padding to the next multiple of four.
    Blob &padded(const QByteArray &bytes)
    {
        // The outer % 4 keeps a full length from gaining four bytes: 13 bytes get (4 - 1) % 4 = 3,
        // and 12 get (4 - 0) % 4 = 0. Only the length of these bytes counts, so the call has to
        // begin on a multiple of four.
        m_bytes.append(bytes).append((4 - bytes.size() % 4) % 4, '\0');
        return *this;
    }
    Blob &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // A setting's header: type, unused byte, name, last change's serial.
    Blob &header(quint8 type, const QByteArray &name)
    {
        // The length written is that of the name without its padding: "Net/ThemeName" gives 13,
        // then 16 bytes. The serial 7 is arbitrary and shows up in no expected text.
        return card8(type).card8(0).card16(quint16(name.size())).padded(name).card32(7);
    }
    // The cast keeps the bits, so -1 goes out as four bytes of ff.
    Blob &integer(const QByteArray &name, qint32 value) { return header(0, name).card32(quint32(value)); }
    Blob &string(const QByteArray &name, const QByteArray &value)
    {
        return header(1, name).card32(quint32(value.size())).padded(value);
    }
    Blob &color(const QByteArray &name, XSettingColor value)
    {
        // Four channels of two bytes make eight, so a colour needs no padding.
        header(2, name);
        for (const quint16 channel : value)
            card16(channel);
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }
    // The bytes less the last `count`.
    QByteArray cut(int count) const { return m_bytes.chopped(count); }

private:
    Blob &number(quint32 value, int size)
    {
        for (int i = 0; i < size; ++i) {
            // With two bytes, the shifts are 8 then 0 for Msb, and 0 then 8 for Lsb: 256 becomes
            // 01 00 or 00 01.
            const int shift = 8 * (m_order == Msb ? size - 1 - i : i);
            m_bytes.append(char(value >> shift & 0xff));
        }
        return *this;
    }

    Order m_order;
    QByteArray m_bytes;
};

// The list's header: serial and count.
Blob list(Order order, quint32 count)
{
    // The chained calls return a reference to the temporary Blob, so without std::move the result
    // would be copied. The count is written as given and not checked against the settings appended
    // later, which lets rows claim too many.
    return std::move(Blob(order).card32(42).card32(count));
}

// The settings as one line of text, by name: "Name=int:5", "Name=str:text",
// "Name=rgba:1,2,3,4", joined with "; ".
QString described(const XSettings &settings)
{
    QStringList parts;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        QString value;
        // Text is percent-encoded so that bytes which are no UTF-8 stay visible in a comparison:
        // ff fe becomes %FF%FE.
        if (const auto *number = std::get_if<std::int32_t>(&it.value()))
            value = QStringLiteral("int:%1").arg(*number);
        else if (const auto *text = std::get_if<QByteArray>(&it.value()))
            value = QStringLiteral("str:") + QString::fromLatin1(text->toPercentEncoding(" /:"));
        else if (const auto *color = std::get_if<XSettingColor>(&it.value()))
            value = QStringLiteral("rgba:%1,%2,%3,%4").arg((*color)[0]).arg((*color)[1]).arg((*color)[2]).arg((*color)[3]);
        parts.append(QString::fromLatin1(it.key()) + u'=' + value);
    }
    // Sorting frees the expected texts from the order in which the container is walked.
    std::sort(parts.begin(), parts.end());
    return parts.join(QStringLiteral("; "));
}

} // namespace

class TestXSettings : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        // An empty text stands for a list read with no settings in it, which is a different
        // outcome from "-". described() can't yield "-", since each part holds a "=".
        QTest::addColumn<QByteArray>("bytes");
        // The settings read, described(); "-" where none may be read.
        QTest::addColumn<QString>("expected");

        // In sorted order, although the list below has the theme name first.
        const QString three = QStringLiteral("Gtk/ApplicationPreferDarkTheme=int:1; Gtk/Color=rgba:65535,256,2,65535; "
                                             "Net/ThemeName=str:Adwaita-dark");
        for (const Order order : {Lsb, Msb}) {
            const char *o = order == Lsb ? "least significant first" : "most significant first";
            // The return type is spelled out because plain deduction would drop the reference and
            // try to copy the QTestData.
            const auto row = [o](const char *what) -> QTestData & { return QTest::addRow("%s, %s", what, o); };

            const Blob each = list(order, 3)
                                  .string("Net/ThemeName", "Adwaita-dark")
                                  .integer("Gtk/ApplicationPreferDarkTheme", 1)
                                  .color("Gtk/Color", {65535, 256, 2, 65535});
            row("one of each type") << each.bytes() << three;
            // The count ends the list, not the end of the bytes, so a tail is no error.
            row("bytes after the last setting") << each.bytes() + QByteArray(5, 'x') << three;
            row("no settings") << list(order, 0).bytes() << QString();
            row("negative integer") << list(order, 1).integer("Xft/Hinting", -1).bytes()
                                    << QStringLiteral("Xft/Hinting=int:-1");
            // A length of zero brings neither text nor padding; the list ends right after the
            // length field.
            row("empty string") << list(order, 1).string("Gtk/IMModule", "").bytes() << QStringLiteral("Gtk/IMModule=str:");
            // Names and values of every length modulo four, each padded.
            row("padding of each length")
                << list(order, 4).string("A", "x").string("Ab", "xy").string("Abc", "xyz").string("Abcd", "wxyz").bytes()
                << QStringLiteral("A=str:x; Ab=str:xy; Abc=str:xyz; Abcd=str:wxyz");
            // MATE's daemon leaves the list's unused bytes as they come.
            QByteArray unused = list(order, 1).card8(0).card8(0xa2).card16(4).padded("Abcd").card32(0).card32(5).bytes();
            // Bytes 1 to 3 follow the order byte. The setting's own unused byte is already 0xa2,
            // which is why it was written by hand and not through header().
            unused.replace(1, 3, "\xa2\x27\x1a");
            row("unused bytes not zero") << unused << QStringLiteral("Abcd=int:5");
            row("text that is not UTF-8") << list(order, 1).string("Net/ThemeName", "\xff\xfe").bytes()
                                          << QStringLiteral("Net/ThemeName=str:%FF%FE");

            row("header cut short") << list(order, 1).cut(1) << QStringLiteral("-");
            row("fewer settings than counted") << list(order, 2).integer("Net/CursorBlink", 1).bytes()
                                               << QStringLiteral("-");
            // Held in a signed 32-bit number this count would be -1, and a loop up to it would end
            // at once and pass the list off as empty.
            row("the largest count, no settings") << list(order, 0xffffffff).bytes() << QStringLiteral("-");
            row("the largest count, one setting")
                << list(order, 0xffffffff).integer("Net/CursorBlink", 1).bytes() << QStringLiteral("-");
            row("integer cut short") << list(order, 1).integer("Net/CursorBlink", 1).cut(2) << QStringLiteral("-");
            row("colour cut short") << list(order, 1).color("Gtk/Color", {1, 2, 3, 4}).cut(2) << QStringLiteral("-");
            // Only the zero after the seven letters is missing. The text itself is whole, yet the
            // list is refused.
            row("string cut in its padding") << list(order, 1).string("Net/ThemeName", "Adwaita").cut(1)
                                             << QStringLiteral("-");
            row("string length past the end") << list(order, 1).header(1, "Net/ThemeName").card32(100).padded("Adw").bytes()
                                              << QStringLiteral("-");
            // Rounding this length up to four in 32 bits wraps: 0xffffffff + 3 is 2, which rounds
            // down to 0 and would seem to fit.
            row("the largest string length")
                << list(order, 1).header(1, "Net/ThemeName").card32(0xffffffff).padded("Adwaita").bytes()
                << QStringLiteral("-");
            row("name length past the end") << list(order, 1).card8(0).card8(0).card16(0xffff).raw("Net/").bytes()
                                            << QStringLiteral("-");
            row("name cut in its padding") << list(order, 1).card8(0).card8(0).card16(3).raw("Abc").bytes()
                                           << QStringLiteral("-");
            // Two of the serial's four bytes are there.
            row("no last change's serial") << list(order, 1).card8(0).card8(0).card16(4).padded("Abcd").card16(0).bytes()
                                           << QStringLiteral("-");
            // Type, serial and value are all in order, so the empty name alone is the reason to
            // refuse.
            row("empty name") << list(order, 1).header(0, "").card32(1).bytes() << QStringLiteral("-");
            // The length of a value depends on its type, so past an unknown one the next setting
            // can't be found.
            row("unknown type") << list(order, 1).header(3, "Net/ThemeName").card32(1).bytes() << QStringLiteral("-");
            // Neither value wins; the whole list is refused.
            row("a name given twice")
                << list(order, 2).string("Net/ThemeName", "Adwaita").string("Net/ThemeName", "Adwaita-dark").bytes()
                << QStringLiteral("-");
        }
        QTest::newRow("nothing") << QByteArray() << QStringLiteral("-");
        QTest::newRow("byte order only") << QByteArray(1, '\0') << QStringLiteral("-");
        QByteArray unknownOrder = list(Lsb, 0).bytes();
        // Neither 0 nor 1, while the rest remains a valid empty list.
        unknownOrder[0] = 'l';
        QTest::newRow("unknown byte order") << unknownOrder << QStringLiteral("-");
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const std::optional<XSettings> settings = platform::parseXSettings(bytes);
        QCOMPARE(settings ? described(*settings) : QStringLiteral("-"), expected);
    }

    // Every shorter piece of a whole list is refused, and none is read
    // past its end (the bytes end where the piece ends: a read beyond is
    // caught under AddressSanitizer).
    void everyCutRefused_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("least significant first") << int(Lsb);
        QTest::newRow("most significant first") << int(Msb);
    }

    void everyCutRefused()
    {
        QFETCH(int, order);
        // The list takes 12 bytes of header, then 40, 36 and 28 for the settings: 116 in all, so
        // the loop tries the lengths 0 to 115.
        const QByteArray whole = list(Order(order), 3)
                                     .string("Net/ThemeName", "BlackMATE")
                                     .integer("Gdk/WindowScalingFactor", 1)
                                     .color("Gtk/Color", {1, 2, 3, 4})
                                     .bytes();
        // Were the whole list refused too, the refusals below would prove nothing.
        QVERIFY(platform::parseXSettings(whole));
        for (qsizetype size = 0; size < whole.size(); ++size) {
            // A buffer of exactly the piece's size.
            const std::vector<char> piece(whole.cbegin(), whole.cbegin() + size);
            // A view is passed because it adds no terminating zero after the piece, as a
            // QByteArray copy would, which could hide a read one byte too far.
            QVERIFY2(!platform::parseXSettings(QByteArrayView(piece.data(), size)),
                     qPrintable(QStringLiteral("%1 bytes").arg(size)));
        }
    }
};

QTEST_GUILESS_MAIN(TestXSettings)
#include "tst_xsettings.moc"
