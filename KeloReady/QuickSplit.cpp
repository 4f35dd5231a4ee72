#include "KeloReady/QuickSplit.h"

namespace {

bool isAscii(char byte)
{
    return static_cast<unsigned char>(byte) < 0x80;
}

// Whether the text ends in a kana, a CJK ideograph or a full-width form, as
// complete UTF-8: labels are often Japanese, and none of these characters
// is one that joins the character after it.
bool endsWithKanaOrIdeograph(std::string_view text)
{
    if (text.size() < 3)
        return false;
    const auto byte = [&](size_t fromEnd) { return static_cast<unsigned char>(text[text.size() - fromEnd]); };
    if ((byte(3) & 0xf0) != 0xe0 || (byte(2) & 0xc0) != 0x80 || (byte(1) & 0xc0) != 0x80)
        return false;
    const char32_t c = char32_t(byte(3) & 0x0f) << 12 | char32_t(byte(2) & 0x3f) << 6 | char32_t(byte(1) & 0x3f);
    return (c >= 0x3000 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff)
        || (c >= 0xff00 && c <= 0xffef);
}

} // namespace

QuickSplit splitQuickly(std::string_view argument)
{
    const size_t separator = argument.find('=');
    if (separator == std::string_view::npos)
        return {QuickSplit::Verdict::NoFolder, {}};
    const bool asciiBefore = separator == 0 || isAscii(argument[separator - 1])
        || endsWithKanaOrIdeograph(argument.substr(0, separator));
    const bool asciiAfter = separator + 1 == argument.size() || isAscii(argument[separator + 1]);
    if (!asciiBefore || !asciiAfter)
        return {QuickSplit::Verdict::Undecided, {}};
    return {QuickSplit::Verdict::Folder, argument.substr(separator + 1)};
}
