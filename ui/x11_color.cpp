#include "ui/x11_color.h"

#include <array>
#include <cctype>
#include <string_view>

namespace tally::ui {

namespace {

struct NamedColor {
    std::string_view name;
    QRgb rgb;
};

// The names the tool's windows use, and every name whose web value differs from X11's. On all other
// names X11 knows, Qt's table agrees with X11 (compared name by name with X.org's rgb.txt).
constexpr std::array<NamedColor, 10> kX11Colors{{
    {"black", 0x000000},
    {"white", 0xffffff},
    {"red", 0xff0000},
    {"yellow", 0xffff00},
    {"blue", 0x0000ff},
    {"grey", 0xbebebe},    // web: #808080
    {"gray", 0xbebebe},    // web: #808080
    {"green", 0x00ff00},   // web: #008000
    {"maroon", 0xb03060},  // web: #800000
    {"purple", 0xa020f0},  // web: #800080
}};

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// X11 reads each component's digits as its most significant bits, so "#f00" is #f00000 where the
// web would double the digits.
QColor fromHexDigits(std::string_view digits) {
    if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12) return {};
    const std::size_t perComponent = digits.size() / 3;
    const int bits = static_cast<int>(perComponent) * 4;
    int components[3] = {};
    for (std::size_t c = 0; c < 3; ++c) {
        int value = 0;
        for (const char digit : digits.substr(c * perComponent, perComponent)) {
            const int nibble = hexValue(digit);
            if (nibble < 0) return {};
            value = value * 16 + nibble;
        }
        components[c] = bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
    }
    return QColor(components[0], components[1], components[2]);
}

// X11 names ignore case and blanks: "Light Grey" is "lightgrey".
std::string normalised(const std::string& name) {
    std::string key;
    for (const char c : name) {
        if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

}  // namespace

QColor x11Color(const std::string& name) {
    if (!name.empty() && name.front() == '#')
        return fromHexDigits(std::string_view(name).substr(1));
    const std::string key = normalised(name);
    for (const NamedColor& known : kX11Colors) {
        if (known.name == key) return QColor::fromRgb(known.rgb);
    }
    // Qt's table also holds "transparent", which is no X11 colour.
    if (key.empty() || key == "transparent") return {};
    return QColor::fromString(QString::fromStdString(key));
}

}  // namespace tally::ui
