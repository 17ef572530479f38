/*
 * Maps between the words typed on the command line, the codes printed for scripts and the numbers
 * behind modes and LED states. Two tables hold the words, and a word's position in its table is
 * its number. A number outside the table gives a text with unknown in it, an unmatched word gives
 * no value.
 */
#include "cli/names.h"

#include <QCoreApplication>
#include <array>

namespace kvx {
namespace {

struct Mode {
  const char* code;
  const char* name;  // the window's name, translated
  const char* polish;
};

// In the order of UnitMode, since ModeOf casts the index to it.
const std::array<Mode, 3> kModes = {{
    {"modbus", QT_TRANSLATE_NOOP("kvxctl", "Mod Bus"), "Mod Bus"},
    {"vacuum", QT_TRANSLATE_NOOP("kvxctl", "Vacuum"), "Odkurzacz"},
    {"dispenser", QT_TRANSLATE_NOOP("kvxctl", "Dispenser"), "Dozownik"},
}};

const std::array<const char*, 3> kLedStates = {"off", "green", "red"};

// "Mod Bus" and "MODBUS" both become "modbus".
QString Folded(const QString& word) { return word.toCaseFolded().remove(QLatin1Char(' ')); }

}  // namespace

bool SameWord(const QString& given, const char* word) {
  return given.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::optional<UnitMode> ModeOf(const QString& name) {
  const QString folded = Folded(name);
  for (size_t index = 0; index < kModes.size(); ++index) {
    const Mode& mode = kModes[index];
    // The untranslated English name is compared, so the words taken do not depend on the run's
    // language.
    if (folded == Folded(QLatin1String(mode.code)) || folded == Folded(QLatin1String(mode.name)) ||
        folded == Folded(QLatin1String(mode.polish))) {
      return static_cast<UnitMode>(index);
    }
  }
  return std::nullopt;
}

QString ModeCode(int index) {
  return index >= 0 && index < static_cast<int>(kModes.size()) ? QLatin1String(kModes[static_cast<size_t>(index)].code)
                                                               : QStringLiteral("unknown");
}

QString ModeName(int index) {
  if (index >= 0 && index < static_cast<int>(kModes.size())) {
    return QCoreApplication::translate("kvxctl", kModes[static_cast<size_t>(index)].name);
  }
  // The number is kept in the text: 7 reads "unknown (7)".
  return QCoreApplication::translate("kvxctl", "unknown (%1)").arg(index);
}

std::optional<uint8_t> LedStateOf(const QString& word) {
  for (size_t state = 0; state < kLedStates.size(); ++state) {
    if (SameWord(word, kLedStates[state])) return static_cast<uint8_t>(state);
  }
  return std::nullopt;
}

QString LedStateCode(uint8_t state) {
  return state < kLedStates.size() ? QLatin1String(kLedStates[state]) : QStringLiteral("unknown");
}

}  // namespace kvx
