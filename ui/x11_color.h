#pragma once
// Colour names as X11 reads them. Qt's own lookup follows the web table, which gives four X11 names
// other values ("grey" is #808080 there, #bebebe in X11), so window descriptions are read here.

#include <QColor>
#include <string>

namespace tally::ui {

// The colour an X11 name or "#rgb" / "#rrggbb" / "#rrrgggbbb" / "#rrrrggggbbbb" text stands for;
// an invalid QColor for anything else. Case and blanks in names do not matter ("Light Grey").
QColor x11Color(const std::string& name);

}  // namespace tally::ui
