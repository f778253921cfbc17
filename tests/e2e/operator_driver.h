#pragma once
// Plays the operator against the real windows: a list of steps, each waiting for what the operator
// would wait for (a dialog with a given title, the main window after a node answered) and then
// acting on it. A step that never becomes ready fails the test and closes the windows instead of
// hanging.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "ui/qt_window_port.h"

namespace tally::testing {

class OperatorDriver {
  public:
    using Ready = std::function<bool()>;
    using Act = std::function<void(QWidget&)>;

    explicit OperatorDriver(ui::QtWindowPort& windows) : windows_(windows) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    // When a modal dialog with this title is open: act on it.
    void onDialog(std::string title, Act act) {
        steps_.push_back({"dialog " + title,
                          [title] {
                              QWidget* modal = QApplication::activeModalWidget();
                              return modal && modal->windowTitle().toStdString() == title;
                          },
                          [act] { act(*QApplication::activeModalWidget()); }});
    }

    // When the main window waits for its next event and `ready` holds: act on the main window.
    // `ready` must depend on the previous step's effect, so that the handler it started is done.
    void onMain(std::string what, Ready ready, Act act) {
        steps_.push_back({std::move(what),
                          [this, ready] {
                              return windows_.mainWindow() && !QApplication::activeModalWidget() &&
                                     ready();
                          },
                          [this, act] { act(*windows_.mainWindow()); }});
    }

    void start() {
        clock_.start();
        timer_.start();
    }
    bool finished() const { return steps_.empty(); }

    static QPushButton* buttonWithText(QWidget& window, const std::string& text) {
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text().toStdString() == text) return button;
        }
        ADD_FAILURE() << "no button \"" << text << "\" in " << window.windowTitle().toStdString();
        return nullptr;
    }
    template <typename T>
    static T* byKey(QWidget& window, const char* key) {
        T* child = window.findChild<T*>(QString::fromUtf8(key));
        if (!child) ADD_FAILURE() << "no element " << key;
        return child;
    }
    static std::string labelText(QWidget& window, const char* key) {
        QLabel* label = byKey<QLabel>(window, key);
        return label ? label->text().toStdString() : std::string();
    }
    static void click(QWidget& window, const char* key) {
        if (QPushButton* button = byKey<QPushButton>(window, key)) button->click();
    }
    static void type(QWidget& window, const char* key, const char* text) {
        if (QComboBox* combo = byKey<QComboBox>(window, key)) combo->setEditText(text);
    }

  private:
    struct Step {
        std::string what;
        Ready ready;
        std::function<void()> run;
    };

    void tick() {
        if (steps_.empty()) {
            timer_.stop();
            return;
        }
        if (steps_.front().ready()) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            clock_.restart();
            step.run();
            return;
        }
        if (clock_.elapsed() > kStepTimeoutMs) {
            ADD_FAILURE() << "step never became ready: " << steps_.front().what;
            steps_.clear();
            giveUp();
        }
    }

    // Closes every dialog and the main window, so that the tool under test ends.
    void giveUp() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        }
        QTimer::singleShot(0, [this] {
            if (QWidget* main = windows_.mainWindow()) main->close();
        });
    }

    static constexpr int kStepTimeoutMs = 10000;
    ui::QtWindowPort& windows_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::deque<Step> steps_;
};

}  // namespace tally::testing
