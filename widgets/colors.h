#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kvx {

// The colours that carry state in the window: red active or on, lime
// inactive or off, grey/lime/red the three LED states, silver a display
// request outstanding, orange a unit that does not answer; a value not
// current has grey text (stale_look.h).
inline const QColor clRed{0xFF, 0x00, 0x00};
inline const QColor clLime{0x00, 0xFF, 0x00};
inline const QColor clGray{0x80, 0x80, 0x80};
inline const QColor clSilver{0xC0, 0xC0, 0xC0};
inline const QColor clBlue{0x00, 0x00, 0xFF};
inline const QColor clNavy{0x00, 0x00, 0x80};
inline const QColor clOrange{0xFF, 0xA5, 0x00};
// The text of a value shown from before the unit last answered: a mid grey,
// darker than the silver of a request outstanding and drawn on the text,
// not on the background.
inline const QColor clStaleText{0x8C, 0x8C, 0x8C};
// The line's echo of a frame written, in the traffic log: a dark grey
// apart from the silver of a request outstanding.
inline const QColor clEcho{0x60, 0x60, 0x60};

// Panels show their colour as the window background, edit and combo boxes
// as the base colour.
enum class ColorRole { Panel, Box };

inline QPalette::ColorRole PaletteRole(ColorRole role) {
  return role == ColorRole::Panel ? QPalette::Window : QPalette::Base;
}

inline void SetColor(QWidget* widget, ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(PaletteRole(role), color);
  widget->setPalette(palette);
}

inline QColor ColorOf(const QWidget* widget, ColorRole role) {
  return widget->palette().color(PaletteRole(role));
}

// The system's own colours, as the widget had them before anything was set.
inline QColor clWindow() { return QPalette().color(QPalette::Base); }
inline QColor clBtnFace() { return QPalette().color(QPalette::Button); }

}  // namespace kvx
