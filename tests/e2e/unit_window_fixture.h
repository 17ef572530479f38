#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "connection/com_port.h"
#include "connection/port_list.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/virtual_unit.h"
#include "ui_main_window.h"

namespace kvx {

// The main window with the real serial port, the system's port list and the
// virtual unit listed first, as the run command starts it. Boxes are
// recorded, sleeps really sleep.
class UnitWindowTest : public testing::Test {
 protected:
  std::optional<sim::VirtualUnit> unit;
  SerialComPort port;
  SystemPortList ports;
  FakeDesktop desktop;
  std::unique_ptr<TMain> main;

  void SetUp() override {
    try {
      unit.emplace();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no pseudo-terminal for the virtual unit: " << e.what();
    }
    desktop.on_sleep = [] { QThread::msleep(100); };
  }

  void TearDown() override {
    main.reset();
    UnsetPorts();
  }

  // extra_ports are listed after the unit, ':'-separated.
  void Start(const QString& extra_ports = {}) {
    QString list = QString::fromStdString(unit->port_path());
    if (!extra_ports.isEmpty()) list += ':' + extra_ports;
    qputenv("KVX_PORTS", list.toUtf8());
    main = std::make_unique<TMain>(port, ports, desktop);
    main->show();
  }

  Ui::TMain& ui() { return main->ui(); }

  static void UnsetPorts() { qunsetenv("KVX_PORTS"); }
};

}  // namespace kvx
