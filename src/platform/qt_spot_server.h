// The spot server's sockets, on Qt Network. The window's loop already dispatches Qt's events,
// so the server needs no thread of its own: Qt's sockets never block, and a client that reads
// too slowly is dropped once its queue holds kMostQueuedBytes, so it can never hold up the
// decoder or make the program's memory grow. Everything a client says goes to its session in a
// SpotDesk; the server only moves bytes.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <map>
#include <memory>

#include "spots/spot_desk.h"
#include "spots/spot_server_port.h"

class QTcpSocket;

namespace sv {

// About 850 spot lines: far more than a logger that reads at all leaves unread.
constexpr qint64 kMostQueuedBytes = 64 * 1024;

class QtSpotServer : public QObject, public SpotServerPort {
 public:
  explicit QtSpotServer(QObject* parent = nullptr);
  ~QtSpotServer() override;

  std::string start(const ServerSetup& setup) override;
  void stop() override;
  void publish(const std::string& line) override;
  void setSettReply(const std::string& reply) override;
  size_t clients() const override { return desk_ ? desk_->loggedIn() : 0; }

  // The port listened on (the one asked for, or the one the system chose for port 0).
  int port() const { return server_.serverPort(); }

 private:
  void accept();
  void read(int id);
  void send(int id, const std::string& text);
  void drop(int id);

  QTcpServer server_;
  std::unique_ptr<SpotDesk> desk_;
  std::map<int, QTcpSocket*> sockets_;
  int nextId_ = 1;
  std::string settReply_;
};

}  // namespace sv
