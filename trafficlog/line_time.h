#pragma once

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTime>

#include "session/traffic_line.h"

namespace kvx {

// When a line of the log was logged: kept with the line, so that "Czas"
// can show it, or take it away, at any time.
class LineTime : public QTextBlockUserData {
 public:
  explicit LineTime(QTime logged) : logged_(logged) {}
  QTime Logged() const { return logged_; }

 private:
  QTime logged_;
};

inline const LineTime* LineTimeOf(const QTextBlock& block) { return dynamic_cast<const LineTime*>(block.userData()); }

}  // namespace kvx
