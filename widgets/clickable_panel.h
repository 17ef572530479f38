#pragma once

#include <QFrame>
#include <QObject>
#include <functional>

namespace kvx {

// A coloured panel that acts as a button: a click (the left button released
// over the panel while it takes input) or Space while it has the focus calls
// the handler once. Tab reaches it (its focus policy is set in the form);
// while it has the focus its frame is a solid box, so that the focus shows
// whatever its colour.
class ClickablePanel : public QObject {
 public:
  ClickablePanel(QFrame* panel, std::function<void()> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsClick(QEvent* event) const;

  QFrame* panel_;
  std::function<void()> handler_;
};

}  // namespace kvx
