#include "ui/qt_window_port.h"

#include "ui/main_window_widget.h"
#include "ui/notice_window.h"
#include "ui/one_shot_dialog.h"
#include "ui/overview_window.h"
#include "ui/window_icon.h"

namespace tally::ui {

QtWindowPort::QtWindowPort(QString iconFile) : iconFile_(std::move(iconFile)) {}

QtWindowPort::~QtWindowPort() = default;

Event QtWindowPort::showDialog(const WindowSpec& windowSpec) {
    OneShotDialog dialog(windowSpec, main_.get());
    dialog.setWindowIcon(windowIcon(iconFile_));
    return dialog.run();
}

void QtWindowPort::showNotice(const Notice& notice) {
    showDialog(noticeWindow(notice));
}

void QtWindowPort::buildMainWindow(const WindowSpec& windowSpec) {
    main_ = std::make_unique<MainWindow>(windowSpec);
    main_->setWindowIcon(windowIcon(iconFile_));
    main_->show();
}

void QtWindowPort::update(const std::string& key, const ElementUpdate& change) {
    if (main_) main_->form().update(key, change);
}

Event QtWindowPort::nextMainEvent() {
    if (!main_) {
        Event closed;
        closed.closed = true;
        return closed;
    }
    return main_->takeNextEvent();
}

void QtWindowPort::closeMainWindow() {
    if (!main_) return;
    main_->closeForReal();
    overview_ = nullptr;
    main_.reset();
}

void QtWindowPort::showOverview(const OverviewContent& content) {
    if (!main_) return;
    if (!overview_) {
        MainWindow* main = main_.get();
        overview_ = new OverviewWindow(
            main, [main](Event event) { main->queueFromElsewhere(std::move(event)); });
        overview_->setWindowIcon(windowIcon(iconFile_));
    }
    overview_->setContent(content);
    // A refresh of an open overview leaves the focus where the operator has it.
    if (!overview_->isVisible()) {
        overview_->show();
        overview_->raise();
        overview_->activateWindow();
    }
}

bool QtWindowPort::overviewOpen() const {
    return overview_ != nullptr && overview_->isVisible();
}

QWidget* QtWindowPort::mainWindow() const {
    return main_.get();
}

}  // namespace tally::ui
