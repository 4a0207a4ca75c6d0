// One start-up of a window, timed stage by stage from the start of the
// process to the mapping of the window and its first picture, on an X display
// (xcb). The steps are those of the program's main() and of
// common::SetUpWindows(), taken one at a time so that a mark can stand
// between them; nothing in the programs themselves is timed.
//
//   rectifier_stages | fuse_stages | text_stages | controls_stages
//   -> one line per stage: "<stage> <wall ms> <processor ms> <resident KiB>",
//      the times since the previous mark and the resident set at its end;
//      "start_to_mapped" the same from the start of the process to the
//      mapping; then "total <wall ms> <processor ms>" and "max_rss_kib <KiB>"
//
// The program starts itself once more as a child process: the time from the
// fork to the child's main() is the cost of the executable's loading (the
// dynamic linker, Qt's libraries, static initialisers). The child reads its
// own processor clock, which starts at the fork. The window is taken as
// mapped when the X server tells the program so (MapNotify, what the
// start-up probe also waits for), and as drawn when the first paint of the
// window has been handed to the X server. text_stages and controls_stages
// are the yardsticks: a label with one line, as `bare_window --label`, and a
// plain window with the rectifier's controls, as `bare_window --controls`.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#if CALC_STAGES_WINDOW < 3
#include "common/gui/command_line.h"
#include "common/gui/window_font.h"
#include "common/gui/window_setup.h"
#include "common/gui/window_style.h"

#include <QTranslator>
#endif
#if CALC_STAGES_WINDOW == 1
#include "rectifier/tform1.h"
#elif CALC_STAGES_WINDOW == 2
#include "fuse/form1.h"
#elif CALC_STAGES_WINDOW == 4
#include "evidence/bench/plain_controls.h"
#endif

#include <xcb/xcb.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

double Clock(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The resident set now, in KiB.
long ResidentKib() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Marks {
public:
    explicit Marks(double startedMs) : lastWall_(startedMs) {}

    void Mark(const char* stage) {
        const double wall = Clock(CLOCK_MONOTONIC), processor = Clock(CLOCK_PROCESS_CPUTIME_ID);
        lines_.push_back(std::string(stage) + ' ' + Ms(wall - lastWall_) + ' ' + Ms(processor - lastProcessor_) + ' ' +
                         std::to_string(ResidentKib()));
        totalWall_ += wall - lastWall_;
        lastWall_ = wall;
        lastProcessor_ = processor;
    }

    // A line with the times from the start of the process to the last mark.
    void Total(const char* name) {
        lines_.push_back(std::string(name) + ' ' + Ms(totalWall_) + ' ' + Ms(lastProcessor_) + ' ' +
                         std::to_string(ResidentKib()));
    }

    void Print() const {
        for (const std::string& line : lines_) std::printf("%s\n", line.c_str());
        std::printf("total %s %s\n", Ms(totalWall_).c_str(), Ms(lastProcessor_).c_str());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("max_rss_kib %ld\n", usage.ru_maxrss);
    }

private:
    static std::string Ms(double ms) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", ms);
        return text;
    }

    double lastWall_;
    double lastProcessor_ = 0;
    double totalWall_ = 0;
    std::vector<std::string> lines_;
};

// Marks the MapNotify of the window, then its first paint, then ends the
// event loop.
class WindowWatch : public QObject, public QAbstractNativeEventFilter {
public:
    WindowWatch(QWidget& window, Marks& marks) : window_(window), marks_(marks) {
        window.installEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (mapped_ || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_.winId()) {
            mapped_ = true;
            marks_.Mark("event_loop_to_mapped");
            marks_.Total("start_to_mapped");
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // After the paint event, Qt flushes the picture to the window.
            QTimer::singleShot(0, this, [this] {
                marks_.Mark(mapped_ ? "mapped_to_drawn" : "event_loop_to_drawn");
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget& window_;
    Marks& marks_;
    bool mapped_ = false;
    bool painted_ = false;
};

int Child(double startedMs, int argc, char* argv[]) {
    Marks marks(startedMs);
    marks.Mark("process_start_to_main");
#if CALC_STAGES_WINDOW < 3
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const common::CommandLineRequest request =
        arguments.isEmpty() ? common::CommandLineRequest{} : common::ReadCommandLine(arguments);
    if (request.action != common::CommandLineRequest::Action::StartWindow) return 2;
    marks.Mark("command_line");
#endif
    QApplication application(argc, argv);
    marks.Mark("qapplication");
#if CALC_STAGES_WINDOW < 3
    QApplication::setApplicationDisplayName(QStringLiteral("Stages"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.powersupplycalc.Stages"));
    // common::SetUpWindows(), a step at a time.
    QApplication::setStyle(common::NewWindowStyle());
    marks.Mark("style");
    if (!common::InstallWindowFont()) return 3;
    marks.Mark("font");
    auto* russian = new QTranslator(&application);
    if (!russian->load(QString::fromLatin1(common::kQtRussianResource))) return 4;
    QCoreApplication::installTranslator(russian);
    marks.Mark("translation");
#endif
#if CALC_STAGES_WINDOW == 1
    TForm1 window;
#elif CALC_STAGES_WINDOW == 2
    fuse::Form1 window;
#elif CALC_STAGES_WINDOW == 4
    const std::unique_ptr<QWidget> plain = bench::MakePlainControlsWindow();
    QWidget& window = *plain;
#else
    QLabel window(QStringLiteral("Напряжение 12,5 В"));
#endif
    marks.Mark("window_construction");
    WindowWatch watch(window, marks);
    application.installNativeEventFilter(&watch);
    window.show();
    marks.Mark("show");
    application.exec();
    marks.Print();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::string(argv[1]) == "--child") return Child(std::atof(argv[2]), 1, argv);
    char started[32];
    std::snprintf(started, sizeof started, "%.6f", Clock(CLOCK_MONOTONIC));
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        // The executable itself, by its path, so that the child has the
        // same name in the process table as its parent.
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0) _exit(127);
        self[length] = '\0';
        char child[] = "--child";
        char* childArguments[] = {argv[0], child, started, nullptr};
        execv(self, childArguments);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
