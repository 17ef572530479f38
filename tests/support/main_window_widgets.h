/*
 * Gives a test typed pointers to the controls of one window, so that its steps can use them
 * directly. FindWidgets fills the fields in a single pass, each through Find, which searches the
 * window's descendants by type and object name and throws when nothing matches. Until then the
 * fields are null, so the call has to come after the window has built its children and before a
 * test uses a field. The struct owns nothing: the pointers are valid only as long as the window's
 * widgets live.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "tests/support/find_widget.h"

namespace kvx {

// The main window's controls, found by their object names once the window
// is built, so that a test reads as the technician acts: Click(readModeButton).
struct MainWindowWidgets {
  // A new control needs both a field here and a lookup in FindWidgets: a field without its lookup
  // stays null, and a test would crash on it instead of getting Find's message with the name.
  QGroupBox* displayGroup = nullptr;
  QLabel* digit1Label = nullptr;
  QLabel* digit2Label = nullptr;
  QLabel* digit3Label = nullptr;
  // The ending Box doesn't tell the type: this one is a combo box, addressBox a line edit and
  // trafficViewBox a check box.
  QComboBox* digit1Box = nullptr;
  QComboBox* digit2Box = nullptr;
  QComboBox* digit3Box = nullptr;
  QPushButton* writeDisplayButton = nullptr;
  QPushButton* readDisplayButton = nullptr;
  QLineEdit* displayNumberBox = nullptr;
  QGroupBox* optionsGroup = nullptr;
  QLabel* addressLabel = nullptr;
  QLineEdit* addressBox = nullptr;
  QPushButton* changeAddressButton = nullptr;
  QCheckBox* trafficViewBox = nullptr;
  QLabel* firmwareCaptionLabel = nullptr;
  QLabel* firmwareVersionLabel = nullptr;
  QPushButton* firmwareButton = nullptr;
  QPushButton* resetButton = nullptr;
  QPushButton* writeModeButton = nullptr;
  QLabel* modeLabel = nullptr;
  QComboBox* modeBox = nullptr;
  QCheckBox* autoReadBox = nullptr;
  QPushButton* readModeButton = nullptr;
  QGroupBox* trafficGroup = nullptr;
  QPlainTextEdit* trafficView = nullptr;
  QPushButton* clearTrafficButton = nullptr;
  QGroupBox* inputsGroup = nullptr;
  // The panels are held as QLabel, which has no click(): a test that clicks one has to send it
  // mouse events.
  QLabel* inputPanel1 = nullptr;
  QLabel* inputPanel2 = nullptr;
  QLabel* inputPanel3 = nullptr;
  QLabel* inputPanel4 = nullptr;
  QLabel* inputPanel5 = nullptr;
  QLabel* inputPanel6 = nullptr;
  QLabel* inputPanel7 = nullptr;
  QLabel* inputPanel8 = nullptr;
  QLabel* fabInputPanel = nullptr;
  QPushButton* readInputsButton = nullptr;
  QGroupBox* ledsGroup = nullptr;
  // Separate fields numbered from 1, not an array: a loop over them needs its own list, where
  // ledPanel1 sits at index 0.
  QLabel* ledPanel1 = nullptr;
  QLabel* ledPanel2 = nullptr;
  QLabel* ledPanel3 = nullptr;
  QLabel* ledPanel4 = nullptr;
  QLabel* ledPanel5 = nullptr;
  QLabel* ledPanel6 = nullptr;
  QLabel* ledPanel7 = nullptr;
  QLabel* ledPanel8 = nullptr;
  QPushButton* writeLedsButton = nullptr;
  QGroupBox* connectionGroup = nullptr;
  QPushButton* portListButton = nullptr;
  QComboBox* portBox = nullptr;
  QLineEdit* statusBox = nullptr;
  QPushButton* startButton = nullptr;
  QPushButton* stopButton = nullptr;
  QGroupBox* outputsGroup = nullptr;
  QLabel* outputPk1Panel = nullptr;
  QLabel* outputPk2Panel = nullptr;
  QLabel* output12vPanel = nullptr;
  QPushButton* writeOutputsButton = nullptr;
  QGroupBox* vacuumGroup = nullptr;
  QLabel* vacuumPulseLabel = nullptr;
  QLineEdit* vacuumPulseBox = nullptr;
  QLabel* vacuumSecondsLabel = nullptr;
  QPushButton* readVacuumButton = nullptr;
  QPushButton* writeVacuumButton = nullptr;
  QGroupBox* dispenserGroup = nullptr;
  QLabel* dispenserPulseLabel = nullptr;
  QLineEdit* dispenserPulseBox = nullptr;
  QLabel* dispenserSecondsLabel = nullptr;
  QPushButton* readDispenserButton = nullptr;
  QPushButton* writeDispenserButton = nullptr;

  // Takes the window as const, yet yields pointers through which a test can change the controls,
  // because findChild is a const method that returns non-const children. A second call, for
  // another window, overwrites the fields.
  void FindWidgets(const QWidget& window) {
    // The compiler checks that the type given to Find fits the field, but not that the string
    // does: if the names of digit1Box and digit2Box were swapped, this would still build and run,
    // with tests acting on the wrong control.
    displayGroup = Find<QGroupBox>(window, "displayGroup");
    digit1Label = Find<QLabel>(window, "digit1Label");
    digit2Label = Find<QLabel>(window, "digit2Label");
    digit3Label = Find<QLabel>(window, "digit3Label");
    digit1Box = Find<QComboBox>(window, "digit1Box");
    digit2Box = Find<QComboBox>(window, "digit2Box");
    digit3Box = Find<QComboBox>(window, "digit3Box");
    writeDisplayButton = Find<QPushButton>(window, "writeDisplayButton");
    readDisplayButton = Find<QPushButton>(window, "readDisplayButton");
    displayNumberBox = Find<QLineEdit>(window, "displayNumberBox");
    optionsGroup = Find<QGroupBox>(window, "optionsGroup");
    addressLabel = Find<QLabel>(window, "addressLabel");
    addressBox = Find<QLineEdit>(window, "addressBox");
    changeAddressButton = Find<QPushButton>(window, "changeAddressButton");
    trafficViewBox = Find<QCheckBox>(window, "trafficViewBox");
    firmwareCaptionLabel = Find<QLabel>(window, "firmwareCaptionLabel");
    firmwareVersionLabel = Find<QLabel>(window, "firmwareVersionLabel");
    firmwareButton = Find<QPushButton>(window, "firmwareButton");
    resetButton = Find<QPushButton>(window, "resetButton");
    writeModeButton = Find<QPushButton>(window, "writeModeButton");
    modeLabel = Find<QLabel>(window, "modeLabel");
    // The first missing name ends the pass: if modeBox were not found, modeLabel would already be
    // set, while autoReadBox and the fields after it would keep their earlier value, null on a
    // first call.
    modeBox = Find<QComboBox>(window, "modeBox");
    autoReadBox = Find<QCheckBox>(window, "autoReadBox");
    readModeButton = Find<QPushButton>(window, "readModeButton");
    trafficGroup = Find<QGroupBox>(window, "trafficGroup");
    trafficView = Find<QPlainTextEdit>(window, "trafficView");
    clearTrafficButton = Find<QPushButton>(window, "clearTrafficButton");
    inputsGroup = Find<QGroupBox>(window, "inputsGroup");
    // The search goes through all levels of children, so a control is found whichever group box
    // holds it, and moving it to another group needs no change here.
    inputPanel1 = Find<QLabel>(window, "inputPanel1");
    inputPanel2 = Find<QLabel>(window, "inputPanel2");
    inputPanel3 = Find<QLabel>(window, "inputPanel3");
    inputPanel4 = Find<QLabel>(window, "inputPanel4");
    inputPanel5 = Find<QLabel>(window, "inputPanel5");
    inputPanel6 = Find<QLabel>(window, "inputPanel6");
    inputPanel7 = Find<QLabel>(window, "inputPanel7");
    inputPanel8 = Find<QLabel>(window, "inputPanel8");
    fabInputPanel = Find<QLabel>(window, "fabInputPanel");
    readInputsButton = Find<QPushButton>(window, "readInputsButton");
    ledsGroup = Find<QGroupBox>(window, "ledsGroup");
    ledPanel1 = Find<QLabel>(window, "ledPanel1");
    ledPanel2 = Find<QLabel>(window, "ledPanel2");
    ledPanel3 = Find<QLabel>(window, "ledPanel3");
    ledPanel4 = Find<QLabel>(window, "ledPanel4");
    ledPanel5 = Find<QLabel>(window, "ledPanel5");
    ledPanel6 = Find<QLabel>(window, "ledPanel6");
    ledPanel7 = Find<QLabel>(window, "ledPanel7");
    ledPanel8 = Find<QLabel>(window, "ledPanel8");
    writeLedsButton = Find<QPushButton>(window, "writeLedsButton");
    connectionGroup = Find<QGroupBox>(window, "connectionGroup");
    portListButton = Find<QPushButton>(window, "portListButton");
    portBox = Find<QComboBox>(window, "portBox");
    statusBox = Find<QLineEdit>(window, "statusBox");
    startButton = Find<QPushButton>(window, "startButton");
    stopButton = Find<QPushButton>(window, "stopButton");
    outputsGroup = Find<QGroupBox>(window, "outputsGroup");
    outputPk1Panel = Find<QLabel>(window, "outputPk1Panel");
    outputPk2Panel = Find<QLabel>(window, "outputPk2Panel");
    output12vPanel = Find<QLabel>(window, "output12vPanel");
    writeOutputsButton = Find<QPushButton>(window, "writeOutputsButton");
    vacuumGroup = Find<QGroupBox>(window, "vacuumGroup");
    vacuumPulseLabel = Find<QLabel>(window, "vacuumPulseLabel");
    vacuumPulseBox = Find<QLineEdit>(window, "vacuumPulseBox");
    vacuumSecondsLabel = Find<QLabel>(window, "vacuumSecondsLabel");
    readVacuumButton = Find<QPushButton>(window, "readVacuumButton");
    writeVacuumButton = Find<QPushButton>(window, "writeVacuumButton");
    // These have the same types as the vacuum controls, so only the names keep the two sets apart.
    dispenserGroup = Find<QGroupBox>(window, "dispenserGroup");
    dispenserPulseLabel = Find<QLabel>(window, "dispenserPulseLabel");
    dispenserPulseBox = Find<QLineEdit>(window, "dispenserPulseBox");
    dispenserSecondsLabel = Find<QLabel>(window, "dispenserSecondsLabel");
    readDispenserButton = Find<QPushButton>(window, "readDispenserButton");
    // Once this last lookup returns, every field is non-null, so tests need no null checks of
    // their own.
    writeDispenserButton = Find<QPushButton>(window, "writeDispenserButton");
  }
};

}  // namespace kvx
