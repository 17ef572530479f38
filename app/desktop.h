#pragma once

#include <QString>

class QWidget;

namespace kvx {

// What the tool asks of the desktop beyond its own windows: modal message
// boxes, the beep, a blocking sleep, the file chooser and ending the program.
// Tests put a recorder in its place, so that a box is asserted by its text
// without a modal loop.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void ErrorBox(QWidget* parent, const QString& text) = 0;
  virtual void MessageBox(QWidget* parent, const QString& text) = 0;
  virtual void WarningBox(QWidget* parent, const QString& text) = 0;
  virtual void InformationBox(QWidget* parent, const QString& text) = 0;
  virtual void Beep() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // Empty when the technician cancels.
  virtual QString ChooseFile(QWidget* parent, const QString& filter) = 0;
  virtual void Terminate() = 0;
};

// The real desktop: QMessageBox, QApplication::beep, QThread::msleep,
// QFileDialog, QCoreApplication::exit.
class QtDesktop : public Desktop {
 public:
  void ErrorBox(QWidget* parent, const QString& text) override;
  void MessageBox(QWidget* parent, const QString& text) override;
  void WarningBox(QWidget* parent, const QString& text) override;
  void InformationBox(QWidget* parent, const QString& text) override;
  void Beep() override;
  void Sleep(int milliseconds) override;
  QString ChooseFile(QWidget* parent, const QString& filter) override;
  void Terminate() override;
};

// The caption of every message box.
inline const QString kApplicationTitle = QStringLiteral("Quorvi Wyswietlacz");

}  // namespace kvx
