// writeAll: every byte reaches the reader, however the pipe behaves.
#include "platform/application/HandOff.h"
#include "platform/process/Pipe.h"
#include "platform/process/PipeRoom.h"

#include <QTemporaryFile>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    return bytes;
}

// Reads until end of file, `chunk` bytes at a time, optionally pausing
// between reads so that the writer keeps finding the pipe full.
QByteArray readToEnd(int fd, size_t chunk, std::chrono::microseconds pause)
{
    QByteArray all;
    std::vector<char> buffer(chunk);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        all.append(buffer.data(), got);
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    return all;
}

} // namespace

class TestHandOff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As platform::prepareProcess does: a closed pipe gives EPIPE.
        std::signal(SIGPIPE, SIG_IGN);
    }

    void largePayloadReachesSlowReader()
    {
        platform::Pipe pipe(0);
        QVERIFY(pipe.isOpen());
        const QByteArray payload = patterned(6 * 1024 * 1024 + 7);
        QByteArray received;
        std::thread reader([&] { received = readToEnd(pipe.read.get(), 4093, std::chrono::microseconds(20)); });
        const bool ok = platform::writeAll(pipe.write.get(), payload);
        pipe.write.close();
        reader.join();
        QVERIFY(ok);
        QCOMPARE(received.size(), payload.size());
        QVERIFY(received == payload);
    }

    // A pipe grows to take one write whole where the system lets it; a
    // regular file is no pipe.
    void pipeGrowsForOneWrite()
    {
        platform::Pipe pipe(0);
        QVERIFY(pipe.isOpen());
        const int before = ::fcntl(pipe.write.get(), F_GETPIPE_SZ);
        QVERIFY(platform::makePipeRoomFor(pipe.write.get(), 200 * 1024));
        QVERIFY(::fcntl(pipe.write.get(), F_GETPIPE_SZ) > before);
        // Then it takes that much without a reader.
        QVERIFY(::fcntl(pipe.write.get(), F_SETFL, ::fcntl(pipe.write.get(), F_GETFL) | O_NONBLOCK) == 0);
        const QByteArray payload = patterned(200 * 1024);
        QCOMPARE(::write(pipe.write.get(), payload.constData(), size_t(payload.size())), ssize_t(payload.size()));
        // And room for more, after what waits in it.
        QVERIFY(platform::makePipeRoomFor(pipe.write.get(), 100 * 1024));
        QCOMPARE(::write(pipe.write.get(), payload.constData(), 100 * 1024), ssize_t(100 * 1024));

        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(!platform::makePipeRoomFor(file.handle(), 10));
    }

    void closedPipeFails()
    {
        platform::Pipe pipe(0);
        QVERIFY(pipe.isOpen());
        pipe.read.close();
        QVERIFY(!platform::writeAll(pipe.write.get(), QByteArrayLiteral("/tmp/a.png")));
    }

    void fullNonBlockingPipeIsWaitedOn()
    {
        platform::Pipe pipe(0);
        QVERIFY(pipe.isOpen());
        QVERIFY(::fcntl(pipe.write.get(), F_SETFL, ::fcntl(pipe.write.get(), F_GETFL) | O_NONBLOCK) == 0);
        const int capacity = ::fcntl(pipe.write.get(), F_GETPIPE_SZ);
        QVERIFY(capacity > 0);
        const QByteArray payload = patterned(qsizetype(capacity) * 4 + 3);

        // The reader takes nothing until the pipe is full, so the writer is
        // certain to meet EAGAIN before it is done.
        QByteArray received;
        bool sawFull = false;
        std::thread reader([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            int queued = 0;
            while (std::chrono::steady_clock::now() < deadline) {
                if (::ioctl(pipe.read.get(), FIONREAD, &queued) == 0 && queued >= capacity) {
                    sawFull = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            received = readToEnd(pipe.read.get(), 65536, std::chrono::microseconds(0));
        });
        const bool ok = platform::writeAll(pipe.write.get(), payload);
        pipe.write.close();
        reader.join();
        QVERIFY(sawFull);
        QVERIFY(ok);
        QCOMPARE(received.size(), payload.size());
        QVERIFY(received == payload);
    }

    void emptyPayloadWritesNothing()
    {
        platform::Pipe pipe(0);
        QVERIFY(pipe.isOpen());
        QVERIFY(platform::writeAll(pipe.write.get(), QByteArray()));
        pipe.write.close();
        QCOMPARE(readToEnd(pipe.read.get(), 16, std::chrono::microseconds(0)), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_handoff.moc"
