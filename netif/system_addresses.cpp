#include "netif/system_addresses.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace tally {

namespace {

// Netmasks that leave no other host in the network: a /32 alone, a /31 only its peer (which
// takes the top address that a broadcast would use).
bool aloneInItsNetwork(const std::string& netmask) {
    return netmask == "255.255.255.255" || netmask == "255.255.255.254";
}

}  // namespace

SystemAddress judgedAddress(PlatformAddress reported) {
    SystemAddress entry = std::move(reported.entry);
    if (reported.pointToPoint || aloneInItsNetwork(entry.netmask) ||
        (entry.broadcast && (entry.broadcast->empty() || *entry.broadcast == entry.addr))) {
        entry.broadcast.reset();
    }
    return entry;
}

std::vector<SystemAddress> systemAddresses() {
    std::vector<SystemAddress> found;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol) continue;
            PlatformAddress reported;
            reported.pointToPoint =
                networkInterface.flags().testFlag(QNetworkInterface::IsPointToPoint);
            SystemAddress& address = reported.entry;
            address.interfaceName = networkInterface.name().toStdString();
            address.addr = ip.toString().toStdString();
            if (!entry.broadcast().isNull()) {
                address.broadcast = entry.broadcast().toString().toStdString();
            }
            if (!entry.netmask().isNull())
                address.netmask = entry.netmask().toString().toStdString();
            found.push_back(judgedAddress(std::move(reported)));
        }
    }
    return found;
}

}  // namespace tally
