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
        <source>the unit at address %1 answered, but late: after %2 ms; a longer answer time would take its answers in time</source>
        <translation>urządzenie o adresie %1 odpowiedziało, ale za późno: po %2 ms; dłuższy czas odpowiedzi przyjąłby jego odpowiedzi na czas</translation>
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
        <source>late: %1 ms</source>
        <translation>spóźniona: %1 ms</translation>
    </message>
</context>
<context>
    <name>station</name>
    <message>
        <source>unknown failure</source>
        <translation>nieznany błąd</translation>
    </message>
    <message>
        <source>the unit refused the request: exception code %1</source>
        <translation>urządzenie odrzuciło żądanie: kod wyjątku %1</translation>
    </message>
    <message>
        <source>the file&apos;s size is wrong: %1 B, where %2 to %3 B are allowed</source>
        <translation>Nieprawidłowy rozmiar pliku: %1 B, dozwolony od %2 do %3 B</translation>
    </message>
    <message>
        <source>the file&apos;s format is wrong</source>
        <translation>Zły format pliku</translation>
    </message>
    <message>
        <source>the file&apos;s CRC is wrong</source>
        <translation>Błąd CRC pliku</translation>
    </message>
    <message>
        <source>not a firmware file</source>
        <translation>to nie jest plik oprogramowania</translation>
    </message>
    <message>
        <source>the report %1 cannot be opened: %2</source>
        <translation>nie można otworzyć raportu %1: %2</translation>
    </message>
    <message>
        <source>%1: low latency not asked for</source>
        <translation>%1: nie proszono o małe opóźnienie</translation>
    </message>
    <message>
        <source>%1: low latency granted</source>
        <translation>%1: małe opóźnienie przyznane</translation>
    </message>
    <message>
        <source>%1: low latency not granted</source>
        <translation>%1: małe opóźnienie nieprzyznane</translation>
    </message>
    <message>
        <source>no permission: the port belongs to group %1; join it with &quot;%2&quot;, then log out and in again</source>
        <translation>brak uprawnień: port należy do grupy %1; dołącz do niej poleceniem &quot;%2&quot;, potem wyloguj się i zaloguj ponownie</translation>
    </message>
    <message>
        <source>no group may open the port; give it to group %1 with this line in %2:</source>
        <translation>żadna grupa nie może otworzyć portu; przekaż go grupie %1 tym wierszem w %2:</translation>
    </message>
    <message>
        <source>then run: %1</source>
        <translation>potem uruchom: %1</translation>
    </message>
    <message>
        <source>and join group %1 if you are not in it: %2</source>
        <translation>i dołącz do grupy %1, jeśli do niej nie należysz: %2</translation>
    </message>
    <message>
        <source>the pseudo-terminal belongs to user %1, whose program made it, and no group may open it: run kvxctl as %1, or start the program that makes it (such as kvx-sim) as yourself, without sudo</source>
        <translation>pseudoterminal należy do użytkownika %1, którego program go utworzył, i żadna grupa nie może go otworzyć: uruchom kvxctl jako %1 albo uruchom program, który go tworzy (np. kvx-sim), jako siebie, bez sudo</translation>
    </message>
    <message>
        <source>another program holds the port: close it and run kvxctl again</source>
        <translation>port jest zajęty przez inny program: zamknij go i uruchom kvxctl ponownie</translation>
    </message>
    <message>
        <source>the port is not there: plug the adapter in; kvxctl ports lists the ports</source>
        <translation>portu nie ma w systemie: podłącz adapter; kvxctl ports wypisuje porty</translation>
    </message>
    <message>
        <source>this is not a serial port; kvxctl ports lists the ports</source>
        <translation>to nie jest port szeregowy; kvxctl ports wypisuje porty</translation>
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
        <source>the report %1 cannot be written: %2</source>
        <translation>nie można zapisać raportu %1: %2</translation>
    </message>
    <message>
        <source>%1 must be a number from %2 to %3, not &apos;%4&apos;</source>
        <translation>%1 musi być liczbą od %2 do %3, a nie &apos;%4&apos;</translation>
    </message>
    <message>
        <source>no port given: --port PORT (kvxctl ports lists them)</source>
        <translation>nie podano portu: --port PORT (kvxctl ports wypisuje porty)</translation>
    </message>
    <message>
        <source>%1 is no network port: write tcp://HOST:PORT or rfc2217://HOST:PORT</source>
        <translation>%1 nie jest portem sieciowym: zapisz tcp://HOST:PORT albo rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>the port %1 is given twice</source>
        <translation>port %1 podano dwa razy</translation>
    </message>
    <message>
        <source>--expect-version takes a version as 0.12, not &apos;%1&apos;</source>
        <translation>--expect-version przyjmuje wersję w postaci 0.12, nie &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--force needs --expect-version</source>
        <translation>--force wymaga --expect-version</translation>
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
        <source>broken off before the update began</source>
        <translation>przerwano przed rozpoczęciem aktualizacji</translation>
    </message>
    <message>
        <source>broken off while the unit was asked to come back</source>
        <translation>przerwano w oczekiwaniu na powrót KVX</translation>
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
        <source>broken off after block %1 of %2; the unit waits in its bootloader</source>
        <translation>przerwano po bloku %1 z %2; KVX czeka w bootloaderze</translation>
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
        <source>the unit did not come back after the update (no answer for %1 s)</source>
        <translation>KVX nie wrócił po aktualizacji (brak odpowiedzi przez %1 s)</translation>
    </message>
    <message>
        <source>no answer to the restart request at address %1; the update failed</source>
        <translation>brak odpowiedzi na żądanie restartu pod adresem %1; aktualizacja nieudana</translation>
    </message>
    <message>
        <source>block %1 of %2 was not acknowledged; the update failed</source>
        <translation>blok %1 z %2 nie został potwierdzony; aktualizacja nieudana</translation>
    </message>
    <message>
        <source>the unit runs firmware %1 after the update, not %2</source>
        <translation>po aktualizacji KVX ma firmware %1, a nie %2</translation>
    </message>
    <message>
        <source>the end-of-line check failed: the operator saw something not work</source>
        <translation>kontrola końcowa nieudana: operator widział, że coś nie działa</translation>
    </message>
</context>
</TS>
