// Starts a program on the X display, measures from its start to the mapping
// of its first window, lets it run a moment, closes that window as a window
// manager does (WM_DELETE_WINDOW, what Alt+F4 sends), and reports the peak
// resident set of the process:
//
//   map_probe SETTLE_MS [--any-process] PROGRAM [ARGUMENT...]
//   -> "<milliseconds to the mapped window> <max RSS in KiB> <exit code>"
//
// The programs need no hook for this: the probe watches the X server. It
// learns of every new top-level window (a window manager reparents them, so
// each is watched itself as well) and takes the first one mapped whose
// _NET_WM_PID is the program's process. With --any-process it takes the
// first one mapped that names any process: wine runs a Windows program in a
// process of its own, not in the one started, which waits for it and ends
// with its exit code (the resident set is then that of the waiting process,
// not the program's). Only for a display on which nothing else opens windows.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "map_probe: %s\n", what);
    std::exit(1);
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    const auto cookie = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(x, cookie, nullptr),
                                                                        &std::free);
    if (!reply) Fail("cannot intern an atom");
    return reply->atom;
}

// The _NET_WM_PID of a window, or -1.
long PidOf(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netWmPid) {
    const auto cookie = xcb_get_property(x, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(x, cookie, nullptr),
                                                                         &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool IsMapped(xcb_connection_t* x, xcb_window_t window) {
    const auto cookie = xcb_get_window_attributes(x, window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(x, cookie, nullptr), &std::free);
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

void Watch(xcb_connection_t* x, xcb_window_t window, std::uint32_t mask) {
    xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &mask);
}

// Reaps the program, killing it after `patienceMs`; returns its wait status.
int Reap(pid_t pid, rusage& usage, double patienceMs) {
    const double until = Now() + patienceMs;
    int status = 0;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Now() > until) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            Fail("the program did not end after its window was closed");
        }
        usleep(1000);
    }
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool anyProcess = argc > 2 && std::strcmp(argv[2], "--any-process") == 0;
    char** const command = argv + (anyProcess ? 3 : 2);
    if (argc < (anyProcess ? 4 : 3)) {
        std::fprintf(stderr, "usage: map_probe SETTLE_MS [--any-process] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) Fail("cannot open the display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t netWmPid = Atom(x, "_NET_WM_PID");
    const xcb_atom_t protocols = Atom(x, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(x, "WM_DELETE_WINDOW");
    Watch(x, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // the watch is in place

    const double started = Now();
    const pid_t pid = fork();
    if (pid < 0) Fail("cannot fork");
    if (pid == 0) {
        execvp(command[0], command);
        _exit(127);
    }

    xcb_window_t shown = XCB_NONE;
    double mappedAt = 0;
    const auto take = [&](xcb_window_t window) {
        const long owner = PidOf(x, window, netWmPid);
        if (shown == XCB_NONE && (anyProcess ? owner > 0 : owner == pid)) {
            shown = window;
            mappedAt = Now();
        }
    };
    pollfd connection{xcb_get_file_descriptor(x), POLLIN, 0};
    while (shown == XCB_NONE) {
        if (Now() - started > 60000) Fail("no window was mapped within a minute");
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) Fail("the program ended before it showed a window");
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (!event) {
            if (xcb_connection_has_error(x)) Fail("the display connection broke");
            poll(&connection, 1, 5);
            continue;
        }
        switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                // Watched from its creation on, so that its mapping is seen
                // wherever a window manager puts it; if it was mapped before
                // the watch took hold, the check below finds it so.
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                Watch(x, created->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
                if (IsMapped(x, created->window)) take(created->window);
                break;
            }
            case XCB_MAP_NOTIFY:
                take(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                break;
            default:
                break;
        }
        std::free(event);
    }
    const double toMap = mappedAt - started;

    // The moment the window was mapped, its program is still drawing it and,
    // under a window manager, being activated; it runs on for SETTLE_MS.
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = shown;
    close.type = protocols;
    close.data.data32[0] = deleteWindow;
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, shown, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(x);

    rusage usage{};
    const int status = Reap(pid, usage, 10000);
    xcb_disconnect(x);
    std::printf("%.1f %ld %d\n", toMap, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
