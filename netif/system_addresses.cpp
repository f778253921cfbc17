#include "netif/system_addresses.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace tally {

std::vector<SystemAddress> systemAddresses() {
    std::vector<SystemAddress> found;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol) continue;
            SystemAddress address;
            address.interfaceName = networkInterface.name().toStdString();
            address.addr = ip.toString().toStdString();
            if (!entry.broadcast().isNull()) {
                address.broadcast = entry.broadcast().toString().toStdString();
            }
            if (!entry.netmask().isNull())
                address.netmask = entry.netmask().toString().toStdString();
            found.push_back(std::move(address));
        }
    }
    return found;
}

}  // namespace tally
