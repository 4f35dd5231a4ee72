#pragma once

#include "platform/process/Descriptor.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A server that takes connections and never says a word: it listens on
// `path` (a leading NUL for the abstract namespace) and accepts nobody.
class SilentServer {
public:
    explicit SilentServer(const QByteArray &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.cbegin(), path.cend(), address.sun_path);
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()));
        m_listening = m_socket.isOpen() && ::bind(m_socket.get(), reinterpret_cast<sockaddr *>(&address), size) == 0
                      && ::listen(m_socket.get(), 8) == 0;
    }

    bool listening() const { return m_listening; }
    int fd() const { return m_socket.get(); }

private:
    const platform::Descriptor m_socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    bool m_listening = false;
};
