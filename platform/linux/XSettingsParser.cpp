#include "platform/linux/XSettingsParser.h"

namespace platform {

namespace {

// Reads the list front to back; every read checks that its bytes are there.
class Reader {
public:
    Reader(QByteArrayView bytes, bool mostSignificantFirst)
        : m_bytes(bytes), m_mostSignificantFirst(mostSignificantFirst)
    {
    }

    qsizetype left() const { return m_bytes.size() - m_at; }

    bool skip(qsizetype count)
    {
        if (count < 0 || count > left())
            return false;
        m_at += count;
        return true;
    }

    std::optional<std::uint8_t> card8()
    {
        if (left() < 1)
            return std::nullopt;
        return std::uint8_t(m_bytes[m_at++]);
    }

    std::optional<std::uint16_t> card16()
    {
        const std::optional<std::uint32_t> value = number(2);
        return value ? std::optional<std::uint16_t>(std::uint16_t(*value)) : std::nullopt;
    }

    std::optional<std::uint32_t> card32() { return number(4); }

    // `length` bytes and then the padding to the next multiple of four.
    std::optional<QByteArray> padded(std::uint32_t length)
    {
        const std::uint64_t whole = (std::uint64_t(length) + 3) / 4 * 4;
        if (whole > std::uint64_t(left()))
            return std::nullopt;
        QByteArray text = m_bytes.sliced(m_at, qsizetype(length)).toByteArray();
        m_at += qsizetype(whole);
        return text;
    }

private:
    std::optional<std::uint32_t> number(qsizetype size)
    {
        if (left() < size)
            return std::nullopt;
        std::uint32_t value = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const auto byte = std::uint8_t(m_bytes[m_at + (m_mostSignificantFirst ? i : size - 1 - i)]);
            value = value << 8 | byte;
        }
        m_at += size;
        return value;
    }

    QByteArrayView m_bytes;
    bool m_mostSignificantFirst;
    qsizetype m_at = 0;
};

enum SettingType : std::uint8_t { Integer = 0, String = 1, Color = 2 };

// X11's byte orders as the list's first byte gives them.
enum ByteOrder : std::uint8_t { LeastSignificantFirst = 0, MostSignificantFirst = 1 };

std::optional<XSettingValue> value(Reader &reader, std::uint8_t type)
{
    switch (type) {
    case Integer:
        if (const std::optional<std::uint32_t> number = reader.card32())
            return XSettingValue(std::int32_t(*number));
        return std::nullopt;
    case String:
        if (const std::optional<std::uint32_t> length = reader.card32()) {
            if (std::optional<QByteArray> text = reader.padded(*length))
                return XSettingValue(std::move(*text));
        }
        return std::nullopt;
    case Color: {
        XSettingColor color{};
        for (std::uint16_t &channel : color) {
            const std::optional<std::uint16_t> part = reader.card16();
            if (!part)
                return std::nullopt;
            channel = *part;
        }
        return XSettingValue(color);
    }
    default: return std::nullopt;
    }
}

} // namespace

std::optional<XSettings> parseXSettings(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const auto order = std::uint8_t(bytes.front());
    if (order != LeastSignificantFirst && order != MostSignificantFirst)
        return std::nullopt;
    Reader reader(bytes, order == MostSignificantFirst);
    // The byte order and three unused bytes, the serial, then the count.
    if (!reader.skip(4) || !reader.card32())
        return std::nullopt;
    const std::optional<std::uint32_t> count = reader.card32();
    if (!count)
        return std::nullopt;

    XSettings settings;
    // Each setting takes at least twelve bytes, so a count larger than the
    // bytes allow ends the loop at the first read past the end.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::uint8_t> type = reader.card8();
        const std::optional<std::uint16_t> nameLength = reader.skip(1) ? reader.card16() : std::nullopt;
        if (!type || !nameLength || *nameLength == 0)
            return std::nullopt;
        std::optional<QByteArray> name = reader.padded(*nameLength);
        if (!name || !reader.card32() || settings.contains(*name)) // the last change's serial
            return std::nullopt;
        std::optional<XSettingValue> setting = value(reader, *type);
        if (!setting)
            return std::nullopt;
        settings.insert(std::move(*name), std::move(*setting));
    }
    return settings;
}

} // namespace platform
