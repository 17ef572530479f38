#pragma once

#include <QObject>

class QFrame;

namespace kvx {

// While the frame has the keyboard focus it is drawn as a solid box, so that
// the focus shows on a widget whose style draws none, or whose colour says
// something else. Made for a frame, owned by it.
class FocusFrame : public QObject {
 public:
  explicit FocusFrame(QFrame* frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFocus(bool focused);

  QFrame* frame_;
  int frame_style_;
  int line_width_;
};

}  // namespace kvx
