#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTime>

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

// The time in front of a line: "12:34:56.789 ". Every time text is as long
// as its format, so that it can be taken off again.
inline constexpr char kLineTimeFormat[] = "hh:mm:ss.zzz ";
inline constexpr int kLineTimeLength = sizeof kLineTimeFormat - 1;

inline QString LineTimeText(QTime logged) { return logged.toString(QLatin1String(kLineTimeFormat)); }

inline const LineTime* LineTimeOf(const QTextBlock& block) { return dynamic_cast<const LineTime*>(block.userData()); }

}  // namespace kvx
