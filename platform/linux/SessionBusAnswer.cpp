// The session bus asked with the D-Bus library itself, the one Qt's own
// connection uses: the same address forms, authentication and first
// message, so that a bus that answers here answers Qt too.
#include "platform/application/SessionBusAnswer.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct CloseConnection {
    void operator()(DBusConnection *connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, CloseConnection>;

struct UnrefMessage {
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, UnrefMessage>;

struct FreeText {
    void operator()(char *text) const { dbus_free(text); }
};
using Text = std::unique_ptr<char, FreeText>;

class Error {
public:
    Error() { dbus_error_init(&m_error); }
    ~Error() { dbus_error_free(&m_error); }
    Error(const Error &) = delete;
    Error &operator=(const Error &) = delete;
    DBusError *get() { return &m_error; }

private:
    DBusError m_error;
};

// Where the D-Bus library looks for the session bus: the address that
// DBUS_SESSION_BUS_ADDRESS names, else the user's bus in the runtime folder.
std::string sessionBusAddress()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const Text path(dbus_address_escape_value((std::string(runtime ? runtime : "") + "/bus").c_str()));
    return path ? "unix:path=" + std::string(path.get()) : std::string();
}

// Connects to `address`, says Hello and reads until the bus answers it or
// `deadline` passes. Each wait for the bus (its authentication among them)
// ends at the deadline; only the connection itself has no limit, where the
// listener's backlog is full.
bool answersBy(const std::string &address, Clock::time_point deadline)
{
    Error error;
    // A private connection: the library's shared one is Qt's to make.
    const Connection connection(dbus_connection_open_private(address.c_str(), error.get()));
    if (!connection)
        return false;
    const Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    dbus_uint32_t serial = 0;
    if (!hello || !dbus_connection_send(connection.get(), hello.get(), &serial))
        return false;
    for (;;) {
        while (const Message message{dbus_connection_pop_message(connection.get())}) {
            if (dbus_message_get_reply_serial(message.get()) == serial)
                return dbus_message_get_type(message.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // False once the bus closed the connection.
        if (left <= 0 || !dbus_connection_read_write(connection.get(), int(left)))
            return false;
    }
}

} // namespace

bool sessionBusAnswers(std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    std::promise<bool> promise;
    std::future<bool> answer = promise.get_future();
    // Left to itself once started: past the deadline it ends on its own,
    // but for a connection that never returns.
    try {
        std::thread([address = sessionBusAddress(), deadline, promise = std::move(promise)]() mutable {
            promise.set_value(answersBy(address, deadline));
        }).detach();
    } catch (const std::system_error &) {
        return false; // no thread to ask on: the bus is not asked
    }
    return answer.wait_until(deadline) == std::future_status::ready && answer.get();
}

} // namespace platform
