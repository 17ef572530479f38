// A network port added from the port box's context menu: asked for, listed,
// chosen, and listed again at the next start.
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "app/qt_desktop.h"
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

  // The entry of the box's context menu, as the technician picks it, and
  // the texts typed into its dialog one after another.
  void AddNetworkPort(const QStringList& typed) {
    desktop.typed_texts = typed;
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
  AddNetworkPort({"rfc2217://127.0.0.1:3001"});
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
  AddNetworkPort({"tcp://192.168.1.20:4000"});
  AddNetworkPort({"tcp://192.168.1.20:4000"});
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3", "rfc2217://127.0.0.1:3001", "tcp://192.168.1.20:4000"}));
}

// The error box comes up over the dialog, which stays open with the text:
// the address is mended there, not typed again.
TEST_F(NetworkPortTest, AMistypedAddressIsMendedInTheDialogThatStaysOpen) {
  Restart();
  AddNetworkPort({"tcp://127.0.0.1", "tcp://127.0.0.1:4001"});
  EXPECT_EQ(Boxes(), (QStringList{kAsked,
                                  "error: Nieprawidłowy adres portu sieciowego: tcp://127.0.0.1. Wpisz tcp://HOST:PORT "
                                  "albo rfc2217://HOST:PORT."}));
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3", "tcp://127.0.0.1:4001"}));
  EXPECT_EQ(port.PortName(), "tcp://127.0.0.1:4001");
}

template <typename Widget>
Widget* Shown() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<Widget*>(widget); found != nullptr && found->isVisible()) return found;
  }
  return nullptr;
}

// The real dialog: OK with a text its check refuses brings the error box up
// over it, and once the box is closed the dialog is still there with the
// text, to be mended.
TEST(CheckedTextEntry, ARefusedTextKeepsTheDialogOpenWithTheText) {
  QtDesktop desktop;
  const auto check = [](const QString& typed) {
    return typed.endsWith(QStringLiteral(":4001")) ? QString() : QStringLiteral("bad: ") + typed;
  };
  QString box_text;
  QString held_after_box;
  QTimer::singleShot(0, [&] {
    QInputDialog* dialog = Shown<QInputDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->setTextValue(QStringLiteral("tcp://127.0.0.1"));
    QTimer::singleShot(0, [&, dialog] {
      QMessageBox* box = Shown<QMessageBox>();
      ASSERT_NE(box, nullptr);
      box_text = box->text();
      box->accept();
      QTimer::singleShot(0, [&, dialog] {
        held_after_box = dialog->isVisible() ? dialog->textValue() : QString();
        dialog->setTextValue(QStringLiteral("tcp://127.0.0.1:4001"));
        dialog->accept();
      });
    });
    dialog->accept();
  });
  const QString taken = desktop.AskText(nullptr, QStringLiteral("Adres:"), QStringLiteral("tcp://"), check);
  EXPECT_EQ(box_text, "bad: tcp://127.0.0.1");
  EXPECT_EQ(held_after_box, "tcp://127.0.0.1");
  EXPECT_EQ(taken, "tcp://127.0.0.1:4001");
}

struct RefusedCase {
  const char* name;
  const char* typed;
  const char* box;  // empty: none
};

class NetworkPortRefusedTest : public NetworkPortTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(NetworkPortRefusedTest, NothingIsAddedAndTheChoiceStays) {
  Restart();
  AddNetworkPort({GetParam().typed});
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
