#pragma once

#include <QComboBox>
#include <optional>

namespace kvx {

// The item an editable combo box stands at: text typed into it selects an
// item only when it names one exactly, else no item (-1).
inline int ItemIndex(const QComboBox* combo) {
  if (combo->isEditable()) return combo->findText(combo->currentText(), Qt::MatchExactly);
  return combo->currentIndex();
}

// The same, as the value whose items the box lists in order; none when no
// item is chosen.
template <typename Value>
std::optional<Value> ChosenItem(const QComboBox* combo) {
  const int index = ItemIndex(combo);
  if (index < 0) return std::nullopt;
  return static_cast<Value>(index);
}

}  // namespace kvx
