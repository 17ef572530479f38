#pragma once

#include <QPalette>
#include <vector>

class QWidget;

namespace kvx {

// Values shown from before a STOP, a lost line, a port switch or a silence
// of the unit read as not current: their text is drawn grey, and a panel
// whose colour is the value is stippled. This marks the text and the
// panel's pattern, never the background colour: a silver background is a
// request outstanding, and the panels' colours keep their meaning.
class StaleLook {
 public:
  // The widgets' text colours, as the form gives them, are the current look.
  explicit StaleLook(std::vector<QWidget*> widgets);

  void MarkStale();
  void MarkCurrent();

 private:
  struct Shown {
    QWidget* widget;
    QPalette current;
  };
  void Apply(const Shown& shown) const;

  std::vector<Shown> shown_;
  bool stale_ = false;
};

}  // namespace kvx
