// KeloDrop's hand-off on its own: ends through finish() with the drop of
// argv[1] paths that ManyPaths.h describes, exactly as the picker does once
// a drop was taken.
#include "KeloDrop/Finish.h"
#include "ManyPaths.h"
#include "platform/application/Application.h"

int main(int argc, char **argv)
{
    platform::prepareProcess();
    finish(manyPathsUrls(argc > 1 ? QByteArray(argv[1]).toInt() : 0));
}
