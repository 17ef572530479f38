// A network port added from the port box's context menu: asked for, listed,
// chosen, and listed again at the next start.
#include <QAction>
#include <QTemporaryDir>
#include <optional>

#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

const QString kAsked = QStringLiteral("ask: Adres portu sieciowego (tcp://HOST:PORT albo rfc2217://HOST:PORT):");

class NetworkPortTest : public WindowTest {
 protected:
  QTemporaryDir dir;
  QString file = dir.filePath("kvx.conf");
  std::optional<QSettings> settings;

  MainWindow& Restart() {
    if (main) main->close();
    main.reset();
    settings.emplace(file, QSettings::IniFormat);
    return Start(&*settings);
  }

  // The entry of the box's context menu, as the technician picks it.
  void AddNetworkPort(const QString& typed) {
    desktop.typed_text = typed;
    QAction* entry = nullptr;
    for (QAction* action : portBox->actions()) {
      if (action->text() == QStringLiteral("Dodaj port sieciowy...")) entry = action;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(portBox->contextMenuPolicy(), Qt::ActionsContextMenu);
    entry->trigger();
  }
};

TEST_F(NetworkPortTest, AddedPortIsListedChosenAndListedAgainNextStart) {
  Restart();
  AddNetworkPort("rfc2217://127.0.0.1:3001");
  EXPECT_EQ(Boxes(), QStringList{kAsked});
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3", "rfc2217://127.0.0.1:3001"}));
  EXPECT_EQ(portBox->currentText(), "rfc2217://127.0.0.1:3001");
  EXPECT_EQ(port.PortName(), "rfc2217://127.0.0.1:3001");
  EXPECT_TRUE(startButton->isEnabled());

  // Chosen at the close, so it is the remembered port too.
  Restart();
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3", "rfc2217://127.0.0.1:3001"}));
  EXPECT_EQ(portBox->currentText(), "rfc2217://127.0.0.1:3001");
  EXPECT_EQ(port.PortName(), "rfc2217://127.0.0.1:3001");

  // The same address twice is listed once.
  AddNetworkPort("tcp://192.168.1.20:4000");
  AddNetworkPort("tcp://192.168.1.20:4000");
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3", "rfc2217://127.0.0.1:3001", "tcp://192.168.1.20:4000"}));
}

struct RefusedCase {
  const char* name;
  const char* typed;
  const char* box;  // empty: none
};

class NetworkPortRefusedTest : public NetworkPortTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(NetworkPortRefusedTest, NothingIsAddedAndTheChoiceStays) {
  Restart();
  AddNetworkPort(GetParam().typed);
  QStringList boxes{kAsked};
  if (*GetParam().box != '\0') boxes << QString::fromUtf8(GetParam().box);
  EXPECT_EQ(Boxes(), boxes);
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3"}));
  EXPECT_EQ(port.PortName(), "COM1");
  Restart();
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkPortRefusedTest,
    testing::Values(RefusedCase{"cancelled", "", ""},
                    RefusedCase{"no_port_number", "tcp://127.0.0.1",
                                "error: Nieprawidłowy adres portu sieciowego: tcp://127.0.0.1. Wpisz tcp://HOST:PORT "
                                "albo rfc2217://HOST:PORT."},
                    RefusedCase{"unknown_scheme", "udp://127.0.0.1:3001",
                                "error: Nieprawidłowy adres portu sieciowego: udp://127.0.0.1:3001. Wpisz "
                                "tcp://HOST:PORT albo rfc2217://HOST:PORT."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
