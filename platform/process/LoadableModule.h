#pragma once

namespace platform {

// The address of `symbol` in the loadable module `fileName` that lies in
// the same folder as this program's own executable (never looked up on
// PATH or in the working directory). The module is loaded on the first
// call and stays loaded. Null when it cannot be loaded or lacks the symbol.
void *moduleSymbol(const char *fileName, const char *symbol);

} // namespace platform
