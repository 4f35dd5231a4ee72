#pragma once

// Session buses that take a client and then never answer it, besides the
// listener that never reads (SilentServer.h): a server that authenticates
// every client and answers no message after, not even Hello, and a real bus
// (dbus-daemon) of the test's own, which the test may stop (SIGSTOP).
#include "platform/process/Descriptor.h"
#include "platform/process/Pipe.h"
#include "tests/SilentServer.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

// Listens on `path` (as SilentServer does) and takes every client through
// the D-Bus authentication, as a bus does: AUTH is answered OK, unix-fd
// passing is agreed. After the client's BEGIN it reads whatever comes and
// answers nothing.
class AuthenticatingServer {
public:
    explicit AuthenticatingServer(const QByteArray &path)
        : m_listener(path)
    {
        if (m_listener.listening() && m_stop.isOpen())
            m_thread = std::thread([this] { serve(); });
    }

    ~AuthenticatingServer()
    {
        if (!m_thread.joinable())
            return;
        const char stop = 0;
        (void)::write(m_stop.write.get(), &stop, 1);
        m_thread.join();
    }

    AuthenticatingServer(const AuthenticatingServer &) = delete;
    AuthenticatingServer &operator=(const AuthenticatingServer &) = delete;

    bool listening() const { return m_thread.joinable(); }

private:
    struct Client {
        platform::Descriptor socket;
        std::string lines; // what came before BEGIN and is not answered yet
        bool begun = false;
    };

    void serve()
    {
        std::vector<Client> clients;
        for (;;) {
            std::vector<pollfd> watched{{m_stop.read.get(), POLLIN, 0}, {m_listener.fd(), POLLIN, 0}};
            for (const Client &client : clients)
                watched.push_back({client.socket.get(), POLLIN, 0});
            if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0)
                continue;
            if (watched[0].revents)
                return;
            // Closed clients go from the back, so that the indexes above hold.
            for (size_t i = clients.size(); i-- > 0;) {
                if (watched[i + 2].revents && !heard(clients[i]))
                    clients.erase(clients.begin() + ptrdiff_t(i));
            }
            if (watched[1].revents & POLLIN) {
                platform::Descriptor client(::accept4(m_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
                if (client.isOpen())
                    clients.push_back({std::move(client), {}, false});
            }
        }
    }

    // Reads what `client` sent and answers each line of its authentication;
    // false once it closed.
    static bool heard(Client &client)
    {
        char bytes[4096];
        const ssize_t got = ::read(client.socket.get(), bytes, sizeof bytes);
        if (got <= 0)
            return false;
        if (client.begun)
            return true;
        client.lines.append(bytes, size_t(got));
        for (size_t end; !client.begun && (end = client.lines.find("\r\n")) != std::string::npos;) {
            std::string line = client.lines.substr(0, end);
            client.lines.erase(0, end + 2);
            // The client's first byte, before any line, is a NUL.
            if (!line.empty() && line[0] == '\0')
                line.erase(0, 1);
            if (line.rfind("AUTH", 0) == 0)
                say(client, "OK 0123456789abcdef0123456789abcdef\r\n");
            else if (line == "NEGOTIATE_UNIX_FD")
                say(client, "AGREE_UNIX_FD\r\n");
            else if (line == "BEGIN")
                client.begun = true;
            else
                say(client, "ERROR\r\n");
        }
        return true;
    }

    static void say(const Client &client, const char *line)
    {
        (void)::send(client.socket.get(), line, std::char_traits<char>::length(line), MSG_NOSIGNAL);
    }

    SilentServer m_listener;
    platform::Pipe m_stop{O_CLOEXEC};
    std::thread m_thread;
};

// A dbus-daemon with the system's session configuration, listening on
// `path`; it goes with this object, and with the thread that made it where
// that ends first (stopped or not: SIGKILL).
class BusDaemon {
public:
    explicit BusDaemon(const QByteArray &path)
    {
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        // Escaped as a D-Bus address wants its bytes.
                        QStringLiteral("--address=unix:path=") + QString::fromLatin1(path.toPercentEncoding("/"))});
        // It tells its address once it listens.
        if (m_daemon.waitForReadyRead(10000))
            m_address = m_daemon.readLine().trimmed();
    }

    ~BusDaemon()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }

    BusDaemon(const BusDaemon &) = delete;
    BusDaemon &operator=(const BusDaemon &) = delete;

    // Empty where it did not come up.
    QByteArray address() const { return m_address; }

    // Stops it as SIGSTOP does: its socket still takes connections, into its
    // backlog, and nothing reads them.
    bool stop() { return m_daemon.state() == QProcess::Running && ::kill(pid_t(m_daemon.processId()), SIGSTOP) == 0; }

private:
    QProcess m_daemon;
    QByteArray m_address;
};
