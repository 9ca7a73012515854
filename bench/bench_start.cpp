// Start-up of whole processes under an X server (Xvfb), seen from outside as
// a user would: from exec to the first drawing into the main window after it
// is mapped, then until the window answers a _NET_WM_PING. The program is
// timed against a minimal Qt window measured the same way in the same run,
// starts of the two interleaved. Fresh-process loads of the tables are timed
// too, by running a program that loads once and prints its times.
//
//   bench_start [--runs N] PROGRAM TITLE BASELINE BASELINE_TITLE [LOADER]
//
// TITLE is a part of the main window's title, so a splash window is not
// taken for it. Run from the repository root with DISPLAY set.
#include "bench_util.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

std::string windowTitle(xcb_connection_t *c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8)
{
    for (auto [prop, type] : {std::pair{netWmName, utf8}, std::pair<xcb_atom_t, xcb_atom_t>{XCB_ATOM_WM_NAME, XCB_ATOM_ANY}}) {
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
        if (!r)
            continue;
        std::string s(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        if (!s.empty())
            return s;
    }
    return {};
}

struct Start {
    double drawn = 0;    // first drawing into the main window
    double answered = 0; // _NET_WM_PING answered after that drawing
};

// One fresh process of `program`; nullopt when it did not show a window
// titled `title` that drew and answered within the time allowed.
// One connection for the whole run: an X server resets when its last client
// leaves, and refuses connections while it does.
xcb_connection_t *connection()
{
    static xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    return c;
}

std::optional<Start> startOnce(const std::string &program, const std::string &title)
{
    xcb_connection_t *c = connection();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_start: cannot connect to the X server %s (error %d; is DISPLAY set?)\n", getenv("DISPLAY"), xcb_connection_has_error(c));
        std::exit(2);
    }
    const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damageExt || !damageExt->present) {
        std::fprintf(stderr, "bench_start: the X server has no DAMAGE extension\n");
        std::exit(2);
    }
    xcb_discard_reply(c, xcb_damage_query_version(c, 1, 1).sequence);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), ping = atom(c, "_NET_WM_PING"),
                     netWmName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    // Qt sends its answer to a ping to the root with StructureNotify (and
    // SubstructureRedirect), other toolkits with SubstructureNotify.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    // The child gets the X platform whatever the caller's environment says.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = program;
    char *argv[] = {prog.data(), nullptr};

    const double t0 = nowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "bench_start: cannot start %s: %s\n", prog.c_str(), std::strerror(errno));
        std::exit(2);
    }

    std::set<xcb_window_t> watched;
    xcb_window_t target = XCB_WINDOW_NONE;
    Start s;
    const double deadline = t0 + 10000;
    const int fd = xcb_get_file_descriptor(c);
    bool done = false;
    while (!done && nowMs() < deadline) {
        xcb_generic_event_t *ev = xcb_poll_for_event(c);
        if (!ev) {
            if (xcb_connection_has_error(c))
                break;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval tv{0, 20000};
            select(fd + 1, &fds, nullptr, nullptr, &tv);
            continue;
        }
        const uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            // Watch every new top level for drawing from its very start.
            auto *e = reinterpret_cast<xcb_create_notify_event_t *>(ev);
            if (e->parent == root) {
                watched.insert(e->window);
                xcb_damage_create(c, xcb_generate_id(c), e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            }
        } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY) {
            auto *e = reinterpret_cast<xcb_damage_notify_event_t *>(ev);
            if (target == XCB_WINDOW_NONE && watched.count(e->drawable)
                && windowTitle(c, e->drawable, netWmName, utf8).find(title) != std::string::npos) {
                s.drawn = nowMs() - t0;
                target = e->drawable;
                xcb_client_message_event_t m{};
                m.response_type = XCB_CLIENT_MESSAGE;
                m.format = 32;
                m.window = target;
                m.type = protocols;
                m.data.data32[0] = ping;
                m.data.data32[1] = XCB_CURRENT_TIME;
                m.data.data32[2] = target;
                xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
                xcb_flush(c);
            }
        } else if (type == XCB_CLIENT_MESSAGE && target != XCB_WINDOW_NONE) {
            auto *e = reinterpret_cast<xcb_client_message_event_t *>(ev);
            if (e->type == protocols && e->data.data32[0] == ping && e->data.data32[2] == target) {
                s.answered = nowMs() - t0;
                done = true;
            }
        }
        std::free(ev);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Leave no event of this start for the next one.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t *ev = xcb_poll_for_event(c))
        std::free(ev);
    if (!done)
        std::fprintf(stderr, "bench_start: %s showed no window titled \"%s\" that drew and answered\n",
                     program.c_str(), title.c_str());
    return done ? std::optional(s) : std::nullopt;
}

