#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kvx {

// What the tool asks of the desktop beyond its own windows: modal message
// boxes, the beep, the file choosers and ending the program.
// Tests put a recorder in its place, so that a box is asserted by its text
// without a modal loop.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void ErrorBox(QWidget* parent, const QString& text) = 0;
  // A plain box without an icon.
  virtual void NoticeBox(QWidget* parent, const QString& text) = 0;
  virtual void WarningBox(QWidget* parent, const QString& text) = 0;
  virtual void InformationBox(QWidget* parent, const QString& text) = 0;
  virtual void Beep() = 0;
  // Empty when the technician cancels.
  virtual QString ChooseFile(QWidget* parent, const QString& filter) = 0;
  // The name to save a file under; empty when the technician cancels. The
  // filter holds the choices, ";;" between them ("Obrazy PNG (*.png)"). The
  // dialog adds the extension of the choice made ("*.png" gives "png") to a
  // name typed without one, or `extension` (without its dot) while the
  // choice names none, so that the file it asks before replacing is the
  // file written. A desktop that offers no such dialog cancels.
  virtual QString ChooseSaveFile(QWidget* /*parent*/, const QString& /*filter*/, const QString& /*extension*/) {
    return {};
  }
  virtual void Terminate() = 0;
  // What is wrong with a text typed, as an error box says it; empty when
  // it will do.
  using TextCheck = std::function<QString(const QString& typed)>;
  // One line of text the technician types, starting from text, trimmed;
  // empty when they cancel. A text that check refuses is not taken: its box
  // comes up over the dialog, which stays open with the text. A desktop that
  // offers no such dialog cancels.
  virtual QString AskText(QWidget* /*parent*/, const QString& /*label*/, const QString& /*text*/,
                          const TextCheck& /*check*/) {
    return {};
  }
  // A question answered yes or no. A desktop that cannot ask says no.
  virtual bool Confirm(QWidget* /*parent*/, const QString& /*text*/) { return false; }
  // A question answered by one of the choices, each a button, or by
  // cancelling: the choice's index, or -1. A desktop that cannot ask
  // cancels.
  virtual int Choose(QWidget* /*parent*/, const QString& /*text*/, const QStringList& /*choices*/) { return -1; }
};

// The caption of every message box.
inline const QString kApplicationTitle = QStringLiteral("Quorvi Wyswietlacz");

}  // namespace kvx
