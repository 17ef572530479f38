#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kvx {

// The colours that carry state in the window, each named by what it means.
// An input, the FAB input or an output: on (active) or off (inactive).
inline const QColor kOnColor{0xFF, 0x00, 0x00};
inline const QColor kOffColor{0x00, 0xFF, 0x00};
// The three states of a button's LED, in the order a click steps them.
inline const QColor kLedDarkColor{0x80, 0x80, 0x80};
inline const QColor kLedGreenColor = kOffColor;
inline const QColor kLedRedColor = kOnColor;
// The status box: the port open, closed, or the unit silent.
inline const QColor kConnectedColor = kOffColor;
inline const QColor kDisconnectedColor = kOnColor;
inline const QColor kSilentColor{0xFF, 0xA5, 0x00};
// A display request outstanding.
inline const QColor kPendingColor{0xC0, 0xC0, 0xC0};
// Traffic log lines: a frame sent, a frame received, a request unanswered.
inline const QColor kSentColor = kOnColor;
inline const QColor kReceivedColor{0x00, 0x00, 0xFF};
inline const QColor kUnansweredColor = kSilentColor;
// The text of a value shown from before the unit last answered: a mid grey,
// darker than the silver of a request outstanding and drawn on the text,
// not on the background.
inline const QColor kStaleTextColor{0x8C, 0x8C, 0x8C};
// The line's echo of a frame written, in the traffic log: a dark grey
// apart from the silver of a request outstanding.
inline const QColor kEchoColor{0x60, 0x60, 0x60};
// A station screen's tile: a unit done, one on the expected version
// already (a paler green), one failed.
inline const QColor kDoneTileColor = kOffColor;
inline const QColor kAlreadyTileColor{0xA8, 0xE6, 0xA0};
inline const QColor kFailedTileColor = kOnColor;

// Panels show their colour as the window background, edit and combo boxes
// as the base colour.
enum class ColorRole { kPanel, kBox };

inline QPalette::ColorRole PaletteRole(ColorRole role) {
  return role == ColorRole::kPanel ? QPalette::Window : QPalette::Base;
}

inline void SetColor(QWidget* widget, ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(PaletteRole(role), color);
  widget->setPalette(palette);
}

inline QColor ColorOf(const QWidget* widget, ColorRole role) { return widget->palette().color(PaletteRole(role)); }

// The system's own colours, as the widget had them before anything was set.
inline QColor SystemBoxColor() { return QPalette().color(QPalette::Base); }
inline QColor SystemButtonColor() { return QPalette().color(QPalette::Button); }

}  // namespace kvx
