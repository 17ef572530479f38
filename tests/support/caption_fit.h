#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <optional>

namespace kvx {

// QLineEdit keeps this many pixels between its frame and its text on each
// side (not exposed by Qt).
constexpr int kLineEditTextMargin = 2;

struct CaptionFit {
  QString text;
  int needed;
  int available;
};

// How wide the widget's caption is at the widget's font and how much room the
// style leaves it; nothing for widgets that show no caption.
inline std::optional<CaptionFit> CaptionFitOf(const QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  const QStyle* style = widget->style();
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    const int inner = label->contentsRect().width() - 2 * label->margin();
    return CaptionFit{label->text(), metrics.horizontalAdvance(label->text()), inner};
  }
  if (auto* box = qobject_cast<const QCheckBox*>(widget)) {
    return CaptionFit{box->text(), box->sizeHint().width(), box->width()};
  }
  if (auto* button = qobject_cast<const QPushButton*>(widget)) {
    // Not sizeHint: the style asks at least 80 pixels for any captioned
    // button, more than many of these buttons have, although their captions
    // are whole. The label is drawn within the contents rectangle.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault() || button->isDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return CaptionFit{button->text(), metrics.horizontalAdvance(button->text()), contents.width()};
  }
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
    // Without a layout the minimum size hint is what the style needs for the title.
    return CaptionFit{group->title(), group->minimumSizeHint().width(), group->width()};
  }
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    const int frame = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins margins = edit->textMargins();
    const int inner = edit->width() - 2 * frame - 2 * kLineEditTextMargin - margins.left() - margins.right();
    return CaptionFit{edit->text(), metrics.horizontalAdvance(edit->text()), inner};
  }
  return std::nullopt;
}

inline void ExpectCaptionFits(const QWidget* widget) {
  const std::optional<CaptionFit> fit = CaptionFitOf(widget);
  if (!fit) return;
  EXPECT_LE(fit->needed, fit->available) << widget->objectName().toStdString() << " cuts off \""
                                         << fit->text.toStdString() << "\": needs " << fit->needed << " px, has "
                                         << fit->available;
}

}  // namespace kvx
