// Times the picker's folder chooser against the same desktop portal call
// made by hand, alternately: from Return in the picker until the desktop's
// chooser window is viewable, and from `gdbus call ... OpenFile` with the
// same options until its chooser is viewable. Run in an X session that
// offers the portal with GTK's back end (scripts/xsession with
// KELO_XSESSION_PORTAL=gtk), whose chooser windows are X11 windows.
//   chooser_run RUNS KELODROP
// Output:
//   picker_viewable MEDIAN_MS
//   hand_viewable MEDIAN_MS
#include "ProcFacts.h"
#include "Runs.h"
#include "ViewableWatcher.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

const char Message[] = "記録を消したい画像が入ったフォルダを選んでください（すぐ下の PNG・JPG・WebP を上書きします）";
const char Prompt[] = "このフォルダの画像を消す";

// The GTK back end of this display's portal, which shows the chooser.
pid_t findChooserProcess()
{
    return bench::findOnThisDisplay(
        [](const std::string &program) { return bench::isProgram(program, "xdg-desktop-portal-gtk"); });
}

pid_t spawn(const std::vector<std::string> &argv)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        bench::execCommand({"", {}, argv});
    return pid;
}

void runQuietly(const std::vector<std::string> &argv)
{
    const pid_t pid = spawn(argv);
    ::waitpid(pid, nullptr, 0);
}

// The shell's output stream from popen(), closed (and the shell waited
// for) when it goes.
struct ClosePipeStream {
    void operator()(FILE *stream) const { ::pclose(stream); }
};

std::string firstLine(const std::string &command)
{
    std::string line;
    if (const std::unique_ptr<FILE, ClosePipeStream> out{::popen(command.c_str(), "r")}) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, out.get()))
            line = buffer;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Ends the chooser that is up as a user does, Escape in it, and waits
// until none of its windows is shown any more.
void dismiss(pid_t chooser)
{
    const std::string shown = "xdotool search --onlyvisible --pid " + std::to_string(chooser) + " 2>/dev/null | head -n 1";
    for (int i = 0; i < 100; ++i) {
        const std::string window = firstLine(shown);
        if (window.empty())
            return;
        if (i % 10 == 0)
            runQuietly({"xdotool", "windowactivate", "--sync", window, "key", "Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: chooser_run RUNS KELODROP\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    bench::Watcher watcher;
    const pid_t picker = spawn({argv[2]});
    if (!watcher.waitViewable(picker, 20000)) {
        std::fprintf(stderr, "chooser_run: the picker did not come up\n");
        return 1;
    }
    const std::string picked = firstLine("xdotool search --onlyvisible --pid " + std::to_string(picker) + " 2>/dev/null | head -n 1");
    if (picked.empty()) {
        std::fprintf(stderr, "chooser_run: no picker window\n");
        return 1;
    }
    char handle[80];
    std::snprintf(handle, sizeof handle, "x11:%lx", std::stoul(picked));
    const std::string options = std::string("{'directory': <true>, 'multiple': <false>, 'modal': <true>, 'accept_label': <'")
                                + Prompt + "'>, 'current_folder': <b'/tmp'>}";
    const std::vector<std::string> byHand = {"gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                                             "--object-path", "/org/freedesktop/portal/desktop", "--method",
                                             "org.freedesktop.portal.FileChooser.OpenFile", handle, Message, options};

    // Once each before timing: the bus starts the portal and its back end
    // on the first call.
    runQuietly(byHand);
    pid_t chooser = 0;
    for (int i = 0; i < 200 && !(chooser = findChooserProcess()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!chooser || !watcher.waitViewable(chooser, 20000)) {
        std::fprintf(stderr, "chooser_run: no chooser came up\n");
        return 1;
    }
    dismiss(chooser);

    std::vector<double> fromPicker, fromHand;
    for (int i = 0; i < runs; ++i) {
        runQuietly({"xdotool", "windowactivate", "--sync", picked});
        auto start = std::chrono::steady_clock::now();
        runQuietly({"xdotool", "key", "Return"});
        if (!watcher.waitViewable(chooser, 10000)) {
            std::fprintf(stderr, "chooser_run: Return brought up no chooser\n");
            return 1;
        }
        fromPicker.push_back(bench::msSince(start));
        dismiss(chooser);

        start = std::chrono::steady_clock::now();
        const pid_t call = spawn(byHand);
        if (!watcher.waitViewable(chooser, 10000)) {
            std::fprintf(stderr, "chooser_run: the call by hand brought up no chooser\n");
            return 1;
        }
        fromHand.push_back(bench::msSince(start));
        ::waitpid(call, nullptr, 0);
        dismiss(chooser);
    }
    ::kill(picker, SIGTERM);
    ::waitpid(picker, nullptr, 0);
    std::printf("picker_viewable %.1f\nhand_viewable %.1f\n", bench::median(fromPicker), bench::median(fromHand));
    return 0;
}
