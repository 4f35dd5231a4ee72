#include "platform/FileTest.h"

#include <sys/stat.h>

namespace platform {

ItemKind itemKind(const QByteArray &path)
{
    struct stat st{};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return ItemKind::Missing;
    return S_ISDIR(st.st_mode) ? ItemKind::Directory : ItemKind::Other;
}

} // namespace platform
