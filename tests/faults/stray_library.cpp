// A shared library of no use to anyone: named like one of the programs'
// old libraries and put first on the library path, it must change nothing.
int keloStrayLibrary()
{
    return 0;
}
