#pragma once
// Socket details of the exchange that the collector and the benchmark share.

class QUdpSocket;

namespace tally {

// What the receiving endpoint asks for: a whole subnet answering one broadcast at once must fit,
// and the platform's default holds only a few hundred small datagrams.
inline constexpr int kWantedReceiveBuffer = 4 * 1024 * 1024;

// Raises the receive buffer of a bound socket and returns what the kernel granted, in bytes as
// the kernel reports it (Linux reports twice the usable size). Where the privileged request is
// not allowed it falls back quietly to the ordinary one, which the system maximum caps.
int raiseReceiveBuffer(QUdpSocket& socket, int wanted = kWantedReceiveBuffer);

}  // namespace tally
