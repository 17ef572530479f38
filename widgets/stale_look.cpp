/*
 * Greys and stipples a set of widgets and undoes it: the constructor saves each palette, and both
 * marks set one flag, then have Apply repaint every widget from it.
 */
#include "widgets/stale_look.h"

#include <QWidget>

#include "widgets/colors.h"

namespace kvx {
namespace {

constexpr QPalette::ColorRole kTextRoles[] = {QPalette::Text, QPalette::WindowText, QPalette::ButtonText};
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

}  // namespace

StaleLook::StaleLook(std::vector<QWidget*> widgets) {
  shown_.reserve(widgets.size());
  // The pointers are not owned, so each widget must still exist at every later mark.
  for (QWidget* widget : widgets) shown_.push_back({widget, widget->palette()});
}

void StaleLook::MarkStale() {
  stale_ = true;
  for (const Shown& shown : shown_) Apply(shown);
}

void StaleLook::MarkCurrent() {
  stale_ = false;
  for (const Shown& shown : shown_) Apply(shown);
}

void StaleLook::Apply(const Shown& shown) const {
  // Only the text and the pattern: the colours a value or a pending request
  // set stay as they are.
  QPalette palette = shown.widget->palette();
  for (QPalette::ColorGroup group : kGroups) {
    for (QPalette::ColorRole role : kTextRoles) {
      // The way back is the palette saved at construction, so marking stale twice does no harm,
      // but a text colour set since then is lost at the next mark.
      palette.setColor(group, role, stale_ ? kStaleTextColor : shown.current.color(group, role));
    }
    if (shown.widget->autoFillBackground()) {
      QBrush background = palette.brush(group, QPalette::Window);
      background.setStyle(stale_ ? Qt::Dense4Pattern : Qt::SolidPattern);
      palette.setBrush(group, QPalette::Window, background);
    }
  }
  shown.widget->setPalette(palette);
}

}  // namespace kvx
