<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en">
<context>
    <name>LineAccount</name>
    <message>
        <source>check the line&apos;s speed (115200 8N1), its termination and noise on the wires</source>
        <translation>sprawdź prędkość łącza (115200 8N1), jego terminację i zakłócenia na przewodach</translation>
    </message>
    <message>
        <source>nothing came back from address %1 (attempts: %2): check the address, the port, the unit&apos;s power and the A and B wires</source>
        <translation>nic nie wróciło z adresu %1 (prób: %2): sprawdź adres, port, zasilanie urządzenia i przewody A i B</translation>
    </message>
    <message>
        <source>bytes came back but made no answer (bytes: %1, attempts: %2): %3</source>
        <translation>wróciły bajty, ale nie złożyły się w odpowiedź (bajtów: %1, prób: %2): %3</translation>
    </message>
    <message>
        <source>answers came back but failed their check (bad CRC: %1, attempts: %2, bytes: %3): %4</source>
        <translation>odpowiedzi wróciły, ale nie przeszły kontroli (złe CRC: %1, prób: %2, bajtów: %3): %4</translation>
    </message>
    <message>
        <source>the unit at address %1 answered (asked: %2): two units may share an address, or %3 is wrong</source>
        <translation>odpowiedziało urządzenie o adresie %1 (pytano: %2): dwa urządzenia mogą mieć ten sam adres albo %3 jest błędny</translation>
    </message>
    <message>
        <source>only the adapter&apos;s echo came back (attempts: %1): the unit does not answer; check the address, the unit&apos;s power and the A and B wires</source>
        <translation>wróciło tylko echo adaptera (prób: %1): urządzenie nie odpowiada; sprawdź adres, zasilanie urządzenia i przewody A i B</translation>
    </message>
    <message>
        <source>answers came back cut short (bytes of the last: %1, attempts: %2): check the A and B wires, the unit&apos;s power, and that the answer time is long enough for the line</source>
        <translation>odpowiedzi wróciły urwane (bajtów ostatniej: %1, prób: %2): sprawdź przewody A i B, zasilanie urządzenia i czy czas odpowiedzi wystarcza dla łącza</translation>
    </message>
    <message>
        <source>the unit answered, but not this request (frames: %1): another program may be asking on the same line, or the unit&apos;s firmware does not know the request</source>
        <translation>urządzenie odpowiedziało, ale nie na to zapytanie (ramek: %1): na tym łączu może pytać inny program albo oprogramowanie urządzenia nie zna tego zapytania</translation>
    </message>
    <message>
        <source>nothing came back</source>
        <translation>nic nie wróciło</translation>
    </message>
    <message>
        <source>bytes without an answer: %1</source>
        <translation>bajty bez odpowiedzi: %1</translation>
    </message>
    <message>
        <source>bad CRC: %1</source>
        <translation>złe CRC: %1</translation>
    </message>
    <message>
        <source>answer from address %1</source>
        <translation>odpowiedź z adresu %1</translation>
    </message>
    <message>
        <source>echo only</source>
        <translation>tylko echo</translation>
    </message>
    <message>
        <source>cut short, bytes: %1</source>
        <translation>urwana, bajtów: %1</translation>
    </message>
    <message>
        <source>does not fit the request: %1</source>
        <translation>nie pasuje do zapytania: %1</translation>
    </message>
    <message>
        <source>the unit at address %1 answered, but late: after %2 ms; a longer answer time would take its answers in time</source>
        <translation>urządzenie o adresie %1 odpowiedziało, ale za późno: po %2 ms; dłuższy czas odpowiedzi przyjąłby jego odpowiedzi na czas</translation>
    </message>
    <message>
        <source>late: %1 ms</source>
        <translation>spóźniona: %1 ms</translation>
    </message>