// Runs `loader` once and reads "database MS" and "dictionary MS" lines from
// it; the same run with --threads gives "both MS" (first of the pair).
std::optional<std::pair<double, double>> loadOnce(const std::string &loader, bool threads = false)
{
    if (threads) {
        FILE *p = popen((loader + " --threads").c_str(), "r");
        if (!p)
            return std::nullopt;
        double both = -1;
        char line[256];
        while (std::fgets(line, sizeof line, p))
            std::sscanf(line, "both %lf", &both);
        if (pclose(p) != 0 || both < 0)
            return std::nullopt;
        return std::pair{both, both};
    }
    FILE *p = popen(loader.c_str(), "r");
    if (!p)
        return std::nullopt;
    double db = -1, dict = -1;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::sscanf(line, "database %lf", &db);
        std::sscanf(line, "dictionary %lf", &dict);
    }
    if (pclose(p) != 0 || db < 0 || dict < 0)
        return std::nullopt;
    return std::pair{db, dict};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bench::Result row(const std::string &name, const std::vector<double> &v, double target)
{
    bench::Result r;
    r.name = name;
    r.median = median(v);
    r.min = *std::min_element(v.begin(), v.end());
    r.max = *std::max_element(v.begin(), v.end());
    r.target = target;
    r.runs = int(v.size());
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 10;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            args.emplace_back(argv[i]);
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_start [--runs N] PROGRAM TITLE BASELINE BASELINE_TITLE [LOADER]\n");
        return 2;
    }
    const std::string &program = args[0], &title = args[1], &baseline = args[2], &baseTitle = args[3];

    // One untimed start of each fills the file cache.
    startOnce(program, title);
    startOnce(baseline, baseTitle);
    std::vector<double> progDrawn, progAnswered, baseDrawn, baseAnswered, db, dict, both;
    for (int i = 0; i < runs; ++i) {
        if (auto s = startOnce(baseline, baseTitle)) {
            baseDrawn.push_back(s->drawn);
            baseAnswered.push_back(s->answered);
        }
        if (auto s = startOnce(program, title)) {
            progDrawn.push_back(s->drawn);
            progAnswered.push_back(s->answered);
        }
        if (args.size() > 4) {
            if (auto l = loadOnce(args[4])) {
                db.push_back(l->first);
                dict.push_back(l->second);
            }
            if (auto l = loadOnce(args[4], true))
                both.push_back(l->first);
        }
    }
    if (progAnswered.empty() || baseAnswered.empty())
        return 2;

    bench::Table table;
    const double base = median(baseAnswered);
    table.add(row("minimal Qt window: drawn", baseDrawn, 1000));
    table.add(row("minimal Qt window: drawn and answering", baseAnswered, 1000));
    table.add(row("Tavrel window: drawn", progDrawn, 150));
    table.add(row("Tavrel window: drawn and answering", progAnswered, std::min(150.0, 2.2 * base)));
    std::printf("  ratio to the minimal window: %.2f (target <= 2.2)\n", median(progAnswered) / base);
    if (!db.empty()) {
        table.add(row("database load, fresh process", db, 8));
        table.add(row("dictionary load, fresh process", dict, 20));
    }
    // As the window's start-up loads: both files read at once, on two cores.
    if (!both.empty())
        table.add(row("both loads on two threads, fresh process", both, 8 + 20));
    return table.print("Start-up, whole processes (X server)") ? 1 : 0;
}
