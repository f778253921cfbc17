#include "bench/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "bench/process_stats.h"
#include "protocol/exchange.h"
#include "rules/plan_from_poll.h"
#include "shell/main_window.h"
#include "shell/network.h"
#include "shell/state.h"
#include "tool/startup.h"
#include "ui/qt_window_port.h"
#include "ui/theme.h"

extern char** environ;

namespace tally::bench {

namespace {

using Clock = std::chrono::steady_clock;

// A tool run that has not printed its line by then is stuck (a window nobody answers): it is
// ended, and the figure says the run failed.
constexpr int kToolRunLimitMs = 60000;

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The real exchange with one fixed loopback entry.
class FixedLoopbackNetwork : public Network {
  public:
    explicit FixedLoopbackNetwork(AddressEntry entry) : entry_(std::move(entry)) {}
    std::vector<AddressEntry> addressEntries() override { return {entry_}; }
    ExchangeReport writefile(const std::string& IPlisten, const std::string& host,
                             const Opcode& SOpcode, const Payload& Smsg, NodeTable& Node,
                             int& MsgCount) override {
        ExchangeReport report = tally::writefile(IPlisten, host, SOpcode, Smsg, Node, MsgCount);
        collectionEndsNs.push_back(nowNs());
        return report;
    }

    std::vector<long long> collectionEndsNs;

  private:
    AddressEntry entry_;
};

// The Qt window port, ending the run at the first read of the main window's events after a
// refresh wrote a node into it: the window is then filled. One pass of the event queue paints it
// before the time is taken.
class FilledWindowPort : public ui::WindowPort {
  public:
    // `openOverview`: once the main window is filled, the operator opens the overview, and the run
    // ends when its table has been painted.
    FilledWindowPort(ui::QtWindowPort& windows, bool openOverview)
        : windows_(windows), openOverview_(openOverview) {}

    std::optional<long long> filledNs;
    std::optional<long long> overviewPaintedNs;
    std::optional<long long> refreshPaintedNs;

    ui::Event showDialog(const ui::WindowSpec& windowSpec) override {
        return windows_.showDialog(windowSpec);
    }
    void showNotice(const ui::Notice& notice) override { windows_.showNotice(notice); }
    void buildMainWindow(const ui::WindowSpec& windowSpec) override {
        windows_.buildMainWindow(windowSpec);
    }
    void update(const std::string& key, const ui::ElementUpdate& change) override {
        windows_.update(key, change);
        if (key == "-NodeIP-" && change.text && change.text->rfind("  Tally IP: ", 0) == 0)
            nodeShown_ = true;
    }
    ui::Event nextMainEvent() override {
        if (nodeShown_ && !filledNs) {
            QApplication::processEvents();
            filledNs = nowNs();
            if (openOverview_) {
                if (beforeOverview) beforeOverview();
                ui::Event overview;
                overview.name = kOverviewButton;
                return overview;
            }
        }
        if (openOverview_ && filledNs && !overviewPaintedNs && windows_.overviewOpen()) {
            QApplication::processEvents();
            overviewPaintedNs = nowNs();
            // Then a refresh of the open overview, as its button or tick polls.
            ui::Event refresh;
            refresh.name = ui::kOverviewRefresh;
            return refresh;
        }
        if (overviewPaintedNs && !refreshPaintedNs) {
            QApplication::processEvents();
            refreshPaintedNs = nowNs();
        }
        ui::Event closed;
        closed.closed = true;
        return closed;
    }
    void closeMainWindow() override { windows_.closeMainWindow(); }
    void showOverview(const ui::OverviewContent& content) override {
        windows_.showOverview(content);
    }
    bool overviewOpen() const override { return windows_.overviewOpen(); }
    std::optional<std::string> chooseFileToSave(const ui::FileChoice& choice) override {
        return windows_.chooseFileToSave(choice);
    }
    std::optional<std::string> chooseFileToOpen(const ui::FileChoice& choice) override {
        return windows_.chooseFileToOpen(choice);
    }
    void showProgress(const ui::ProgressView& view) override { windows_.showProgress(view); }
    void closeProgress() override { windows_.closeProgress(); }
    void pause(std::chrono::milliseconds duration) override { windows_.pause(duration); }
    void runWhileLive(const std::function<void()>& job) override { windows_.runWhileLive(job); }

    // Runs just before the overview is asked for (the plan it then holds).
    std::function<void()> beforeOverview;

