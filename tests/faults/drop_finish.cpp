// KeloDrop's hand-off on its own: ends through finish() with the drop of
// argv[1] paths that ManyPaths.h describes, exactly as the picker does once
// a drop was taken. With argv[2], the file there is opened first and held,
// as the picker holds its display connection while it runs.
#include "KeloDrop/Finish.h"
#include "ManyPaths.h"
#include "platform/application/Application.h"

#include <fcntl.h>

int main(int argc, char **argv)
{
    platform::prepareProcess();
    if (argc > 2)
        ::open(argv[2], O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    finish(manyPathsUrls(argc > 1 ? QByteArray(argv[1]).toInt() : 0));
}
