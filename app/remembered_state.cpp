/*
 * Keeps the window's state between runs as single QSettings keys. Loading checks what it finds, so
 * a missing or damaged entry leaves its field empty or at a default instead of failing. Each save
 * ends with sync(), which writes the change out at once.
 */
#include "app/remembered_state.h"

namespace kvx {
namespace {

const QString kPort = QStringLiteral("connection/port");
const QString kAddress = QStringLiteral("connection/address");
const QString kTrafficView = QStringLiteral("window/traffic_view");
const QString kPosition = QStringLiteral("window/position");
const QString kLanguage = QStringLiteral("window/language");
const QString kNetworkPorts = QStringLiteral("connection/network_ports");

constexpr int kHighestAddress = 255;

}  // namespace

RememberedState LoadRememberedState(const QSettings& settings) {
  RememberedState state;
  state.port = settings.value(kPort).toString();
  bool is_number = false;
  const int address = settings.value(kAddress).toInt(&is_number);
  // Checked before the cast, which would turn 256 into address 0.
  if (is_number && address >= 0 && address <= kHighestAddress) state.address = static_cast<uint8_t>(address);
  // Compared as text, which works for a bool just set and for the word read back from a file.
  state.traffic_view_shown = settings.value(kTrafficView).toString() == QLatin1String("true");
  const QVariant position = settings.value(kPosition);
  // Without the type check a missing position would become the point (0, 0).
  if (position.typeId() == QMetaType::QPoint) state.position = position.toPoint();
  state.language = LanguageFromCode(settings.value(kLanguage).toString());
  return state;
}

// An absent address or position leaves the stored one in place. The language in the state is not
// written here; SaveLanguage does that.
void SaveRememberedState(QSettings& settings, const RememberedState& state) {
  settings.setValue(kPort, state.port);
  if (state.address) settings.setValue(kAddress, int{*state.address});
  settings.setValue(kTrafficView, state.traffic_view_shown);
  if (state.position) settings.setValue(kPosition, *state.position);
  settings.sync();
}

void SaveLanguage(QSettings& settings, Language language) {
  settings.setValue(kLanguage, LanguageCode(language));
  settings.sync();
}

QStringList LoadNetworkPorts(const QSettings& settings) { return settings.value(kNetworkPorts).toStringList(); }

void SaveNetworkPorts(QSettings& settings, const QStringList& port_names) {
  settings.setValue(kNetworkPorts, port_names);
  settings.sync();
}

}  // namespace kvx
