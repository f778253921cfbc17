#include "ui/one_shot_dialog.h"

#include "ui/translation.h"

namespace tally::ui {

OneShotDialog::OneShotDialog(const WindowSpec& windowSpec, QWidget* parent) : QDialog(parent) {
    setWindowTitle(translatedText(windowSpec.context, windowSpec.title));
    form_ = std::make_unique<Form>(*this, windowSpec, [this](const std::string& name) {
        if (first_) return;
        first_ = form_->eventWithValues(name);
        accept();
    });
}

OneShotDialog::~OneShotDialog() {
    form_.reset();
}

Event OneShotDialog::run() {
    exec();
    // No event recorded: the close button (or Escape) ended the dialog.
    if (!first_) first_ = form_->eventWithValues({}, true);
    return *first_;
}

}  // namespace tally::ui
