#pragma once

#include <QJsonObject>
#include <QString>

namespace kvx {

// Where results go: one line each, as text or as one JSON object.
class Output {
 public:
  explicit Output(bool json) : json_(json) {}
  bool json() const { return json_; }
  void Result(const QString& text, const QJsonObject& object);
  // A line that replaces the one before it on a terminal (a progress bar).
  void Progress(const QString& text);
  void EndProgress();

 private:
  bool json_;
  bool progress_shown_ = false;
};

}  // namespace kvx
