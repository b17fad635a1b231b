/*
 * Passes bytes between TCP clients and a SpotDesk. Each connection that accept() takes in gets an
 * id shared by sockets_ and the desk, and its signals then lead to read() and drop() by that id.
 * Replies and published lines both leave through send(), which may itself drop the client, so an
 * id has to be looked up again after it. The desk exists only between a successful start() and the
 * next stop().
 */
#include "platform/qt_spot_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace sv {

namespace {

// Input is read in pieces of at most this much: a client that sends without end costs no memory.
constexpr qint64 kReadBufferBytes = 4096;

}  // namespace

QtSpotServer::QtSpotServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

QtSpotServer::~QtSpotServer() {
  stop();
}

// Stops first, so a restart drops the clients of the previous run. An empty result means success;
// after a failed listen there is no desk, and publish() does nothing.
std::string QtSpotServer::start(const ServerSetup& setup) {
  stop();
  const QHostAddress address = setup.allowOthers ? QHostAddress::Any : QHostAddress::LocalHost;
  if (!server_.listen(address, static_cast<quint16>(setup.port)))
    return "The spot server cannot listen on " +
           std::string(setup.allowOthers ? "port " : "127.0.0.1:") + std::to_string(setup.port) +
           ": " + server_.errorString().toStdString() + ".";
  desk_ = std::make_unique<SpotDesk>(setup.dialect, setup.node);
  desk_->setSettReply(settReply_);
  return {};
}

void QtSpotServer::stop() {
  server_.close();
  while (!sockets_.empty()) drop(sockets_.begin()->first);
  // Goes last, because drop() still tells the desk about each client.
  desk_.reset();
}

void QtSpotServer::setSettReply(const std::string& reply) {
  settReply_ = reply;
  if (desk_) desk_->setSettReply(reply);
}

void QtSpotServer::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setReadBufferSize(kReadBufferBytes);
    // The id is only offered here and is used up on acceptance, so after a refusal the next
    // connection is offered the same number.
    const SpotDesk::Opened opened = desk_ ? desk_->open(nextId_) : SpotDesk::Opened{};
    if (!opened.accepted) {
      // Refused: told why, then closed once the line is out.
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      socket->write(opened.text.data(), static_cast<qint64>(opened.text.size()));
      socket->disconnectFromHost();
      continue;
    }
    const int id = nextId_++;
    sockets_[id] = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { read(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
    send(id, opened.text);
  }
}

void QtSpotServer::read(int id) {
  const auto found = sockets_.find(id);
  if (found == sockets_.end() || !desk_) return;
  QTcpSocket* socket = found->second;
  while (socket->bytesAvailable() > 0) {
    const QByteArray bytes = socket->read(kReadBufferBytes);
    const ClusterSession::Reply reply =
        desk_->receive(id, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    send(id, reply.text);
    if (!sockets_.count(id)) return;  // dropped while sending
    if (reply.close) {
      // Erased before disconnecting, so that the drop() run by the disconnected signal finds no
      // entry and cannot abort the socket while the closing reply is still being written out.
      sockets_.erase(id);
      desk_->close(id);
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromHost();
      return;
    }
  }
}

void QtSpotServer::send(int id, const std::string& text) {
  const auto found = sockets_.find(id);
  if (found == sockets_.end() || text.empty()) return;
  QTcpSocket* socket = found->second;
  socket->write(text.data(), static_cast<qint64>(text.size()));
  // Hands what the system takes to it now, without waiting, so that only a client that does not
  // read leaves bytes in the queue.
  socket->flush();
  if (socket->bytesToWrite() > kMostQueuedBytes) drop(id);
}

void QtSpotServer::publish(const std::string& line) {
  if (!desk_) return;
  for (const int id : desk_->publish(line)) send(id, line + "\r\n");
}

void QtSpotServer::drop(int id) {
  const auto found = sockets_.find(id);
  if (found == sockets_.end()) return;
  QTcpSocket* socket = found->second;
  sockets_.erase(found);
  if (desk_) desk_->close(id);
  // abort() can emit disconnected at once, so our handlers are cut off first. Deletion is deferred
  // because drop() may be running inside one of this socket's own signals.
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

}  // namespace sv
