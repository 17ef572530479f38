#include "panel/display_digits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "locale/unit_texts.h"
#include "session/unit_model.h"
#include "widgets/colors.h"
#include "widgets/convert_error.h"
#include "widgets/group_host.h"
#include "widgets/item_index.h"
#include "widgets/number_box.h"

namespace kvx {
namespace {

// The number's font as the form draws it: three digits fill the box.
constexpr int kNumberPixels = 96;
// QLineEdit keeps this much room between its frame and its text on each side.
constexpr int kLineEditTextMargin = 2;

// The largest size, up to the form's, at which the whole number fits: "1000"
// to "1023" are a digit wider than the box was drawn for.
int FittingPixels(const QLineEdit* box) {
  const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
  const int room = box->width() - 2 * frame - 2 * kLineEditTextMargin;
  QFont font = box->font();
  int pixels = kNumberPixels;
  for (; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(box->text()) <= room) break;
  }
  return pixels;
}

}  // namespace

DisplayDigits::DisplayDigits(GroupHost& host, const Controls& controls)
    : host_(host), c_(controls), look_({c_.digit1Box, c_.digit2Box, c_.digit3Box, c_.displayNumberBox}) {
  connect(c_.readDisplayButton, &QPushButton::clicked, this, Guard(host_, [this] { ReadDigits(); }));
  connect(c_.writeDisplayButton, &QPushButton::clicked, this, Guard(host_, [this] { WriteDigits(); }));
  WatchNumberBox(host_, c_.displayNumberBox, [this] { TakeNumber(); });
  connect(c_.displayNumberBox, &QLineEdit::textChanged, this, [this] { FitNumber(); });
  connect(&host_.model(), &UnitModel::GroupChanged, this, [this](UnitGroup group, bool value_read) {
    if (group == UnitGroup::kDisplay) Show(value_read);
  });
}

void DisplayDigits::FitNumber() {
  const int pixels = FittingPixels(c_.displayNumberBox);
  if (pixels == number_pixels_) return;
  number_pixels_ = pixels;
  c_.displayNumberBox->setStyleSheet(QStringLiteral("font: bold %1px \"Liberation Sans\";").arg(pixels));
}

void DisplayDigits::ReadDigits() { host_.model().ReadDisplay(); }

void DisplayDigits::WriteDigits() {
  UnitModel& model = host_.model();
  // Stopped and grey from the click on, even when the number turns out to
  // be none.
  model.BeginDisplayWrite();
  const int number = ParseNumber(c_.displayNumberBox->text());
  model.WriteDisplay(number, {ChosenItem<DigitCode>(c_.digit1Box), ChosenItem<DigitCode>(c_.digit2Box),
                              ChosenItem<DigitCode>(c_.digit3Box)});
}

void DisplayDigits::TakeNumber() {
  // No cap here: the three-character limit keeps typed numbers at 999.
  CompleteNumberBox(c_.displayNumberBox, QStringLiteral("1"), false);
}

void DisplayDigits::Show(bool value_read) {
  const UnitModel& model = host_.model();
  const std::optional<DisplayValue>& display = model.display();
  if (value_read && display) {
    c_.digit1Box->setCurrentIndex(static_cast<int>(display->digit_codes[0]));
    c_.digit2Box->setCurrentIndex(static_cast<int>(display->digit_codes[1]));
    c_.digit3Box->setCurrentIndex(static_cast<int>(display->digit_codes[2]));
    // 1000 to 1023 show four digits in a box that takes three from the
    // keyboard.
    ShowWhole(c_.displayNumberBox, DisplayNumberText(display->number));
  }
  const GroupState& state = model.state(UnitGroup::kDisplay);
  ShowPending(state.pending);
  if (state.stale) {
    look_.MarkStale();
  } else {
    look_.MarkCurrent();
  }
}

void DisplayDigits::ShowPending(bool pending) {
  SetColor(c_.digit1Box, ColorRole::kBox, pending ? kPendingColor : SystemBoxColor());
  SetColor(c_.digit2Box, ColorRole::kBox, pending ? kPendingColor : SystemBoxColor());
  SetColor(c_.digit3Box, ColorRole::kBox, pending ? kPendingColor : SystemBoxColor());
  SetColor(c_.displayNumberBox, ColorRole::kBox, pending ? kPendingColor : SystemButtonColor());
}

}  // namespace kvx
