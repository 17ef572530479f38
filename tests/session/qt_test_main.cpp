#include <gtest/gtest.h>

#include <QCoreApplication>

// QSerialPort delivers through the event loop: every test runs inside an
// application object.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
