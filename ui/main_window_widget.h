#pragma once
// The main window's widget: built once from its description, it queues button presses and the
// close button as events in order, and wakes whoever waits for the next one.

#include <QWidget>
#include <deque>
#include <memory>

#include "ui/form.h"

class QCloseEvent;
class QEventLoop;

namespace tally::ui {

class MainWindow : public QWidget {
  public:
    explicit MainWindow(const WindowSpec& windowSpec);
    ~MainWindow() override;

    Form& form() { return *form_; }

    // Waits (running the event loop) until an event is queued, then takes it.
    Event takeNextEvent();
    // Closes the window for real: the close button is no longer turned into an event.
    void closeForReal();
    // Queues an event from another window (the overview). One that is already waiting is not
    // queued twice, so timer ticks that come while a dialog is open do not pile up.
    void queueFromElsewhere(Event event);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void queue(Event event);

    std::unique_ptr<Form> form_;
    std::deque<Event> pending_;
    QEventLoop* waiting_ = nullptr;
    bool closingForReal_ = false;
};

}  // namespace tally::ui
