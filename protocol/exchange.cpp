// One exchange over UDP: the receiving endpoint is bound on a worker thread, the request leaves
// once from a fresh socket, and the worker collects until 0.3 s pass without a datagram.

#include "protocol/exchange.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <future>
#include <thread>

#include "protocol/exchange_socket.h"

namespace tally {

namespace {

// Datagrams to the nodes never go through a proxy. Saying so spares every socket Qt's system
// proxy lookup, which runs libproxy on a thread of its own for each exchange.
void withoutProxy(QUdpSocket& socket) { socket.setProxy(QNetworkProxy::NoProxy); }

QHostAddress hostAddress(std::string_view text) {
    return QHostAddress(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// What the worker tells the caller once its endpoint is bound (or could not be).
struct Endpoint {
    bool listening = false;
    int receiveBuffer = 0;
};

// Sends the frame once from a socket that lives only for this send. QUdpSocket sets
// SO_BROADCAST on its datagram sockets, so a poll to the broadcast address leaves too.
bool sendOnce(const Bytes& frame, std::string_view host) {
    if (!isCanonicalAddress(host)) return false;
    QUdpSocket sender;
    withoutProxy(sender);
    const qint64 written =
        sender.writeDatagram(reinterpret_cast<const char*>(frame.data()),
                             static_cast<qint64>(frame.size()), hostAddress(host), kPort);
    sender.close();
    return written == static_cast<qint64>(frame.size());
}

// Receives until 0.3 s pass without a datagram; every datagram restarts the wait. A receive
// error ends the collection like the silence does. Returns the number of datagrams received.
int collect(QUdpSocket& endpoint, std::string_view ownText, NodeTable& Node, int& MsgCount) {
    constexpr int kSilenceMs = static_cast<int>(kSilence.count());
    std::array<std::uint8_t, kReceiveBufferLength> buffer{};
    int datagrams = 0;
    while (endpoint.waitForReadyRead(kSilenceMs)) {
        while (endpoint.hasPendingDatagrams()) {
            QHostAddress sender;
            // A longer datagram is cut to the buffer; the rest of it is discarded.
            const qint64 length =
                endpoint.readDatagram(reinterpret_cast<char*>(buffer.data()),
                                      static_cast<qint64>(buffer.size()), &sender);
            if (length < 0) return datagrams;
            ++datagrams;
            const std::string senderText =
                QHostAddress(sender.toIPv4Address()).toString().toStdString();
            collectDatagram(std::span(buffer.data(), static_cast<std::size_t>(length)), senderText,
                            ownText, Node, MsgCount);
        }
    }
    return datagrams;
}

// The worker: owns the receiving endpoint from bind to close (a QUdpSocket belongs to one
// thread). It reports the bind, waits until the request has left, then collects. While the
// caller waits for it, it is the only writer of Node and MsgCount.
void thread_function(std::string_view IPlisten, std::promise<Endpoint>& bound,
                     std::future<bool> requestSent, NodeTable& Node, int& MsgCount,
                     int& datagrams) {
    QUdpSocket endpoint;
    withoutProxy(endpoint);
    Endpoint state;
    state.listening =
        endpoint.bind(hostAddress(IPlisten), kPort, QAbstractSocket::DontShareAddress);
    if (state.listening) state.receiveBuffer = raiseReceiveBuffer(endpoint);
    bound.set_value(state);
    if (!state.listening) return;
    if (requestSent.get()) datagrams = collect(endpoint, IPlisten, Node, MsgCount);
    endpoint.close();
}

}  // namespace

ExchangeReport writefile(std::string_view IPlisten, std::string_view host, const Opcode& SOpcode,
                         const Payload& Smsg, NodeTable& Node, int& MsgCount) {
    ExchangeReport report;
    const std::optional<Bytes> frame = requestFrame(IPlisten, SOpcode, Smsg);
    if (!frame) return report;
    report.frameBuilt = true;

    std::promise<Endpoint> bound;
    std::future<Endpoint> boundState = bound.get_future();
    std::promise<bool> sent;
    std::thread worker(thread_function, IPlisten, std::ref(bound), sent.get_future(),
                       std::ref(Node), std::ref(MsgCount), std::ref(report.datagrams));

    // The request leaves only after the endpoint is bound, so an immediate reply is not lost.
    const Endpoint endpoint = boundState.get();
    report.listening = endpoint.listening;
    report.receiveBuffer = endpoint.receiveBuffer;
    report.sent = sendOnce(*frame, host);
    sent.set_value(report.sent);
    worker.join();
    return report;
}

}  // namespace tally
