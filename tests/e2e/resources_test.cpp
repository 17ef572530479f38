// Many connections and many dialogs: the process is left with the file
// descriptors, timers, objects and windows it had before them. Counted from
// the process itself.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QThreadPool>

#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

struct Resources {
  qsizetype file_descriptors;
  qsizetype timers;  // each timer once, and once more while it runs
  qsizetype objects;
  qsizetype windows;
  bool operator==(const Resources&) const = default;
};

void PrintTo(const Resources& r, std::ostream* out) {
  *out << r.file_descriptors << " fds, " << r.timers << " timers, " << r.objects << " objects, " << r.windows
       << " windows";
}

Resources Count(QWidget& window) {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Qt paints with the threads of its global pool, each with a descriptor of
  // its own, and keeps them idle for half a minute: how many there are
  // depends on the machine's load, not on the window. They are ended first.
  EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(kWaitMs)) << "Qt's pooled threads did not end";
  Resources r{};
  r.file_descriptors = QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
  QList<QObject*> objects = window.findChildren<QObject*>();
  objects << &window;
  r.objects = objects.size();
  // Our timers; a line edit's blinking cursor comes and goes with the focus.
  for (const QTimer* timer : window.findChildren<QTimer*>()) r.timers += timer->isActive() ? 2 : 1;
  r.windows = QApplication::topLevelWidgets().size();
  return r;
}

class ResourcesTest : public UnitWindowTest {
 protected:
  void SetUp() override {
    UnitWindowTest::SetUp();
    if (IsSkipped()) return;
    // What is counted here does not depend on the close wait.
    timings.close_wait = std::chrono::milliseconds(1);
    Start();
  }

  void ConnectAndDisconnect() {
    const uint64_t frames = unit->WithModel([](const sim::DeviceModel& model) { return model.frames_received(); });
    QTest::mouseClick(startButton, Qt::LeftButton);
    ASSERT_TRUE(port.Connected());
    ASSERT_TRUE(unit->WaitFor([&](const sim::DeviceModel& model) { return model.frames_received() > frames; }));
    QTest::mouseClick(stopButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForPortClosed());
  }

  // Clicks opener and closes the modal dialog it opens as soon as it shows.
  void OpenAndClose(QAbstractButton* opener) {
    bool closed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      poll.stop();
      dialog->reject();
      closed = true;
    });
    poll.start(0);
    QTest::mouseClick(opener, Qt::LeftButton);
    EXPECT_TRUE(closed) << opener->objectName().toStdString();
  }
};

TEST_F(ResourcesTest, TwoHundredConnectionsLeaveNothingBehind) {
  ConnectAndDisconnect();
  const Resources before = Count(*main);
  for (int cycle = 0; cycle < 200 && !HasFailure(); ++cycle) ConnectAndDisconnect();
  EXPECT_EQ(Count(*main), before);
}

TEST_F(ResourcesTest, FiftyDialogsOpenedAndClosedLeaveNothingBehind) {
  QTest::mouseClick(startButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
  const auto open_all = [&] {
    OpenAndClose(changeAddressButton);
    OpenAndClose(firmwareButton);
    // "Porty COM" lives for the whole run: shown and hidden again.
    QTest::mouseClick(portListButton, Qt::LeftButton);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window != main.get() && window->isVisible()) window->hide();
    }
  };
  open_all();
  const Resources before = Count(*main);
  for (int round = 0; round < 50 && !HasFailure(); ++round) open_all();
  EXPECT_EQ(Count(*main), before);
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
}

}  // namespace
}  // namespace kvx
