// The XSETTINGS list a settings daemon publishes, from any bytes: reading
// must never go past them or take long, and a list that is read, written
// out again, must read back to the same settings.
#include "platform/linux/XSettingsParser.h"

#include <cstdint>
#include <cstdlib>

namespace {

void number(QByteArray &out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char(value >> (8 * i) & 0xff)); // least significant first
}

void padded(QByteArray &out, const QByteArray &bytes)
{
    out.append(bytes).append((4 - bytes.size() % 4) % 4, '\0');
}

QByteArray written(const platform::XSettings &settings)
{
    QByteArray out(4, '\0');
    number(out, 0, 4);
    number(out, std::uint32_t(settings.size()), 4);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        out.append(char(it.value().index())).append('\0');
        number(out, std::uint32_t(it.key().size()), 2);
        padded(out, it.key());
        number(out, 0, 4);
        if (const auto *integer = std::get_if<std::int32_t>(&it.value()))
            number(out, std::uint32_t(*integer), 4);
        else if (const auto *text = std::get_if<QByteArray>(&it.value())) {
            number(out, std::uint32_t(text->size()), 4);
            padded(out, *text);
        } else {
            for (const std::uint16_t channel : std::get<platform::XSettingColor>(it.value()))
                number(out, channel, 2);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<platform::XSettings> settings =
        platform::parseXSettings(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (settings && platform::parseXSettings(written(*settings)) != settings)
        std::abort();
    return 0;
}
