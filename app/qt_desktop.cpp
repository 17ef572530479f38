#include "app/qt_desktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <utility>

namespace kvx {

void QtDesktop::ErrorBox(QWidget* parent, const QString& text) { QMessageBox::critical(parent, caption_, text); }

void QtDesktop::NoticeBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption_, text, QMessageBox::Ok, parent);
  box.exec();
}

void QtDesktop::WarningBox(QWidget* parent, const QString& text) { QMessageBox::warning(parent, caption_, text); }

void QtDesktop::InformationBox(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, caption_, text);
}

void QtDesktop::Beep() { QApplication::beep(); }

QString QtDesktop::ChooseFile(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

namespace {

// The extension of a filter's first pattern: "pcap" of "Przechwycenie pcap
// (*.pcap)"; empty for one that names none, such as "(*)".
QString FilterExtension(const QString& filter) {
  static const QRegularExpression kFirstPattern(QStringLiteral("\\(\\*\\.([^ ;)*]+)"));
  return kFirstPattern.match(filter).captured(1);
}

}  // namespace

QString QtDesktop::ChooseSaveFile(QWidget* parent, const QString& filter, const QString& extension) {
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added by the dialog itself, native or not, before it asks whether to
  // replace a file: the one it asks about is the one written. It follows
  // the choice of filter.
  const auto suffix_of = [extension](const QString& chosen) {
    const QString own = FilterExtension(chosen);
    return own.isEmpty() ? extension : own;
  };
  dialog.setDefaultSuffix(suffix_of(dialog.selectedNameFilter()));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffix_of](const QString& chosen) { dialog.setDefaultSuffix(suffix_of(chosen)); });
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool QtDesktop::Confirm(QWidget* parent, const QString& text) {
  // No is the default: Return alone never confirms.
  return QMessageBox::question(parent, caption_, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

int QtDesktop::Choose(QWidget* parent, const QString& text, const QStringList& choices) {
  QMessageBox box(QMessageBox::Question, caption_, text, QMessageBox::Cancel, parent);
  QList<QPushButton*> buttons;
  for (const QString& choice : choices) buttons << box.addButton(choice, QMessageBox::AcceptRole);
  // Cancel is the default: Return alone never stops the station.
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  return static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

void QtDesktop::Terminate() { QCoreApplication::exit(0); }

namespace {

// An entry dialog that takes only a text its check lets through: OK with
// any other shows why and keeps the dialog, and the text, as they are.
class CheckedTextDialog : public QInputDialog {
 public:
  CheckedTextDialog(QWidget* parent, Desktop& desktop, Desktop::TextCheck check)
      : QInputDialog(parent), desktop_(desktop), check_(std::move(check)) {}

  void done(int result) override {
    if (result == QDialog::Accepted && check_) {
      const QString refusal = check_(textValue().trimmed());
      if (!refusal.isEmpty()) {
        desktop_.ErrorBox(this, refusal);
        return;
      }
    }
    QInputDialog::done(result);
  }

 private:
  Desktop& desktop_;
  Desktop::TextCheck check_;
};

}  // namespace

QString QtDesktop::AskText(QWidget* parent, const QString& label, const QString& text, const TextCheck& check) {
  CheckedTextDialog dialog(parent, *this, check);
  dialog.setWindowTitle(caption_);
  dialog.setLabelText(label);
  dialog.setTextValue(text);
  return dialog.exec() == QDialog::Accepted ? dialog.textValue().trimmed() : QString();
}

}  // namespace kvx
