// Start-up, closing and the one failure handler.
#include <QCloseEvent>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "connection/port_open_text.h"
#include "tests/window/panel_test_helpers.h"
#include "widgets/convert_error.h"

namespace kvx {
namespace {

// Drives the window from its first start through START, STOP, closing and failures, with a fake
// port and a fake desktop in place of the real ones. The tests click or throw, then compare three
// records: the frames written to the port, its open and close calls, and the desktop's events,
// which hold boxes, beeps and the program's end in the order they came. Failures reach the window
// through Guard, through a port that refuses to open or through a lost line. Tables of cases cover
// the hints for a port that does not open, the full stop after a message and failures during
// closing.
TEST_F(WindowTest, StartsDisconnectedWithTheFirstPortChosen) {
  Start();
  ExpectDisconnected();
  EXPECT_EQ(portBox->currentIndex(), 0);
  EXPECT_EQ(portBox->currentText(), "COM1");
  EXPECT_EQ(port.PortName(), "COM1");
  EXPECT_EQ(firmwareVersionLabel->text(), "x:xx");
  EXPECT_FALSE(trafficGroup->isVisible());
  EXPECT_EQ(port.open_calls, 0);
  EXPECT_EQ(port.close_calls, 0);
  EXPECT_TRUE(desktop.events.isEmpty());
  // Opened directly, without START, so that the address in use can be read from a frame.
  port.Open();
  EXPECT_EQ(AddressOnTheWire(), 1);
}

TEST_F(WindowTest, StartWithNoPortListedDoesNothingAtAll) {
  // The list must be emptied before Start, which fills the port box from it.
  ports.ports = std::vector<PortEntry>{};
  Start();
  EXPECT_EQ(portBox->count(), 0);
  EXPECT_TRUE(startButton->isEnabled());
  // Cleared here so that the check below sees just what the click on START brings.
  desktop.events.clear();

  Click(startButton);
  EXPECT_EQ(port.open_calls, 0);
  EXPECT_TRUE(desktop.events.isEmpty());
  EXPECT_TRUE(port.written.isEmpty());
  ExpectDisconnected();
}

// The first line is the failure itself; the second, where there is one, says
// what to do about it.
TEST_F(WindowTest, APortThatCannotBeOpenedShowsOneBoxWithAHintAndWithoutBeep) {
  // A port file of the test's own that no group may open (mode 0600).
  QTemporaryDir dir;
  // The file's own name, ttyKVX0, comes back in the expected udev rule as KERNEL, without its
  // folder.
  const QString closed_port = dir.filePath(QStringLiteral("ttyKVX0"));
  QFile closed_file(closed_port);
  ASSERT_TRUE(closed_file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(closed_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QString network_port = QStringLiteral("tcp://127.0.0.1:3001");
  ports.ports = std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}, {closed_port, {}}, {network_port, {}}};

  // The number alone does not decide the hint. Error 13 gives three results: advice to join the
  // group for COM1, a udev rule for the closed file, and no second line for the network port.
  const struct {
    QString port;
    int error_number;
    QString box;
  } cases[] = {
      // COM1 has no file here: the usual group is named.
      {"COM1", 13,
       QStringLiteral("error: Unable to open com port (Error: 13)\n"
                      "Brak uprawnień do portu COM1: należy do grupy dialout. Dodaj użytkownika do tej grupy "
                      "poleceniem \"sudo usermod -aG dialout $USER\", potem wyloguj się i zaloguj ponownie.")},
      // Never the root group: the port is given to dialout by a udev rule.
      {closed_port, 13,
       QStringLiteral("error: Unable to open com port (Error: 13)\n"
                      "Brak uprawnień do portu %1, a żadna grupa użytkownika nie może go otworzyć. Przekaż port "
                      "grupie dialout: zapisz regułę udev "
                      "SUBSYSTEM==\"tty\", KERNEL==\"ttyKVX0\", GROUP=\"dialout\", MODE=\"0660\" "
                      "w pliku /etc/udev/rules.d/99-kvx-serial.rules, wykonaj "
                      "\"sudo udevadm control --reload-rules && sudo udevadm trigger\", a jeśli użytkownika nie "
                      "ma w grupie dialout, dodaj go poleceniem \"sudo usermod -aG dialout $USER\", potem "
                      "wyloguj się i zaloguj ponownie.")
           .arg(closed_port)},
      {"COM1", 16,
       QStringLiteral("error: Unable to open com port (Error: 16)\n"
                      "Port COM1 jest zajęty przez inny program. Zamknij ten program i naciśnij START ponownie.")},
      {"COM1", 2,
       QStringLiteral("error: Unable to open com port (Error: 2)\n"
                      "Portu COM1 nie ma w systemie. Naciśnij \"COM?\", aby odświeżyć listę portów.")},
      {"COM1", 25,
       QStringLiteral("error: Unable to open com port (Error: 25)\n"
                      "COM1 nie jest portem szeregowym. Wybierz inny port: \"COM?\" pokazuje listę portów.")},
      // No hint for the rest; the message ends in ')', so no full stop either.
      {"COM1", 5, QStringLiteral("error: Unable to open com port (Error: 5)")},
      // A network port has no device file to advise about.
      {network_port, 13, QStringLiteral("error: Unable to open com port (Error: 13)")},
  };
  Start();
  // One window serves all the cases: a failed opening leaves it disconnected with START enabled,
  // ready for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(qPrintable(c.port + QStringLiteral(" ") + QString::number(c.error_number)));
    const int index = portBox->findText(c.port);
    // findText gives -1 for a missing name, and choosing index -1 would leave the box with no port
    // at all.
    ASSERT_NE(index, -1);
    portBox->setCurrentIndex(index);
    emit portBox->activated(index);
    port.open_failure = c.error_number;
    desktop.events.clear();

    Click(startButton);
    // The whole event list is compared, so a beep or a second box would fail the case.
    EXPECT_EQ(desktop.events, QStringList{c.box});
    EXPECT_TRUE(port.written.isEmpty());
    ExpectDisconnected();
  }
}

// A USB adapter is matched by its identifiers, which stay when it moves to
// another socket.
TEST(PortOpenHintText, ARootOwnedUsbAdapterIsGivenToDialoutByItsIdentifiers) {
  // The values go in by position: the cause, the port, the group that is to get it, the udev rule
  // and the rules file. The hint quotes the last four word for word.
  const PortOpenProblem root_owned{
      PortOpenCause::kNoGroupAccess, QStringLiteral("ttyUSB0"), QStringLiteral("dialout"),
      QStringLiteral(R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", )"
                     R"(GROUP="dialout", MODE="0660")"),
      QStringLiteral("/etc/udev/rules.d/99-kvx-serial.rules")};
  EXPECT_EQ(PortOpenHintLine(root_owned),
            QStringLiteral("Brak uprawnień do portu ttyUSB0, a żadna grupa użytkownika nie może go otworzyć. "
                           "Przekaż port grupie dialout: zapisz regułę udev SUBSYSTEM==\"tty\", "
                           "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", GROUP=\"dialout\", MODE=\"0660\" "
                           "w pliku "
                           "/etc/udev/rules.d/99-kvx-serial.rules, wykonaj \"sudo udevadm control --reload-rules && "
                           "sudo udevadm trigger\", a jeśli użytkownika nie ma w grupie dialout, dodaj go poleceniem "
                           "\"sudo usermod -aG dialout $USER\", potem wyloguj się i zaloguj ponownie."));
}

// A pseudo-terminal that no group may open is its owner's: no udev rule.
TEST(PortOpenHintText, APseudoTerminalOfAnotherUserNamesItsOwner) {
  // Group, rule and rules file stay empty here. The sixth value, the owner, is what this hint
  // names instead.
  const PortOpenProblem pseudo_terminal{PortOpenCause::kPseudoTerminal, QStringLiteral("/dev/pts/3"), {}, {}, {},
                                        QStringLiteral("root")};
  EXPECT_EQ(PortOpenHintLine(pseudo_terminal),
            QStringLiteral("Brak uprawnień do pseudoterminala /dev/pts/3: należy do użytkownika root, którego "
                           "program go utworzył, a żadna grupa nie może go otworzyć. Uruchom kvx jako root albo "
                           "uruchom program, który go tworzy (np. kvx-sim), jako bieżący użytkownik, bez sudo."));
}

TEST_F(WindowTest, StartOnAWorkingPortConnectsAndAsksForTheVersion) {
  Start();
  Click(startButton);
  ExpectConnected();
  // START itself sends one request, the version read; the window already counts as connected
  // before its answer.
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});

  // Two data bytes follow the count 02: 0C is 12 and shows as version "0.12", and 01 chooses the
  // mode "Odkurzacz". The last two bytes are the CRC.
  port.Receive(Wire("01 03 02 0C 01 7C 84"));
  EXPECT_EQ(firmwareVersionLabel->text(), "0.12");
  EXPECT_EQ(modeBox->currentText(), "Odkurzacz");
}

