#pragma once

// A listener on 127.0.0.1 whose backlog is full: it never accepts, and one
// connection fills its queue, so that a further connect hangs (the system
// drops its handshake and tries again for minutes). POSIX: a test fixture.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <QString>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace kvx {

class HangingListener {
 public:
  HangingListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 0) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no listener on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Connections until one is left hanging: that one shows the queue full.
    for (int tries = 0; tries < 8; ++tries) {
      const int filler = Connect(address);
      fillers_.push_back(filler);
      if (!Connected(filler)) return;
    }
    throw std::runtime_error("the listener's backlog does not fill");
  }
  ~HangingListener() {
    for (const int filler : fillers_) close(filler);
    if (listener_ >= 0) close(listener_);
  }
  HangingListener(const HangingListener&) = delete;
  HangingListener& operator=(const HangingListener&) = delete;

  quint16 port() const { return port_; }
  QString Name(const char* scheme = "tcp") const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port_); }

 private:
  static int Connect(const sockaddr_in& address) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Non-blocking: Connected tells how it ended.
    static_cast<void>(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    return fd;
  }
  // A connect on the loopback address ends at once when it ends at all: a
  // second is generous.
  static bool Connected(int fd) {
    pollfd waited{fd, POLLOUT, 0};
    if (poll(&waited, 1, 1000) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    return error == 0;
  }

  int listener_ = -1;
  quint16 port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace kvx
