#include "KeloReady/QuickSplit.h"

namespace {

bool isAscii(char byte)
{
    return static_cast<unsigned char>(byte) < 0x80;
}

} // namespace

QuickSplit splitQuickly(std::string_view argument)
{
    const size_t separator = argument.find('=');
    if (separator == std::string_view::npos)
        return {QuickSplit::Verdict::NoFolder, {}};
    const bool asciiBefore = separator == 0 || isAscii(argument[separator - 1]);
    const bool asciiAfter = separator + 1 == argument.size() || isAscii(argument[separator + 1]);
    if (!asciiBefore || !asciiAfter)
        return {QuickSplit::Verdict::Undecided, {}};
    return {QuickSplit::Verdict::Folder, argument.substr(separator + 1)};
}
