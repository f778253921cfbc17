#include "ui/main_window_widget.h"

#include <QCloseEvent>
#include <QEventLoop>

#include "ui/translation.h"

namespace tally::ui {

MainWindow::MainWindow(const WindowSpec& windowSpec) {
    setWindowTitle(translatedText(windowSpec.context, windowSpec.title));
    form_ = std::make_unique<Form>(*this, windowSpec, [this](const std::string& name) {
        queue(form_->eventWithValues(name));
    });
}

MainWindow::~MainWindow() {
    // Drop the form's connections before the widgets go.
    form_.reset();
}

Event MainWindow::takeNextEvent() {
    while (pending_.empty()) {
        QEventLoop loop;
        waiting_ = &loop;
        loop.exec();
        waiting_ = nullptr;
    }
    Event next = std::move(pending_.front());
    pending_.pop_front();
    return next;
}

void MainWindow::closeForReal() {
    closingForReal_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closingForReal_) {
        event->accept();
        return;
    }
    // The shell decides what the close button means; the window stays until it says so.
    event->ignore();
    queue(form_->eventWithValues({}, true));
}

void MainWindow::queueFromElsewhere(Event event) {
    for (const Event& waiting : pending_) {
        if (waiting.name == event.name && waiting.texts == event.texts) return;
    }
    queue(std::move(event));
}

void MainWindow::queue(Event event) {
    pending_.push_back(std::move(event));
    if (waiting_) waiting_->quit();
}

}  // namespace tally::ui
