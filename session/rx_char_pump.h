#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kvx {

// Raises the received-bytes event one handler at a time. A handler that
// processes events lets more bytes arrive without a new event (QSerialPort
// does not re-emit readyRead inside its own slot), so once it returns the
// event is raised again while bytes wait.
class RxCharPump {
 public:
  // waiting(): bytes waiting now, 0 when the port is closed.
  // raise(count): emits the event.
  template <typename Waiting, typename Raise>
  void Deliver(const Waiting& waiting, const Raise& raise) {
    if (delivering_) return;  // the running delivery takes these bytes when its handler returns
    delivering_ = true;
    const ResetOnExit reset{delivering_};
    for (int64_t count = waiting(); count > 0; count = waiting()) {
      const int64_t taken_before = taken_;
      raise(static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max())));
      // A handler that reads nothing would be raised forever; the next
      // arrival raises the event again.
      if (taken_ == taken_before) break;
    }
  }

  // Called by the port for every read, so that Deliver sees progress.
  void Taken(int64_t count) { taken_ += count; }

  bool delivering() const { return delivering_; }

 private:
  struct ResetOnExit {
    bool& flag;
    ~ResetOnExit() { flag = false; }
  };

  bool delivering_ = false;
  int64_t taken_ = 0;
};

}  // namespace kvx
