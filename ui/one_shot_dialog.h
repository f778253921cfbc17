#pragma once
// A modal dialog that lives for one event: the first button press, list choice or the close
// button ends it.

#include <QDialog>
#include <memory>
#include <optional>

#include "ui/form.h"

namespace tally::ui {

class OneShotDialog : public QDialog {
  public:
    OneShotDialog(const WindowSpec& windowSpec, QWidget* parent);
    ~OneShotDialog() override;

    // Shows the dialog modally and returns its first event with the values of its inputs.
    Event run();

  private:
    std::unique_ptr<Form> form_;
    std::optional<Event> first_;
};

}  // namespace tally::ui
