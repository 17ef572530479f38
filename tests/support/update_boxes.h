#pragma once

#include <QString>

namespace kvx {

// The boxes of a firmware update in the window, as the recording desktop
// writes them down.
inline const QString kUpdateWarningBox = QStringLiteral("warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA");
inline const QString kUpdateDoneBox = QStringLiteral("information: Aktualizacja zakonczona");

// A failed update's one box ends with where the unit may be and what to do.
inline const QString kRecoveryLine = QStringLiteral(
    "KVX może czekać w bootloaderze. Połącz ponownie (START) i wgraj plik jeszcze raz: to go przywróci.");

// A block left unacknowledged after its resends: the designed text, then
// which block.
inline QString NoAnswerBox(int block, int blocks) {
  return QStringLiteral(
             "error: Brak odpowiedzi z KVX, aktualizacja nieudana\n"
             "Blok %1 z %2 nie został potwierdzony po 5 powtórzeniach.\n")
             .arg(block)
             .arg(blocks) +
         kRecoveryLine;
}

// The line lost before the end frame: how far the update got, and what the
// port said.
inline QString LineLostBox(int acknowledged, int blocks, const QString& port_message) {
  return QStringLiteral("error: Aktualizacja nieudana: utracono połączenie, potwierdzono %1 z %2 bloków.\n%3\n")
             .arg(acknowledged)
             .arg(blocks)
             .arg(port_message) +
         kRecoveryLine;
}

// A unit that did not come back after a done update, for limit seconds.
inline QString NotBackBox(const QString& limit) {
  return QStringLiteral(
             "error: KVX nie odpowiada od %1 s po aktualizacji: może czekać w bootloaderze. Sprawdź zasilanie i "
             "przewody, a potem połącz ponownie (STOP, START); jeśli nadal nie odpowiada, wgraj plik jeszcze raz.")
      .arg(limit);
}

}  // namespace kvx
