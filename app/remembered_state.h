#pragma once

#include <QPoint>
#include <QSettings>
#include <QString>
#include <cstdint>
#include <optional>

namespace kvx {

// What the window keeps between starts. A value that is missing or cannot
// be read is left empty: the window then starts as designed.
struct RememberedState {
  QString port;
  std::optional<uint8_t> address;
  bool traffic_view_shown = false;
  std::optional<QPoint> position;
};

RememberedState LoadRememberedState(const QSettings& settings);
void SaveRememberedState(QSettings& settings, const RememberedState& state);

}  // namespace kvx
