#pragma once
// The widgets of one window description, laid out row by row, with the lookups a window needs:
// an element by key, the current values of the inputs, and the updates a refresh writes. Captions
// are shown translated; events and values stay source texts.

#include <QMetaObject>
#include <functional>
#include <string>
#include <vector>

#include "ui/window_port.h"

class QWidget;

namespace tally::ui {

class Form {
  public:
    // Called with the event name when a button is pressed or a list row is chosen.
    using Report = std::function<void(const std::string& name)>;

    // Fills `host` (which must have no layout yet) with the rows of `windowSpec`.
    Form(QWidget& host, const WindowSpec& windowSpec, Report report);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // An event of the given name, with the current values of every input that has a key.
    Event eventWithValues(std::string name, bool closed = false) const;

    // Writes text and colours into the element with this key; unknown keys are ignored.
    void update(const std::string& key, const ElementUpdate& change);

    QWidget* widget(const std::string& key) const;

  private:
    struct Placed {
        Element element;
        QWidget* widget = nullptr;
        int widthFromChars = 0;  // a label's or button's own width, before its text widened it
    };

    QWidget* build(QWidget& host, const Element& element, const QString& accessibleName);
    // The text an operator reads: the element's source text translated in the window's context.
    QString shown(const Element& element) const;
    void connectEvents(const Placed& placed);

    std::string context_;
    std::vector<Placed> placed_;
    std::vector<QMetaObject::Connection> connections_;
    Report report_;
};

}  // namespace tally::ui
