#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/qt_desktop.h"
#include "tests/support/fake_desktop.h"

namespace kvx {

// The window's save dialogs answered by the real one, Qt's own QFileDialog
// (not the platform's): each time one opens, it is shown the folder, the
// filter `choice` is chosen in its type box by the keyboard (when given), the
// name is typed into it as the technician types it, and Save is pressed. A
// question the dialog asks (before it replaces a file) is noted in the
// desktop's events as "dialog asks: TEXT" and answered No; the dialog,
// still open then, is cancelled, as it is when it offers no such choice.
inline void TypeIntoRealSaveDialog(FakeDesktop& desktop, const QString& folder, const QString& typed,
                                   const QString& choice = QString()) {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  desktop.save_dialog = [&desktop, folder, typed, choice](QWidget* parent, const QString& filter,
                                                          const QString& extension) {
    QTimer::singleShot(0, [&desktop, folder, typed, choice] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->setDirectory(folder);
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      if (!choice.isEmpty() && types != nullptr) {
        types->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < types->count() && types->currentText() != choice; ++step) {
          QTest::keyClick(types, Qt::Key_Down);
        }
      }
      if (!choice.isEmpty() && (types == nullptr || types->currentText() != choice)) {
        dialog->reject();
        return;
      }
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) {
        name->clear();
        QTest::keyClicks(name, typed);
      }
      QTimer::singleShot(0, [&desktop] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          desktop.events << "dialog asks: " + box->text();
          box->button(QMessageBox::No)->click();
        }
      });
      if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        buttons->button(QDialogButtonBox::Save)->click();
      }
      if (dialog->isVisible()) dialog->reject();
    });
    QtDesktop real;
    return real.ChooseSaveFile(parent, filter, extension);
  };
}

}  // namespace kvx