</context>
<context>
    <name>kvxctl</name>
    <message>
        <source>%1 must be a number from %2 to %3, not &apos;%4&apos;</source>
        <translation>%1 musi być liczbą od %2 do %3, a nie &apos;%4&apos;</translation>
    </message>
    <message>
        <source>%1: low latency granted</source>
        <translation>%1: małe opóźnienie przyznane</translation>
    </message>
    <message>
        <source>%1: low latency not asked for</source>
        <translation>%1: nie proszono o małe opóźnienie</translation>
    </message>
    <message>
        <source>%1: low latency not granted</source>
        <translation>%1: małe opóźnienie nieprzyznane</translation>
    </message>
    <message>
        <source>--codes takes three codes, e.g. 1,0,0</source>
        <translation>--codes przyjmuje trzy kody, np. 1,0,0</translation>
    </message>
    <message>
        <source>--from must not be above --to</source>
        <translation>--from nie może być większe niż --to</translation>
    </message>
    <message>
        <source>--lang takes en or pl, not &apos;%1&apos;</source>
        <translation>--lang przyjmuje en lub pl, a nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a code</source>
        <translation>kod</translation>
    </message>
    <message>
        <source>address %1 (%2 of %3)</source>
        <translation>adres %1 (%2 z %3)</translation>
    </message>
    <message>
        <source>an LED is off, green or red, not &apos;%1&apos;</source>
        <translation>dioda jest off, green lub red, a nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>and join group %1 if you are not in it: %2</source>
        <translation>i dołącz do grupy %1, jeśli do niej nie należysz: %2</translation>
    </message>
    <message>
        <source>another program holds the port: close it and run kvxctl again</source>
        <translation>port jest zajęty przez inny program: zamknij go i uruchom kvxctl ponownie</translation>
    </message>
    <message>
        <source>Dispenser</source>
        <translation>Dozownik</translation>
    </message>
    <message>
        <source>leds takes eight states, e.g. off,green,red,off,off,off,off,off</source>
        <translation>leds przyjmuje osiem stanów, np. off,green,red,off,off,off,off,off</translation>
    </message>
    <message>
        <source>Mod Bus</source>
        <translation>Mod Bus</translation>
    </message>
    <message>
        <source>monitor what: display or inputs, not &apos;%1&apos;</source>
        <translation>co obserwować: display lub inputs, a nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no command given; see kvxctl --help</source>
        <translation>nie podano polecenia; zobacz kvxctl --help</translation>
    </message>
    <message>
        <source>no group may open the port; give it to group %1 with this line in %2:</source>
        <translation>żadna grupa nie może otworzyć portu; przekaż go grupie %1 tym wierszem w %2:</translation>
    </message>
    <message>
        <source>no permission: the port belongs to group %1; join it with &quot;%2&quot;, then log out and in again</source>
        <translation>brak uprawnień: port należy do grupy %1; dołącz do niej poleceniem &quot;%2&quot;, potem wyloguj się i zaloguj ponownie</translation>
    </message>
    <message>
        <source>no port given: --port PORT (kvxctl ports lists them)</source>
        <translation>nie podano portu: --port PORT (kvxctl ports wypisuje porty)</translation>
    </message>
    <message>
        <source>no unit answered at addresses %1 to %2 on %3</source>
        <translation>żadne urządzenie nie odpowiedziało pod adresami od %1 do %2 na %3</translation>
    </message>
    <message>
        <source>not a firmware file</source>
        <translation>to nie jest plik oprogramowania</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>opcja &apos;%1&apos; wymaga wartości</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; takes no value</source>
        <translation>opcja &apos;%1&apos; nie przyjmuje wartości</translation>
    </message>
    <message>
        <source>read what: display, inputs, leds, outputs, device or all, not &apos;%1&apos;</source>
        <translation>co odczytać: display, inputs, leds, outputs, device lub all, a nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>odmowa</translation>
    </message>
    <message>
        <source>the file&apos;s CRC is wrong</source>
        <translation>Błąd CRC pliku</translation>
    </message>
    <message>
        <source>the file&apos;s format is wrong</source>
        <translation>Zły format pliku</translation>
    </message>
    <message>
        <source>the line was lost</source>
        <translation>utracono połączenie</translation>
    </message>
    <message>
        <source>the mode is modbus, vacuum or dispenser, not &apos;%1&apos;</source>
        <translation>tryb to &quot;Mod Bus&quot;, Odkurzacz lub Dozownik, a nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the new address</source>
        <translation>nowy adres</translation>
    </message>
    <message>
        <source>the number</source>
        <translation>liczba</translation>
    </message>
    <message>
        <source>the outputs are pk1, pk2 and 12v, not &apos;%1&apos;</source>
        <translation>wyjścia to pk1, pk2 i 12v, a nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the port is not there: plug the adapter in; kvxctl ports lists the ports</source>
        <translation>portu nie ma w systemie: podłącz adapter; kvxctl ports wypisuje porty</translation>
    </message>
    <message>
        <source>the report %1 cannot be opened: %2</source>
        <translation>nie można otworzyć raportu %1: %2</translation>
    </message>
    <message>
        <source>the report %1 cannot be written: %2</source>
        <translation>nie można zapisać raportu %1: %2</translation>
    </message>
    <message>
        <source>the unit refused the request: exception code %1</source>
        <translation>urządzenie odrzuciło żądanie: kod wyjątku %1</translation>
    </message>
    <message>
        <source>the unit&apos;s answer holds no reading</source>
        <translation>odpowiedź urządzenia nie zawiera odczytu</translation>
    </message>
    <message>
        <source>then run: %1</source>
        <translation>potem uruchom: %1</translation>
    </message>
    <message>
        <source>this is not a serial port; kvxctl ports lists the ports</source>
        <translation>to nie jest port szeregowy; kvxctl ports wypisuje porty</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>nieznany (%1)</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;; see kvxctl --help</source>
        <translation>nieznane polecenie &apos;%1&apos;; zobacz kvxctl --help</translation>
    </message>
    <message>
        <source>unknown failure</source>
        <translation>nieznany błąd</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;; see kvxctl --help</source>
        <translation>nieznana opcja &apos;%1&apos;; zobacz kvxctl --help</translation>
    </message>
    <message>
        <source>Vacuum</source>
        <translation>Odkurzacz</translation>
    </message>
    <message>
        <source>write what: display</source>
        <translation>co zapisać: display</translation>
    </message>
    <message>
        <source>wrong number of arguments for %1; see kvxctl --help</source>
        <translation>zła liczba argumentów polecenia %1; zobacz kvxctl --help</translation>
    </message>
    <message>
        <source>the port %1 is given twice</source>
        <translation>port %1 podano dwa razy</translation>
    </message>
    <message>
        <source>%1 is no network port: write tcp://HOST:PORT or rfc2217://HOST:PORT</source>
        <translation>%1 nie jest portem sieciowym: zapisz tcp://HOST:PORT albo rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>the trace %1 cannot be opened: %2</source>
        <translation>nie można otworzyć pliku śladu %1: %2</translation>
    </message>
    <message>
        <source>the trace %1 cannot be written: %2; tracing stops</source>
        <translation>nie można pisać do pliku śladu %1: %2; ślad przerwany</translation>
    </message>
    <message>
        <source>ECHO: </source>
        <translation>ECHO: </translation>
    </message>
    <message>
        <source>NO ANSWER TO: </source>
        <translation>BRAK ODPOWIEDZI NA: </translation>
    </message>
    <message>
        <source>NOT SENT: </source>
        <translation>NIE WYSŁANO: </translation>
    </message>
    <message>
        <source>REFUSED: </source>
        <translation>ODMOWA: </translation>
    </message>
    <message>
        <source> (exception %1)</source>
        <translation> (wyjątek %1)</translation>
    </message>
    <message>
        <source>%1 does not apply to %2: it is for %3</source>
        <translation>%1 nie dotyczy polecenia %2: jest dla %3</translation>
    </message>
    <message>
        <source>this is a folder, not a serial port; kvxctl ports lists the ports</source>
        <translation>to katalog, a nie port szeregowy; kvxctl ports wypisuje porty</translation>
    </message>
    <message>
        <source>nothing listens there: start the serial port server on that host, or check the host and the port number</source>
        <translation>nic tam nie nasłuchuje: uruchom serwer portu szeregowego na tym komputerze albo sprawdź nazwę hosta i numer portu</translation>
    </message>
    <message>
        <source>%1 resends</source>
        <translation>powtórzeń: %1</translation>
    </message>
    <message>
        <source>firmware %1</source>
        <translation>firmware %1</translation>
    </message>
    <message>
        <source>firmware unknown</source>
        <translation>firmware nieznany</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>sprawdzony</translation>
    </message>
    <message>
        <source>not verified</source>
        <translation>niesprawdzony</translation>
    </message>
    <message>
        <source>--expect-version needs --verify</source>
        <translation>--expect-version wymaga --verify</translation>
    </message>
    <message>
        <source>--expect-version takes a version as 0.12, not &apos;%1&apos;</source>
        <translation>--expect-version przyjmuje wersję w postaci 0.12, nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>only flash and station take more than one --port</source>
        <translation>tylko flash i station przyjmują więcej niż jedno --port</translation>
    </message>
    <message>
        <source>port closed, trying again</source>
        <translation>port zamknięty, ponowna próba</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>oczekiwanie</translation>
    </message>
    <message>
        <source>updating %1%</source>
        <translation>aktualizacja %1%</translation>
    </message>
    <message>
        <source>verifying</source>
        <translation>sprawdzanie</translation>
    </message>
    <message>
        <source>done, remove the unit</source>
        <translation>gotowe, odłącz KVX</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>zatrzymano</translation>
    </message>
    <message>
        <source>the station tries it again every %1 s</source>
        <translation>stanowisko próbuje ponownie co %1 s</translation>
    </message>
    <message>
        <source>the unit did not come back after the update (no answer for %1 s)</source>
        <translation>KVX nie wrócił po aktualizacji (brak odpowiedzi przez %1 s)</translation>
    </message>
    <message>
        <source>no answer to the restart request at address %1; the update failed</source>
        <translation>brak odpowiedzi na żądanie restartu pod adresem %1; aktualizacja nieudana</translation>
    </message>
    <message>
        <source>the unit runs firmware %1 after the update, not %2</source>
        <translation>po aktualizacji KVX ma firmware %1, a nie %2</translation>
    </message>
    <message>
        <source>ok, back with firmware %1</source>
        <translation>ok, KVX wrócił z firmware %1</translation>
    </message>
    <message>
        <source>the unit did not come back after the reset (no answer for %1 s)</source>
        <translation>KVX nie wrócił po restarcie (brak odpowiedzi przez %1 s)</translation>
    </message>
    <message>
        <source>1 resend</source>
        <translation>powtórzeń: 1</translation>
    </message>
    <message>
        <source>stopping after the updates running; Ctrl+C again to break off</source>
        <translation>zatrzymanie po trwających aktualizacjach; ponowne Ctrl+C je przerwie</translation>
    </message>
    <message>
        <source>already up to date</source>
        <translation>już aktualny</translation>
    </message>
    <message>
        <source>--force needs --expect-version</source>
        <translation>--force wymaga --expect-version</translation>
    </message>
    <message>
        <source>updating %1%, %2 s left</source>
        <translation>aktualizacja %1%, zostało %2 s</translation>
    </message>
    <message>
        <source>opening</source>
        <translation>otwieranie portu</translation>
    </message>
    <message>
        <source>already on %1, remove the unit</source>
        <translation>już ma %1, odłącz KVX</translation>
    </message>
    <message>
        <source>failed, remove the unit: %1</source>
        <translation>nieudane, odłącz KVX: %1</translation>
    </message>
    <message>
        <source>%1 done, %2 failed</source>
        <translation>gotowe %1, nieudane %2</translation>
    </message>
    <message>
        <source>, %1 already</source>
        <translation>, już aktualne %1</translation>
    </message>
    <message>
        <source>, %1 interrupted</source>
        <translation>, przerwane %1</translation>
    </message>
    <message>
        <source>station: %1</source>
        <translation>stanowisko: %1</translation>
    </message>
    <message>
        <source>broken off before the update began</source>
        <translation>przerwano przed rozpoczęciem aktualizacji</translation>
    </message>
    <message>
        <source>broken off while the unit was asked to come back</source>
        <translation>przerwano w oczekiwaniu na powrót KVX</translation>
    </message>
    <message>
        <source>broken off after block %1 of %2; the unit waits in its bootloader</source>
        <translation>przerwano po bloku %1 z %2; KVX czeka w bootloaderze</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>port %1</translation>
    </message>
    <message>
        <source>command: %1</source>
        <translation>polecenie: %1</translation>
    </message>
    <message>
        <source>exception %1: %2</source>
        <translation>wyjątek %1: %2</translation>
    </message>
    <message>
        <source>; answer time least %1 ms, median %2 ms, greatest %3 ms</source>
        <translation>; czas odpowiedzi najkrótszy %1 ms, mediana %2 ms, najdłuższy %3 ms</translation>
    </message>
    <message>
        <source>it is not a capture of that kind; give a new name</source>
        <translation>nie jest to przechwycenie tego rodzaju; podaj nową nazwę</translation>
    </message>
    <message>
        <source>--inputs-expect needs --check</source>
        <translation>--inputs-expect wymaga --check</translation>
    </message>
    <message>
        <source>--inputs-expect takes the inputs as 0x0181 (at most 0x01FF), not &apos;%1&apos;</source>
        <translation>--inputs-expect przyjmuje wejścia jako 0x0181 (najwyżej 0x01FF), nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>kontrola</translation>
    </message>
    <message>
        <source>888 on the display</source>
        <translation>888 na wyświetlaczu</translation>
    </message>
    <message>
        <source>LED %1 green</source>
        <translation>LED %1 zielona</translation>
    </message>
    <message>
        <source>LED %1 red</source>
        <translation>LED %1 czerwona</translation>
    </message>
    <message>
        <source>output %1 on</source>
        <translation>wyjście %1 włączone</translation>
    </message>
    <message>
        <source>the LEDs and outputs off</source>
        <translation>wyłączenie LED i wyjść</translation>
    </message>
    <message>
        <source>the inputs</source>
        <translation>odczyt wejść</translation>
    </message>
    <message>
        <source>the end-of-line check failed: no answer to %1</source>
        <translation>kontrola końcowa nieudana: brak odpowiedzi na %1</translation>
    </message>
    <message>
        <source>the end-of-line check failed: %1 refused (exception %2)</source>
        <translation>kontrola końcowa nieudana: %1 odrzucone (wyjątek %2)</translation>
    </message>
    <message>
        <source>the end-of-line check failed: the line was lost at %1</source>
        <translation>kontrola końcowa nieudana: utracono połączenie przy %1</translation>
    </message>
    <message>
        <source>the end-of-line check failed: the inputs read %1, expected %2</source>
        <translation>kontrola końcowa nieudana: wejścia %1, oczekiwano %2</translation>
    </message>
    <message>
        <source>waiting for the operator&apos;s PASS or FAIL</source>
        <translation>czeka na PASS lub FAIL operatora</translation>
    </message>
    <message>
        <source>the end-of-line check failed: the operator saw something not work</source>
        <translation>kontrola końcowa nieudana: operator widział, że coś nie działa</translation>
    </message>
    <message>
        <source>SET ASIDE BEFORE THE FIRST REQUEST: </source>
        <translation>POMINIĘTE PRZED PIERWSZYM ZAPYTANIEM: </translation>
    </message>
    <message>
        <source>%1/%2 blocks</source>
        <translation>%1/%2 bloków</translation>
    </message>
    <message>
        <source>%1 s left</source>
        <translation>zostało %1 s</translation>
    </message>
    <message>
        <source>1 resend</source>
        <comment>progress bar</comment>
        <translation>powt. 1</translation>
    </message>
    <message>
        <source>%1 resends</source>
        <comment>progress bar</comment>
        <translation>powt. %1</translation>
    </message>
    <message>
        <source>%1 B/s</source>
        <translation>%1 B/s</translation>
    </message>
    <message>
        <source>broken off during the end-of-line check</source>
        <translation>przerwano podczas kontroli końcowej</translation>
    </message>
    <message>
        <source>broken off while the operator was asked to confirm the end-of-line check</source>
        <translation>przerwano, gdy operator miał potwierdzić kontrolę końcową</translation>
    </message>
    <message>
        <source>the port was lost before the update began</source>
        <translation>utracono połączenie z portem przed rozpoczęciem aktualizacji</translation>
    </message>
    <message>
        <source>the port was lost during the update, after block %1 of %2</source>
        <translation>utracono połączenie z portem w trakcie aktualizacji, po bloku %1 z %2</translation>
    </message>
    <message>
        <source>the port was lost while the unit was asked to come back</source>
        <translation>utracono połączenie z portem w oczekiwaniu na powrót KVX</translation>
    </message>
    <message>
        <source>the port was lost during the end-of-line check</source>
        <translation>utracono połączenie z portem podczas kontroli końcowej</translation>
    </message>
    <message>
        <source>the port was lost while the operator was asked to confirm the check</source>
        <translation>utracono połączenie z portem, gdy operator miał potwierdzić kontrolę</translation>
    </message>
    <message>
        <source>line: %1 sent, %2 answered, %3 unanswered, %4 late, %5 refused%6, %7 bad CRC, %8 cut short, %9 from another address, %10 not fitting, %11 echoes</source>
        <translation>łącze: %1 wysłanych, %2 z odpowiedzią, %3 bez odpowiedzi, %4 spóźnionych, %5 odmów%6, %7 ze złym CRC, %8 urwanych, %9 z innego adresu, %10 niepasujących, %11 ech</translation>
    </message>
    <message>
        <source>; bytes set aside before the first request: %1</source>
        <translation>; bajty pominięte przed pierwszym zapytaniem: %1</translation>
    </message>
    <message>
        <source>; the last unanswered: %1</source>
        <translation>; ostatnie bez odpowiedzi: %1</translation>
    </message>
    <message>
        <source>the pseudo-terminal belongs to user %1, whose program made it, and no group may open it: run kvxctl as %1, or start the program that makes it (such as kvx-sim) as yourself, without sudo</source>
        <translation>pseudoterminal należy do użytkownika %1, którego program go utworzył, i żadna grupa nie może go otworzyć: uruchom kvxctl jako %1 albo uruchom program, który go tworzy (np. kvx-sim), jako siebie, bez sudo</translation>
    </message>
    <message>
        <source>the file&apos;s size is wrong: %1 B, where %2 to %3 B are allowed</source>
        <translation>Nieprawidłowy rozmiar pliku: %1 B, dozwolony od %2 do %3 B</translation>
    </message>
    <message>
        <source>block %1 of %2 was not acknowledged; the update failed</source>
        <translation>blok %1 z %2 nie został potwierdzony; aktualizacja nieudana</translation>
    </message>
</context>
</TS>
