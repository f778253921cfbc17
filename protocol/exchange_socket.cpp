#include "protocol/exchange_socket.h"

#include <QUdpSocket>
#include <QVariant>

#if defined(__linux__)
#include <sys/socket.h>
#endif

namespace tally {

int raiseReceiveBuffer(QUdpSocket& socket, int wanted) {
    bool forced = false;
#if defined(__linux__)
    // SO_RCVBUFFORCE passes the system maximum when the process may do so (CAP_NET_ADMIN).
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    if (descriptor >= 0) {
        forced = ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) == 0;
    }
#endif
    if (!forced) socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, wanted);
    return socket.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

}  // namespace tally