TEST_F(WindowTest, StartPressedAgainWhileConnectedAsksAgainWithoutReopening) {
  Start();
  Click(startButton);
  port.Receive(Wire(kVersionAnswer));
  // The version's answer brings a second request. It is answered too, so that the version read
  // after the next START is the third frame.
  ASSERT_TRUE(WaitForWritten(2));
  AnswerLast();
  // Any reported failure enables START although the window stays connected.
  Guard(*main, [] { throw std::runtime_error("Something failed"); })();
  // Both conditions are needed for the case: START can be clicked, yet the port is still open.
  ASSERT_TRUE(startButton->isEnabled());
  ASSERT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));

  Click(startButton);
  // Still the one opening from the first START.
  EXPECT_EQ(port.open_calls, 1);
  ASSERT_TRUE(WaitForWritten(3));
  EXPECT_EQ(Written().at(2), "01 03 00 64 00 01 C5 D5");
  ExpectConnected();
}

TEST_F(WindowTest, StopWhileDisconnectedShowsDisconnectedAndClosesNothing) {
  Start();
  // Start may leave events of its own; the check is about STOP alone.
  desktop.events.clear();
  Click(stopButton);
  EXPECT_TRUE(desktop.events.isEmpty());
  EXPECT_EQ(port.close_calls, 0);
  ExpectDisconnected();
}

