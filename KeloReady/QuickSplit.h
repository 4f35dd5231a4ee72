#pragma once

#include <string_view>

// What can be told of a `label=path` argument without Qt's grapheme rules.
struct QuickSplit {
    enum class Verdict {
        NoFolder,  // no "=" byte at all: the argument names no folder
        Folder,    // `path` is the folder, exactly as the full parser finds it
        Undecided, // only the full parser can tell
    };
    Verdict verdict = Verdict::Undecided;
    // The bytes after the separator, up to the end of the argument (for an
    // argument from argv, a C string of its own).
    std::string_view path;
};

// An "=" joins a neighbour into one grapheme only when that neighbour is
// not ASCII (every joining rule needs a mark, a joiner, a prepended or a
// regional-indicator character), and a character before it joins it only
// when that character is a prepended one. So when the first "=" byte has
// ASCII or nothing after it, and ASCII, nothing, a kana, a CJK ideograph or
// a full-width form before it, it is the separator the full parser would
// pick; otherwise this says Undecided.
QuickSplit splitQuickly(std::string_view argument);
