#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "widgets/desktop.h"

namespace kvx {

// Records every box and beep in one list, in order, so that a test reads
// what the technician would have seen: "error: ...", "message: ...", "beep",
// "terminate".
class FakeDesktop : public Desktop {
 public:
  QStringList events;
  QString chosen_file;           // what ChooseFile answers
  QString file_filter;           // the filter ChooseFile was last given
  QString save_file;             // what ChooseSaveFile answers, as picked
  QString save_extension;        // the extension ChooseSaveFile was last asked to add
  QString save_filter;           // the filter ChooseSaveFile was last given
  int save_questions = 0;        // ChooseSaveFile calls
  std::function<void()> on_box;  // runs inside every box, as a modal loop would let it

  void ErrorBox(QWidget*, const QString& text) override { Box("error: " + text); }
  void NoticeBox(QWidget*, const QString& text) override { Box("message: " + text); }
  void WarningBox(QWidget*, const QString& text) override { Box("warning: " + text); }
  void InformationBox(QWidget*, const QString& text) override { Box("information: " + text); }
  void Beep() override { events << "beep"; }
  QString ChooseFile(QWidget*, const QString& filter) override {
    file_filter = filter;
    return chosen_file;
  }
  QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& extension) override {
    ++save_questions;
    save_extension = extension;
    save_filter = filter;
    return save_dialog ? save_dialog(parent, filter, extension) : save_file;
  }
  // When set, ChooseSaveFile answers through it instead: a real dialog.
  std::function<QString(QWidget* parent, const QString& filter, const QString& extension)> save_dialog;
  void Terminate() override { events << "terminate"; }
  // AskText records "ask: LABEL" and types typed_texts in turn into the one
  // dialog: each that its check refuses gives its box ("error: ...") and the
  // next is typed; when none is left the dialog is cancelled.
  QStringList typed_texts;
  QString AskText(QWidget* parent, const QString& label, const QString&, const TextCheck& check) override {
    events << "ask: " + label;
    for (const QString& typed : typed_texts) {
      const QString refusal = check ? check(typed.trimmed()) : QString();
      if (refusal.isEmpty()) return typed.trimmed();
      ErrorBox(parent, refusal);
    }
    return {};
  }

  // Confirm answers confirmed and records "question: TEXT".
  bool confirmed = true;
  bool Confirm(QWidget*, const QString& text) override {
    Box("question: " + text);
    return confirmed;
  }

  // Choose answers choice and records "choose: TEXT".
  int choice = -1;
  int Choose(QWidget*, const QString& text, const QStringList&) override {
    Box("choose: " + text);
    return choice;
  }

  QStringList Boxes() const { return events; }
  int Count(const QString& event) const { return static_cast<int>(events.count(event)); }

 private:
  void Box(const QString& text) {
    events << text;
    if (on_box) on_box();
  }
};

}  // namespace kvx
