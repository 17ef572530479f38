#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace kvx {

// Counts socket notifier activations: a flood of read errors shows as a
// flood of these.
class NotifierActivations : public QObject {
 public:
  int count = 0;
  NotifierActivations() { QCoreApplication::instance()->installEventFilter(this); }
  ~NotifierActivations() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::SockAct) ++count;
    return false;
  }
};

}  // namespace kvx
