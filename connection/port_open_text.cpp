/*
 * Turns the cause found for a failed port opening into one line of Polish advice, or its
 * translation. A single switch picks the sentence by the problem's cause, and the names in it come
 * from the same problem's fields. It keeps no state and only builds text: the commands it quotes
 * are for the user to run.
 */
#include "connection/port_open_text.h"

#include <QCoreApplication>

namespace kvx {

// Without a translator installed the Polish source is the text.
QString PortOpenHintLine(const PortOpenProblem& problem) {
  // Each sentence is looked up by its context and its exact source text, so a changed Polish word
  // loses its translation until the catalogue follows.
  switch (problem.cause) {
    case PortOpenCause::kNoPermission:
      // With group dialout, both %2 marks are filled and the command reads "sudo usermod -aG
      // dialout $USER"; $USER stays for the shell to expand. Group membership is taken at login,
      // hence logging in again.
      return QCoreApplication::translate("PortOpenHint",
                                         "Brak uprawnień do portu %1: należy do grupy %2. Dodaj użytkownika "
                                         "do tej grupy poleceniem \"sudo usermod -aG %2 $USER\", potem "
                                         "wyloguj się i zaloguj ponownie.")
          .arg(problem.port_name, problem.group);
    case PortOpenCause::kNoGroupAccess:
      // The four values go in through one arg call, in the order %1 to %4, so a percent sign
      // inside a rule or file name is not taken for a mark. Reloading makes udev read the new
      // rule; the trigger then applies it to a device already present.
      return QCoreApplication::translate("PortOpenHint",
                                         "Brak uprawnień do portu %1, a żadna grupa użytkownika nie może go "
                                         "otworzyć. Przekaż port grupie %2: zapisz regułę udev %3 w pliku %4, "
                                         "wykonaj \"sudo udevadm control --reload-rules && sudo udevadm "
                                         "trigger\", a jeśli użytkownika nie ma w grupie %2, dodaj go "
                                         "poleceniem \"sudo usermod -aG %2 $USER\", potem wyloguj się i "
                                         "zaloguj ponownie.")
          .arg(problem.port_name, problem.group, problem.udev_rule, problem.udev_rule_file);
    case PortOpenCause::kPseudoTerminal:
      // Here %2 is the owner, not a group: joining a group would not help.
      return QCoreApplication::translate("PortOpenHint",
                                         "Brak uprawnień do pseudoterminala %1: należy do użytkownika %2, którego "
                                         "program go utworzył, a żadna grupa nie może go otworzyć. Uruchom kvx "
                                         "jako %2 albo uruchom program, który go tworzy (np. kvx-sim), jako "
                                         "bieżący użytkownik, bez sudo.")
          .arg(problem.port_name, problem.owner);
    case PortOpenCause::kBusy:
      return QCoreApplication::translate("PortOpenHint",
                                         "Port %1 jest zajęty przez inny program. Zamknij ten program i "
                                         "naciśnij START ponownie.")
          .arg(problem.port_name);
    case PortOpenCause::kGone:
      return QCoreApplication::translate("PortOpenHint",
                                         "Portu %1 nie ma w systemie. Naciśnij \"COM?\", aby odświeżyć listę "
                                         "portów.")
          .arg(problem.port_name);
    case PortOpenCause::kNotASerialPort:
      return QCoreApplication::translate("PortOpenHint",
                                         "%1 nie jest portem szeregowym. Wybierz inny port: \"COM?\" pokazuje "
                                         "listę portów.")
          .arg(problem.port_name);
    case PortOpenCause::kIsFolder:
      return QCoreApplication::translate("PortOpenHint",
                                         "%1 jest katalogiem, nie portem szeregowym. Wybierz inny port: \"COM?\" "
                                         "pokazuje listę portów.")
          .arg(problem.port_name);
    case PortOpenCause::kNothingListens:
      return QCoreApplication::translate("PortOpenHint",
                                         "Pod adresem %1 nic nie nasłuchuje. Uruchom na tym komputerze serwer "
                                         "portu szeregowego albo sprawdź nazwę hosta i numer portu.")
          .arg(problem.port_name);
  }
  // A cause without a case gives an empty string.
  return {};
}

}  // namespace kvx
