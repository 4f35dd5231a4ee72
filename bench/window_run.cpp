// Times programs from start until the X server reports their window
// viewable, as a user would see it, alternately; then holds each shown for a
// while and reads its memory and processor use from /proc before ending it.
//   window_run RUNS HOLD_MS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...
// Output, one line per command:
//   LABEL median_ms median_peak_rss_kb median_rss_kb median_cpu_percent
// where the processor share is of one core over HOLD_MS after the window
// became viewable.
#include "Runs.h"

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include <poll.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

class Watcher {
public:
    Watcher()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "window_run: no X server\n");
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_pidAtom = atom(m_c, "_NET_WM_PID");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }

    // Waits until a window of `pid` is viewable; false after `timeoutMs`.
    bool waitViewable(pid_t pid, int timeoutMs)
    {
        m_candidates.clear();
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const uint8_t type = event->response_type & ~0x80;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (create->parent == m_root)
                        track(create->window);
                }
                std::free(event);
                // Any map may be the last step that makes a window viewable
                // (the window manager maps its frame after the client).
                if (type == XCB_CREATE_NOTIFY || type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                    if (anyViewable(pid))
                        return true;
                }
            }
            const double left = timeoutMs - bench::msSince(start);
            if (left <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left) + 1);
        }
    }

private:
    void track(xcb_window_t window)
    {
        // The window's own map and reparent events, wherever it ends up.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        m_candidates.insert(window);
    }

    bool anyViewable(pid_t pid)
    {
        for (const xcb_window_t window : m_candidates) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (viewable && pidOf(window) == pid)
                return true;
        }
        return false;
    }

    long pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        long pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_atom_t m_pidAtom;
    std::set<xcb_window_t> m_candidates;
};

// utime + stime of the whole process, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // Fields after the command name, which sits in parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double statusKb(pid_t pid, const std::string &key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_run RUNS HOLD_MS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int holdMs = std::atoi(argv[2]);
    const std::vector<bench::Command> commands = bench::parseCommands(argc, argv, 3);
    struct Samples {
        std::vector<double> ms, hwm, rss, cpu;
    };
    std::vector<Samples> samples(commands.size());
    Watcher watcher;

    for (int run = -1; run < runs; ++run) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = ::fork();
            if (pid == 0)
                bench::execCommand(commands[i]);
            const bool shown = watcher.waitViewable(pid, 30000);
            const double elapsed = bench::msSince(start);
            const double cpuBefore = cpuSeconds(pid);
            ::usleep(static_cast<useconds_t>(holdMs) * 1000);
            const double cpu = cpuSeconds(pid) - cpuBefore;
            const double hwm = statusKb(pid, "VmHWM");
            const double rss = statusKb(pid, "VmRSS");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            if (!shown) {
                std::fprintf(stderr, "window_run: %s showed no window\n", commands[i].label.c_str());
                return 1;
            }
            if (run >= 0) {
                samples[i].ms.push_back(elapsed);
                samples[i].hwm.push_back(hwm);
                samples[i].rss.push_back(rss);
                samples[i].cpu.push_back(100 * cpu / (holdMs / 1000.0));
            }
        }
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        const Samples &s = samples[i];
        std::printf("%s %.3f %.0f %.0f %.3f\n", commands[i].label.c_str(), bench::median(s.ms), bench::median(s.hwm),
                    bench::median(s.rss), bench::median(s.cpu));
    }
    return 0;
}