TEST_F(WindowTest, StopWhileConnectedDisablesAtOnceAndClosesAfterTheWait) {
  Start();
  Connect();
  autoReadBox->setChecked(true);
  ASSERT_TRUE(WaitForWritten(1));  // the automatic reading runs
  // The count 0E announces 14 data bytes, seven registers. With this answer the automatic read is
  // complete and cannot turn into an unanswered one later.
  port.Receive(Wire("01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57"));
  // From here on, a written frame can only be one sent after this point, which the last checks
  // rely on.
  port.written.clear();

  Click(stopButton);
  // The window says disconnected at once, while the port stays open for the close wait; the two
  // states differ on purpose until the wait below ends.
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_FALSE(autoReadBox->isChecked());
  EXPECT_TRUE(port.Connected());
  // Waiting runs the event loop, without which the delayed close could not happen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  EXPECT_EQ(port.close_calls, 1);
  ExpectDisconnected();
  // The automatic reading ended with STOP: the second with the port still
  // open brought no read.
  EXPECT_TRUE(port.written.isEmpty());
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(WindowTest, AnswerArrivingDuringTheCloseWaitIsStillApplied) {
  Start();
  Click(startButton);  // its version read is the request the answer fits
  Click(stopButton);
  // The answer has to arrive while the port is still open, or the test would show nothing about
  // the wait.
  ASSERT_TRUE(port.Connected());
  port.Receive(Wire(kVersionAnswer));
  EXPECT_EQ(firmwareVersionLabel->text(), "0.12");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
}

TEST_F(WindowTest, ConversionErrorGivesBoxThenBeepThenPortMessage) {
  Start();
  Reactivate(*main);
  Connect();
  // Typing is filtered; only pasting puts such a text into the box.
  addressBox->setFocus();
  addressBox->setText("x1");
  // Moving the focus away makes the address box convert its text, which is where "x1" fails.
  displayNumberBox->setFocus();

  EXPECT_EQ(Boxes(),
            (QStringList{"error: 'x1' is not a valid integer value.", "beep", "message: Port COM niedostępny"}));
  // The failure enables START but does not disconnect, and the address used before the paste stays
  // in use.
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
  EXPECT_EQ(AddressOnTheWire(), 1);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The shown text is what follows "error: " in the box.
struct MessageCase {
  const char* name;
  const char* message;
  const char* shown;
};

class ErrorBoxTextTest : public WindowTest, public testing::WithParamInterface<MessageCase> {};

// The last character decides. A letter, a digit such as '5' (0x35) or 'ę' sorts after '.' (0x2E)
// and gets a full stop; ')' (0x29) sorts before it and '.' is equal, so neither does. An empty
// message stays empty.
TEST_P(ErrorBoxTextTest, FullStopOnlyAfterCharactersThatSortAfterIt) {
  Start();
  desktop.events.clear();
  // Guard returns a callable, and the final pair of parentheses runs it.
  Guard(*main, [] { throw std::runtime_error(GetParam().message); })();
  EXPECT_EQ(desktop.events, QStringList{QString("error: ") + QString::fromUtf8(GetParam().shown)});
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTextTest,
                         testing::Values(MessageCase{"ends_in_letter", "Port closed", "Port closed."},
                                         MessageCase{"ends_in_full_stop", "Port closed.", "Port closed."},
                                         MessageCase{"ends_in_parenthesis", "Unable (Error: 5)", "Unable (Error: 5)"},
                                         MessageCase{"ends_in_digit", "Error 5", "Error 5."},
                                         MessageCase{"ends_in_polish_letter", "Błąd portu ę", "Błąd portu ę."},
                                         MessageCase{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ClosingWhileConnectedWaitsWithThePortOpenThenCloses) {
  Start();
  Connect();
  bool closed = false;
  QObject::connect(main.get(), &MainWindow::Closed, [&] { closed = true; });

  main->close();
  // The window stays until the port has closed, then closes itself.
  EXPECT_FALSE(closed);
  EXPECT_TRUE(port.Connected());
  // The port closes first and the window's Closed signal follows, so the two are awaited in that
  // order.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, kWaitMs));
  EXPECT_EQ(port.close_calls, 1);
  // An ordinary close ends without "terminate"; that event belongs to a failure during the wait.
  EXPECT_EQ(desktop.Count("terminate"), 0);
}

// The box about a lost line comes up over a window that already says so.
TEST_F(WindowTest, ALostLineShowsDisconnectedBeforeItsBox) {
  Start();
  Connect();
  QStringList status_under_box;
  // The status is read at the moment the box comes up. Read after LoseLine returned, it could not
  // show which of the two came first.
  desktop.on_box = [&] { status_under_box << statusBox->text(); };
  port.LoseLine("Input/output error");
  EXPECT_EQ(Boxes(), QStringList{"error: Input/output error."});
  EXPECT_EQ(status_under_box, QStringList{QStringLiteral("ROZŁĄCZONY")});
}

// The failure is a plain function pointer, so the lambdas in the table cannot capture; they get
// the window and the port as arguments. The boxes are those expected before "terminate".
struct ClosingFailureCase {
  const char* name;
  void (*fail)(MainWindow&, FakeComPort&);
  QStringList boxes;
};

class FailureWhileClosingTest : public WindowTest, public testing::WithParamInterface<ClosingFailureCase> {};

// A failure while the port stays open after the window closed.
TEST_P(FailureWhileClosingTest, IsReportedAndEndsTheProgram) {
  Start();
  Connect();
  main->close();
  // Without an open port the failure would come after the close wait, which is another case.
  ASSERT_TRUE(port.Connected());
  GetParam().fail(*main, port);
  // "terminate" must come last, after the failure has been reported in full.
  EXPECT_EQ(Boxes(), GetParam().boxes + QStringList{"terminate"});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureWhileClosingTest,
    testing::Values(
        ClosingFailureCase{"conversion_error",
                           [](MainWindow& main, FakeComPort&) {
                             // The exception's type matters: a NumberConversionError adds the beep
                             // and the port message after its box, while the lost line below gives
                             // a box alone.
                             Guard(main, [] { throw NumberConversionError("'?' is not a valid integer value"); })();
                           },
                           {"error: '?' is not a valid integer value.", "beep", "message: Port COM niedostępny"}},
        ClosingFailureCase{"lost_line",
                           [](MainWindow&, FakeComPort& port) { port.LoseLine("Input/output error"); },
                           {"error: Input/output error."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
