// Runs a fuzz target over every file in the folders given on the command
// line (its seeds and the inputs that once broke it) without libFuzzer, so
// that the normal build keeps them as regression cases.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        QDirIterator files(QFile::decodeName(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray input = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++replayed;
        }
    }
    // A missing folder must not pass as a clean replay.
    return replayed > 0 ? 0 : 1;
}
