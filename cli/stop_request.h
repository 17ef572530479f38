#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace kvx {

// Ctrl+C (SIGINT) and SIGTERM asked of a command that ends only when it has
// finished what it is doing: the first is told by Requested, from the event
// loop; a second one ends the program at once, as usual. The C library's
// signal() alone, so that it works wherever kvxctl runs; the handler only
// sets a flag, which a timer looks at every look.
class StopRequest : public QObject {
  Q_OBJECT

 public:
  explicit StopRequest(std::chrono::milliseconds look);
  ~StopRequest() override;
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

 signals:
  void Requested();

 private:
  QTimer look_;
  bool told_ = false;
};

}  // namespace kvx
