#pragma once
// Notices that more than one window's handler shows.

#include <string>

#include "ui/window_port.h"

namespace tally {

// A typed value that is not a whole number in the offered range.
inline ui::Notice invalidDataNotice() {
    return {"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};
}

// A command that needs a node while none is known.
inline ui::Notice noNodeNotice() {
    return {"Tally not found", {" устройства не найдены "}, false, 10, "   Ok   ", 0};
}

// The receiving endpoint could not be bound: commands still leave, but no reply can be heard.
inline ui::Notice portBusyNotice(const std::string& ownAddress) {
    return {
        "Tally port busy",
        {" Порт 5454 на адресе " + ownAddress + " занят другой программой ",
         " (возможно, уже запущена вторая копия программы): ", " ответы устройств не принимаются "},
        true,
        5,
        "Ok",
        12};
}

// Firmware older than 43.5 for a command that needs it (brightness, test mode).
inline ui::Notice oldFirmwareNotice() {
    return {
        "Old FrimWare", {" Ваша прошивка не поддерживает эту функцию "}, false, 14, "   Ok   ", 0};
}

}  // namespace tally
