#include "shell/notices.h"

#include "ui/tr_noop.h"

namespace tally {

ui::Notice invalidDataNotice() {
    return {TR_NOOP("Invalid data notice", "Error"),
            {TR_NOOP("Invalid data notice", " Не корректные данные ")},
            false,
            10,
            TR_NOOP("Invalid data notice", " Cancel "),
            0,
            "Invalid data notice"};
}

ui::Notice noNodeNotice() {
    return {TR_NOOP("No node notice", "Tally not found"),
            {TR_NOOP("No node notice", " устройства не найдены ")},
            false,
            10,
            TR_NOOP("No node notice", "   Ok   "),
            0,
            "No node notice"};
}

ui::Notice portBusyNotice(const std::string& ownAddress) {
    //: %1 is the tool's own IP address
    const ui::TextTemplate taken{
        TR_NOOP("Port busy notice", " Порт 5454 на адресе %1 занят другой программой "),
        {ownAddress}};
    return {TR_NOOP("Port busy notice", "Tally port busy"),
            {taken.filled(),
             TR_NOOP("Port busy notice", " (возможно, уже запущена вторая копия программы): "),
             TR_NOOP("Port busy notice", " ответы устройств не принимаются ")},
            true,
            5,
            TR_NOOP("Port busy notice", "Ok"),
            12,
            "Port busy notice",
            {{0, taken}}};
}

namespace {

// Who kept sending, in words: a second program on this computer arrives with one of its addresses
// as the source, and an unknown sender is never shown as an empty address.
ui::TextTemplate noisySource(const std::string& sender, bool fromThisComputer) {
    if (sender.empty()) {
        return {TR_NOOP("Noisy sender notice", " Кто-то непрерывно шлёт данные на порт 5454: "),
                {}};
    }
    if (fromThisComputer) {
        //: %1 is this computer's own IP address: another program on it keeps sending
        return {TR_NOOP("Noisy sender notice",
                        " Этот компьютер, %1, непрерывно шлёт данные на порт 5454: "),
                {sender}};
    }
    //: %1 is the IP address of the host that keeps sending
    return {TR_NOOP("Noisy sender notice", " Адрес %1 непрерывно шлёт данные на порт 5454: "),
            {sender}};
}

}  // namespace

ui::Notice noisySenderNotice(const std::string& sender, bool fromThisComputer) {
    const ui::TextTemplate noisy = noisySource(sender, fromThisComputer);
    //: %1 is a number of seconds
    const ui::TextTemplate cut{
        TR_NOOP("Noisy sender notice", " приём ответов прерван через %1 секунды, "),
        {std::to_string(kCollectionCeiling.count() / 1000)}};
    return {TR_NOOP("Noisy sender notice", "Tally port noise"),
            {noisy.filled(), cut.filled(),
             TR_NOOP("Noisy sender notice", " показано то, что устройства успели ответить ")},
            true,
            5,
            TR_NOOP("Noisy sender notice", "Ok"),
            12,
            "Noisy sender notice",
            {{0, noisy}, {1, cut}}};
}

ui::Notice droppedRepliesNotice(int dropped, bool bufferShort) {
    //: %1 is a number of datagrams
    const ui::TextTemplate lost{
        TR_NOOP("Dropped replies notice",
                " Компьютер потерял %1 входящих пакетов: буфер приёма переполнен, "),
        {std::to_string(dropped)}};
    return {TR_NOOP("Dropped replies notice", "Tally replies lost"),
            {lost.filled(),
             TR_NOOP("Dropped replies notice", " список устройств может быть неполным. "),
             bufferShort ? TR_NOOP("Dropped replies notice",
                                   " Увеличьте net.core.rmem_max (см. раздел README о неполадках) ")
                         : TR_NOOP("Dropped replies notice", " Повторите поиск устройств ")},
            true,
            5,
            TR_NOOP("Dropped replies notice", "Ok"),
            12,
            "Dropped replies notice",
            {{0, lost}}};
}

ui::Notice oldFirmwareNotice() {
    return {TR_NOOP("Old firmware notice", "Old FrimWare"),
            {TR_NOOP("Old firmware notice", " Ваша прошивка не поддерживает эту функцию ")},
            false,
            14,
            TR_NOOP("Old firmware notice", "   Ok   "),
            0,
            "Old firmware notice"};
}

ui::Notice receiverNumberNotice() {
    //: Title of the notice for a receiver number above 9 on a node that serves 9 receivers
    return {TR_NOOP("Receiver number notice", "Nmber Cam Error"),
            {TR_NOOP("Receiver number notice", " Передатчик работает в режиме 9 Cams. "),
             TR_NOOP("Receiver number notice", "            неверный номер камеры"), " "},
            false,
            11,
            TR_NOOP("Receiver number notice", "   Ok   "),
            0,
            "Receiver number notice"};
}

ui::Notice mixerGateNotice() {
    //: Title of the notice for a node that cannot change its mixer mode (nothing is missing)
    return {TR_NOOP("Mixer mode not supported notice", "Tally not found"),
            {TR_NOOP("Mixer mode not supported notice",
                     " Ваше устройство не поддерживает эту функцию ")},
            true,
            11,
            TR_NOOP("Mixer mode not supported notice", "Ok"),
            12,
            "Mixer mode not supported notice"};
}

ui::Notice mixerFirmwareNotice() {
    return {TR_NOOP("Repeater firmware notice", "Ошибка"),
            {TR_NOOP("Repeater firmware notice", " Ваше устройство не поддерживает эту функцию ")},
            true,
            11,
            TR_NOOP("Repeater firmware notice", "Ok"),
            12,
            "Repeater firmware notice"};
}

ui::Notice inputsGateNotice() {
    //: Title of the notice for the inputs map on a node that does not follow a BlackMagic
    //: switcher (nothing is missing)
    return {
        TR_NOOP("Inputs map not supported notice", "Tally not found"),
        {TR_NOOP("Inputs map not supported notice", " Эта функция только для микшера BlackMagic "),
         TR_NOOP("Inputs map not supported notice",
                 " в vMix перетащите иконку входа на нужный порядковый номер ")},
        true,
        16,
        TR_NOOP("Inputs map not supported notice", "Ok"),
        12,
        "Inputs map not supported notice"};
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
