#include "trafficlog/screen_fit.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace kvx {
namespace {

// Narrower than this the view shows nothing useful: a scroll bar and a few
// digits.
constexpr int kNarrowestGroup = 60;

}  // namespace

ScreenFit::ScreenFit(QGroupBox* group, QPlainTextEdit* view, QPushButton* clear_button)
    : group_(group),
      view_(view),
      clear_button_(clear_button),
      designed_group_(group->geometry()),
      designed_view_(view->geometry()),
      designed_clear_(clear_button->geometry()) {}

void ScreenFit::Fit() {
  const QWidget* window = group_->window();
  // The window manager's frame, where there is one yet.
  const int frame = window->frameGeometry().width() - window->width();
  const int room = window->screen()->availableGeometry().width() - frame - designed_group_.x();
  const int width = std::clamp(room, kNarrowestGroup, designed_group_.width());
  const int narrowed = designed_group_.width() - width;
  group_->setGeometry(designed_group_.adjusted(0, 0, -narrowed, 0));
  view_->setGeometry(designed_view_.adjusted(0, 0, -narrowed, 0));
  const int margin = designed_view_.x();
  const int clear_width = std::min(designed_clear_.width(), width - 2 * margin);
  const int clear_x = std::min(designed_clear_.x(), width - margin - clear_width);
  clear_button_->setGeometry(clear_x, designed_clear_.y(), clear_width, designed_clear_.height());
}

}  // namespace kvx
