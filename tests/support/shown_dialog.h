#pragma once

#include <QWidget>

namespace kvx {

// The dialog of this kind that owner shows now, or nullptr: a modal dialog is
// reached from a timer while its own event loop runs.
template <typename Dialog>
Dialog* ShownDialog(const QWidget& owner) {
  for (Dialog* candidate : owner.findChildren<Dialog*>()) {
    if (candidate->isVisible()) return candidate;
  }
  return nullptr;
}

}  // namespace kvx
