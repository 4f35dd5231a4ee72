#include "platform/FileTest.h"

#include <sys/stat.h>

namespace platform {

ItemKind itemKind(const QByteArray &path)
{
    struct stat st{};
    // A NUL ends the path early for the file system: the item there is not
    // the one these bytes name.
    if (path.isEmpty() || path.contains('\0') || ::stat(path.constData(), &st) != 0)
        return ItemKind::Missing;
    return S_ISDIR(st.st_mode) ? ItemKind::Directory : ItemKind::Other;
}

} // namespace platform
