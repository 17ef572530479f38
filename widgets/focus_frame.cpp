/*
 * Swaps a frame's style and line width as focus comes and goes. The constructor reads the ones to
 * put back, so a style set later is lost at the next focus change.
 */
#include "widgets/focus_frame.h"

#include <QEvent>
#include <QFrame>

namespace kvx {
namespace {

constexpr int kFocusLineWidth = 2;

}  // namespace

FocusFrame::FocusFrame(QFrame* frame)
    : QObject(frame), frame_(frame), frame_style_(frame->frameStyle()), line_width_(frame->lineWidth()) {
  frame->installEventFilter(this);
}

void FocusFrame::ShowFocus(bool focused) {
  frame_->setFrameStyle(focused ? QFrame::Box | QFrame::Plain : frame_style_);
  frame_->setLineWidth(focused ? kFocusLineWidth : line_width_);
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    ShowFocus(event->type() == QEvent::FocusIn);
  }
  // Returns false, so the frame still handles its focus events.
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx
