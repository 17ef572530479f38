#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "firmware/firmware_dialog.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/find_widget.h"
#include "tests/support/shown_dialog.h"

namespace kvx {

// "Zmiana Firmware", then Plik with path and Start in the dialog shown, as
// the technician does; returns once the dialog is closed.
inline void UpdateThroughTheWindow(const QWidget& main, QPushButton* firmware_button, FakeDesktop& desktop,
                                   const QString& path) {
  bool started = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    FirmwareDialog* dialog = ShownDialog<FirmwareDialog>(main);
    if (dialog == nullptr) return;
    if (!started) {
      started = true;
      desktop.chosen_file = path;
      QTest::mouseClick(Find<QPushButton>(*dialog, "fileButton"), Qt::LeftButton);
      EXPECT_TRUE(Find<QPushButton>(*dialog, "startButton")->isEnabled());
      if (Find<QPushButton>(*dialog, "startButton")->isEnabled())
        QTest::mouseClick(Find<QPushButton>(*dialog, "startButton"), Qt::LeftButton);
      poll.setInterval(10);
    }
    // A transfer closes the dialog itself, done, failed or cut off by a
    // lost line; one that never began is closed as the technician would.
    if (Find<QPushButton>(*dialog, "fileButton")->isEnabled()) {
      poll.stop();
      dialog->close();
    }
  });
  poll.start(0);
  QTest::mouseClick(firmware_button, Qt::LeftButton);
}

}  // namespace kvx
