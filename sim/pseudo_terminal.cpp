/*
 * Opens a pseudo-terminal pair, makes it pass bytes unchanged and moves bytes over its master
 * side. The constructor makes the master non-blocking, and Read and Write rely on that: they wait
 * in a poll call and not in the transfer itself. A master descriptor of -1 marks a line that is
 * gone; after HangUp, Read returns nothing and Write refuses bytes.
 */
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kvx::sim {
namespace {

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

void MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) Fail("tcgetattr");
  // Without this the terminal would echo input, wait for whole lines and translate line ends,
  // which ruins binary frames.
  cfmakeraw(&tio);
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) Fail("tcsetattr");
}

}  // namespace

PseudoTerminal::PseudoTerminal(bool keep_device_open) {
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_fd_ < 0) Fail("posix_openpt");
  if (grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0) {
    // A constructor that throws gets no destructor call, so the master is closed by hand.
    close(master_fd_);
    Fail("grantpt/unlockpt");
  }
  const char* name = ptsname(master_fd_);
  if (name == nullptr) {
    close(master_fd_);
    Fail("ptsname");
  }
  device_path_ = name;
  // Raw mode is set through the device side: the line discipline lives there.
  const int device = open(device_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (device < 0) {
    close(master_fd_);
    Fail("open device side");
  }
  MakeRaw(device);
  if (keep_device_open) {
    device_fd_ = device;
  } else {
    close(device);
  }
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // A program the test starts must not hold the line open: a hang-up would
  // not reach it.
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() { HangUp(); }

bool PseudoTerminal::Write(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (master_fd_ < 0) return false;
    const ssize_t n = write(master_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The buffer is full or a signal came: wait up to 50 ms for room, then go on from done.
      pollfd p{master_fd_, POLLOUT, 0};
      poll(&p, 1, 50);
    } else {
      return false;
    }
  }
  return true;
}

Bytes PseudoTerminal::Read(std::chrono::microseconds timeout) {
  Bytes out;
  if (master_fd_ < 0) return out;
  pollfd p{master_fd_, POLLIN, 0};
  // To the microsecond: the line model times bytes in tenths of a millisecond.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // The nanosecond part must stay below one second: 1,000,500 microseconds become 1 s and 500,000
  // ns.
  const timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
  if (ppoll(&p, 1, &wait, nullptr) <= 0 || !(p.revents & POLLIN)) return out;
  uint8_t buf[4096];
  // Reads until nothing is left; on a blocking descriptor the last read would wait for more bytes.
  for (;;) {
    const ssize_t n = read(master_fd_, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

void PseudoTerminal::HangUp() {
  if (device_fd_ >= 0) close(device_fd_);
  if (master_fd_ >= 0) close(master_fd_);
  // Marks both as closed, so that a second call, such as the destructor's, cannot close a
  // descriptor number since given to another file.
  device_fd_ = master_fd_ = -1;
}

}  // namespace kvx::sim
