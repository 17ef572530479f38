#pragma once

#include <QComboBox>

namespace kvx {

// The item an editable combo box stands at: text typed into it selects an
// item only when it names one exactly, else no item (-1).
inline int ItemIndex(const QComboBox* combo) {
  if (combo->isEditable()) return combo->findText(combo->currentText(), Qt::MatchExactly);
  return combo->currentIndex();
}

}  // namespace kvx