  private:
    ui::QtWindowPort& windows_;
    bool openOverview_ = false;
    bool nodeShown_ = false;
};

}  // namespace

std::unique_ptr<QTimer> answerStartupChoices(std::string& unexpected, ExpectedNotices* expected) {
    auto operatorTimer = std::make_unique<QTimer>();
    operatorTimer->setInterval(1);
    QObject::connect(operatorTimer.get(), &QTimer::timeout, [&unexpected, expected] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        const std::string title = modal->windowTitle().toStdString();
        const char* listKey =
            title == "Net interface" ? "-LB-" : (title == "Tally " ? "-NewNode-" : nullptr);
        if (listKey) {
            auto* list = modal->findChild<QListWidget*>(QString::fromLatin1(listKey));
            if (list && list->count() > 0) {
                // A highlighted row is no choice: Return on it is, as for an operator.
                list->setCurrentRow(0);
                QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(list, &choose);
            }
            return;
        }
        if (expected && expected->pending > 0) {
            --expected->pending;
        } else {
            unexpected += "[" + title + "]";
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    operatorTimer->start();
    return operatorTimer;
}

int runToolChild(const std::string& own, const std::string& broadcast, long long spawnNs,
                 bool openOverview, bool withPlan) {
    const long long beforeApplication = nowNs();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tally-bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    ui::applyTheme(application);

    ui::QtWindowPort windows;
    FilledWindowPort port(windows, openOverview);
    FixedLoopbackNetwork network({own, broadcast});
    State state;
    App tool{state, port, network};
    if (withPlan) {
        // A plan of every node found, saved as the operator's "Save plan..." would: the overview
        // opens holding it (names, the plan's findings).
        port.beforeOverview = [&state] {
            StudioPlan plan{"Bench studio", {}};
            state.overview.plan =
                planFromPoll(plan, state.Node, "tally-bench", "2026-12-15T13:40:00Z").plan;
        };
    }

    // The operator: the first row of the interface and node choices; any other window is
    // unexpected (a notice means no node answered) and is closed so the run ends.
    std::string unexpected;
    const std::unique_ptr<QTimer> operatorTimer = answerStartupChoices(unexpected);

    runTool(tool);

    const ProcessStats stats = processStats();
    const double filledMs = port.filledNs ? (*port.filledNs - spawnNs) / 1e6 : -1;
    const double appMs = port.filledNs ? (*port.filledNs - beforeApplication) / 1e6 : -1;
    // From the end of the overview's poll to its table painted: when it opens (the next to last
    // collection), and at a refresh (the last).
    const std::vector<long long>& ends = network.collectionEndsNs;
    const bool opened = port.overviewPaintedNs && port.refreshPaintedNs && ends.size() >= 2;
    const double overviewMs = opened ? (*port.overviewPaintedNs - ends[ends.size() - 2]) / 1e6 : -1;
    const double refreshMs = opened ? (*port.refreshPaintedNs - ends.back()) / 1e6 : -1;
    std::printf(
        "filled_ms=%.1f app_ms=%.1f peak_kb=%ld records=%zu overview_ms=%.1f refresh_ms=%.1f "
        "overview_rows=%zu plan_entries=%zu unexpected=%s\n",
        filledMs, appMs, stats.peakKb,
        isPlaceholder(state.Node, 0) ? std::size_t{0} : state.Node.size(), overviewMs, refreshMs,
        state.overview.nodes.nodes().size(),
        state.overview.plan ? state.overview.plan->entries.size() : std::size_t{0},
        unexpected.empty() ? "none" : unexpected.c_str());
    std::fflush(stdout);
    return port.filledNs ? 0 : 1;
}

namespace {

// Reads the line a spawned child prints, waits for it, and kills it when it gives nothing within
// `limitMs`. Empty when the spawn failed.
std::string childLine(bool spawned, pid_t child, int readEnd, int limitMs) {
    std::string line;
    if (spawned) {
        char buffer[512];
        ssize_t got = 0;
        pollfd output{readEnd, POLLIN, 0};
        bool stuck = false;
        while (!(stuck = ::poll(&output, 1, limitMs) == 0) &&
               (got = ::read(readEnd, buffer, sizeof buffer)) > 0) {
            line.append(buffer, static_cast<std::size_t>(got));
        }
        if (stuck) ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (stuck) {
            line = "failed: no result within " + std::to_string(limitMs / 1000) + " s";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            line = "failed: " + line;
        }
    }
    ::close(readEnd);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

std::string spawnChild(const std::vector<std::string>& childArgs, int limitMs) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::vector<std::string> args{"tally-bench"};
    args.insert(args.end(), childArgs.begin(), childArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    return childLine(spawned == 0, child, out[0], limitMs);
}

std::string spawnTallyConfig(const std::string& own, const std::string& node) {
    // The remembered choice of interface goes to a folder of this run, never the user's settings.
    char settings[] = "/tmp/tally-bench-settings-XXXXXX";
    if (!::mkdtemp(settings)) return "failed: no temporary folder";
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        const bool ours = name == "QT_QPA_PLATFORM" || name == "QT_QPA_GENERIC_PLUGINS" ||
                          name == "QT_PLUGIN_PATH" || name == "XDG_CONFIG_HOME" ||
                          name.rfind("TALLY_BENCH_", 0) == 0;
        if (!ours) environment.push_back(entry);
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("QT_QPA_GENERIC_PLUGINS=tallybenchoperator");
    environment.push_back(std::string("QT_PLUGIN_PATH=") + TALLY_BENCH_PLUGIN_PATH);
    environment.push_back(std::string("XDG_CONFIG_HOME=") + settings);
    environment.push_back("TALLY_BENCH_OWN=" + own);
    environment.push_back("TALLY_BENCH_NODE=" + node);

    int out[2];
    if (::pipe(out) != 0) return "failed: no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Qt's messages of the program stay out of the table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = TALLY_CONFIG_BINARY;
    char* argv[] = {program.data(), nullptr};
    environment.push_back("TALLY_BENCH_SPAWN_NS=" + std::to_string(nowNs()));
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    const std::string line = childLine(spawned == 0, child, out[0], kToolRunLimitMs);
    std::filesystem::remove_all(settings);
    return line.empty() ? "failed: no line from " + program : line;
}

std::string spawnToolChild(const std::string& own, const std::string& broadcast, bool openOverview,
                           bool withPlan) {
    return spawnChild({kToolChildFlag, own, broadcast, std::to_string(nowNs()),
                       withPlan ? "plan" : (openOverview ? "overview" : "main")},
                      kToolRunLimitMs);
}

}  // namespace tally::bench
