// A Qt generic plugin that tally-bench loads into a spawned tally-config
// (QT_QPA_GENERIC_PLUGINS=tallybenchoperator), so that the start-up figure is the real program's
// and the program carries nothing for the benchmark. It plays the operator: Return on the row of
// TALLY_BENCH_OWN in "Net interface" (-LB-), and on the first row of the node choice (-NewNode-).
// When the main window's address line (-NodeIP-) is painted showing TALLY_BENCH_NODE, it prints
//   filled_ms=<since TALLY_BENCH_SPAWN_NS, the parent's CLOCK_MONOTONIC before the spawn>
// and ends the process. Any other modal window is unexpected: it prints "failed: <title>" and ends.

#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void finish(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(0);
}

class Operator final : public QObject {
  public:
    Operator()
        : own_(qEnvironmentVariable("TALLY_BENCH_OWN")),
          node_(qEnvironmentVariable("TALLY_BENCH_NODE")),
          spawnNs_(qEnvironmentVariable("TALLY_BENCH_SPAWN_NS").toLongLong()) {
        // Started once the application's event loop runs (the first dialog's).
        QTimer::singleShot(0, this, [this] {
            qApp->installEventFilter(this);
            timer_.setInterval(1);
            QObject::connect(&timer_, &QTimer::timeout, this, [this] { answerModal(); });
            timer_.start();
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("-NodeIP-")) {
            const auto* line = qobject_cast<QLabel*>(watched);
            if (line && line->text().contains(node_)) {
                finish(QStringLiteral("filled_ms=%1").arg((nowNs() - spawnNs_) / 1e6, 0, 'f', 1));
            }
        }
        return false;
    }

  private:
    void answerModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        auto* addresses = modal->findChild<QListWidget*>(QStringLiteral("-LB-"));
        auto* nodes = modal->findChild<QListWidget*>(QStringLiteral("-NewNode-"));
        QListWidget* list = addresses ? addresses : nodes;
        if (!list) finish(QStringLiteral("failed: unexpected window ") + modal->windowTitle());
        int row = 0;
        if (addresses) {
            const QList<QListWidgetItem*> found = list->findItems(own_, Qt::MatchExactly);
            if (found.isEmpty()) finish(QStringLiteral("failed: ") + own_ + " is not offered");
            row = list->row(found.front());
        }
        // A highlighted row is no choice: Return on it is, as for an operator.
        list->setCurrentRow(row);
        QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list, &choose);
    }

    QString own_;
    QString node_;
    long long spawnNs_;
    QTimer timer_;
};

}  // namespace

class OperatorPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "operator_plugin.json")

  public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QStringLiteral("tallybenchoperator"), Qt::CaseInsensitive) == 0
                   ? new Operator
                   : nullptr;
    }
};

#include "operator_plugin.moc"
