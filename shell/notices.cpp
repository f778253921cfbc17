#include "shell/notices.h"

namespace tally {

ui::Notice invalidDataNotice() {
    return {"Error", {" Не корректные данные "}, false, 10, " Cancel ", 0};
}

ui::Notice noNodeNotice() {
    return {"Tally not found", {" устройства не найдены "}, false, 10, "   Ok   ", 0};
}

ui::Notice portBusyNotice(const std::string& ownAddress) {
    return {
        "Tally port busy",
        {" Порт 5454 на адресе " + ownAddress + " занят другой программой ",
         " (возможно, уже запущена вторая копия программы): ", " ответы устройств не принимаются "},
        true,
        5,
        "Ok",
        12};
}

ui::Notice oldFirmwareNotice() {
    return {
        "Old FrimWare", {" Ваша прошивка не поддерживает эту функцию "}, false, 14, "   Ok   ", 0};
}

ui::Notice receiverNumberNotice() {
    return {"Nmber Cam Error",
            {" Передатчик работает в режиме 9 Cams. ", "            неверный номер камеры", " "},
            false,
            11,
            "   Ok   ",
            0};
}

ui::Notice mixerGateNotice() {
    return {
        "Tally not found", {" Ваше устройство не поддерживает эту функцию "}, true, 11, "Ok", 12};
}

ui::Notice mixerFirmwareNotice() {
    return {"Ошибка", {" Ваше устройство не поддерживает эту функцию "}, true, 11, "Ok", 12};
}

ui::Notice inputsGateNotice() {
    return {"Tally not found",
            {" Эта функция только для микшера BlackMagic ",
             " в vMix перетащите иконку входа на нужный порядковый номер "},
            true,
            16,
            "Ok",
            12};
}

std::optional<ui::Notice> refusalNotice(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
        case Refusal::SameMode:
            return std::nullopt;
        case Refusal::NoNode:
            return noNodeNotice();
        case Refusal::InvalidData:
            return invalidDataNotice();
        case Refusal::OldFirmware:
            return oldFirmwareNotice();
        case Refusal::NineReceivers:
            return receiverNumberNotice();
        case Refusal::NotMultiMode:
            return mixerGateNotice();
        case Refusal::RepeaterFirmware:
            return mixerFirmwareNotice();
        case Refusal::NotBlackMagic:
            return inputsGateNotice();
    }
    return std::nullopt;
}

bool refuse(App& app, Refusal refusal) {
    if (const std::optional<ui::Notice> notice = refusalNotice(refusal)) {
        app.ui.showNotice(*notice);
    }
    return refusal != Refusal::None;
}

}  // namespace tally
