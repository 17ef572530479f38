#include "widgets/number_box.h"

#include <QLineEdit>
#include <QValidator>

#include "widgets/convert_error.h"
#include "widgets/group_host.h"
#include "widgets/widget_events.h"

namespace kvx {
namespace {

// An edit that makes the text longer than the limit is undone. QLineEdit
// undoes an edit only from a valid text, so a longer text is put in with the
// validator off (ShowWhole).
class TypingLimit : public QValidator {
 public:
  TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int& /*pos*/) const override { return input.size() > limit_ ? Invalid : Acceptable; }

 private:
  int limit_;
};

}  // namespace

void WatchNumberBox(GroupHost& host, QLineEdit* box, std::function<void()> leave_handler) {
  box->installEventFilter(new NumericKeyFilter(box));
  LimitTypingOnly(box);
  new EventHook(box, QEvent::FocusOut, Guard(host, std::move(leave_handler)));
}

void CompleteNumberBox(QLineEdit* box, const QString& empty_text, bool cap_at_255) {
  if (box->text().isEmpty()) box->setText(empty_text);
  if (cap_at_255 && ParseNumber(box->text()) > 255) box->setText(QStringLiteral("255"));
}

// QLineEdit's own default: no limit of its own beyond the typing limit.
constexpr int kUnlimitedLength = 32767;

void LimitTypingOnly(QLineEdit* box) {
  const int limit = box->maxLength();
  box->setMaxLength(kUnlimitedLength);
  box->setValidator(new TypingLimit(limit, box));
}

void ShowWhole(QLineEdit* box, const QString& text) {
  const QValidator* limit = box->validator();
  box->setValidator(nullptr);
  box->setText(text);
  box->setValidator(limit);
}

}  // namespace kvx
