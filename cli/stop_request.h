#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace kvx {

// Ctrl+C (SIGINT) and SIGTERM asked of a command that ends only when it has
// finished what it is doing: the first is told by Requested, the second by
// BrokenOff, each once and from the event loop, so that the command can
// still say what it broke off; a third one ends the program at once, as
// usual. The C library's signal() alone, so that it works wherever kvxctl
// runs; the handler only counts, and a timer looks at the count every look.
class StopRequest : public QObject {
  Q_OBJECT

 public:
  explicit StopRequest(std::chrono::milliseconds look);
  ~StopRequest() override;
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

 signals:
  void Requested();
  void BrokenOff();

 private:
  QTimer look_;
  int told_ = 0;
};

}  // namespace kvx
