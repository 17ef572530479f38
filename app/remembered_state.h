#pragma once

#include <QPoint>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "app/language.h"

namespace kvx {

// What the window keeps between starts. A value that is missing or cannot
// be read is left empty: the window then starts on its defaults.
struct RememberedState {
  QString port;
  std::optional<uint8_t> address;
  bool traffic_view_shown = false;
  std::optional<QPoint> position;
  // Chosen on the command line and written by SaveLanguage alone: the window
  // itself never changes it.
  std::optional<Language> language = std::nullopt;
};

RememberedState LoadRememberedState(const QSettings& settings);
// Writes all but the language.
void SaveRememberedState(QSettings& settings, const RememberedState& state);
void SaveLanguage(QSettings& settings, Language language);
// The network ports the technician added, listed again at the next start.
QStringList LoadNetworkPorts(const QSettings& settings);
void SaveNetworkPorts(QSettings& settings, const QStringList& port_names);

}  // namespace kvx
