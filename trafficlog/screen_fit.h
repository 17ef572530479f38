#pragma once

#include <QRect>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace kvx {

// Keeps the window with its traffic view within the width of the screen it
// is on: the view narrows, down to a strip, and "CLR" moves to its left
// edge; on a screen wide enough the group keeps the size it was drawn with.
class ScreenFit {
 public:
  ScreenFit(QGroupBox* group, QPlainTextEdit* view, QPushButton* clear_button);

  // Sizes the group for the window's screen; the window then adjusts its
  // size to its groups.
  void Fit();

 private:
  QGroupBox* group_;
  QPlainTextEdit* view_;
  QPushButton* clear_button_;
  QRect designed_group_;
  QRect designed_view_;
  QRect designed_clear_;
};

}  // namespace kvx
