#pragma once
// How one element of a window description looks as a widget: font, colours, alignment and the
// pixel size its character size turns into.

#include <QString>
#include <Qt>

#include "ui/window_port.h"

class QWidget;
class QFont;

namespace tally::ui {

// Text for a caption that Qt would otherwise read as a mnemonic ("A&B" shows "A&B").
QString literalCaption(QString text);

// The element's font, or the default font when it names none; missing families fall back.
void applyFont(QWidget& widget, const Element& element);

// Colours as a style sheet, so Fusion really paints them. Unknown colour names fall back to the
// theme's colours instead of an unstyled widget.
QString colorStyleSheet(ElementKind kind, const std::optional<ColorPair>& colors);

Qt::Alignment alignmentFor(Justify justify);

// Width of one character of the font: what "n characters wide" means.
int charWidth(const QFont& font);

// Sizes the widget from the element's width and height in characters and rows. A label or a
// button with a width grows rather than cut a longer text; inputs keep their width and scroll.
void applySize(QWidget& widget, const Element& element);

// A label or button with a width never shrinks below its whole text, even in a crowded row:
// call again after its text changed, with the width its characters asked for.
void keepTextWhole(QWidget& widget, int widthFromChars);

}  // namespace tally::ui
