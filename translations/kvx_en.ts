<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pl">
<context>
    <name>AddressDialog</name>
    <message>
        <source>Zmien Adres</source>
        <translation>Change Address</translation>
    </message>
    <message>
        <source>Zmień adres</source>
        <translation>Change address</translation>
    </message>
    <message>
        <source>Aktualny adres</source>
        <translation>Current addr.</translation>
    </message>
    <message>
        <source>Nowy adres</source>
        <translation>New addr.</translation>
    </message>
</context>
<context>
    <name>FirmwareDialog</name>
    <message>
        <source>Bootloader</source>
        <translation>Bootloader</translation>
    </message>
    <message>
        <source>Aktualizacja firmware</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Plik</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Bloki potwierdzone/wszystkie · prędkość · czas do końca · ponownie wysłane bloki</source>
        <translation>Blocks acknowledged/all · speed · time left · blocks sent again</translation>
    </message>
</context>
<context>
    <name>InputsTimelineWindow</name>
    <message>
        <source>Przebieg wejść</source>
        <translation>Inputs over time</translation>
    </message>
    <message>
        <source>Zapisz PNG...</source>
        <translation>Save PNG...</translation>
    </message>
    <message>
        <source>Zapisz CSV...</source>
        <translation>Save CSV...</translation>
    </message>
</context>
<context>
    <name>LineStatisticsWindow</name>
    <message>
        <source>Statystyka łącza</source>
        <translation>Line statistics</translation>
    </message>
    <message>
        <source>Wysłane zapytania:</source>
        <translation>Requests sent:</translation>
    </message>
    <message>
        <source>Odpowiedzi:</source>
        <translation>Answers:</translation>
    </message>
    <message>
        <source>Bez odpowiedzi:</source>
        <translation>Unanswered:</translation>
    </message>
    <message>
        <source>Odmowy:</source>
        <translation>Refused:</translation>
    </message>
    <message>
        <source>Złe CRC:</source>
        <translation>Bad CRC:</translation>
    </message>
    <message>
        <source>Odpowiedzi urwane:</source>
        <translation>Cut short:</translation>
    </message>
    <message>
        <source>Echa pominięte:</source>
        <translation>Echoes set aside:</translation>
    </message>
    <message>
        <source>Czas odpowiedzi:</source>
        <translation>Answer time:</translation>
    </message>
    <message>
        <source>Spóźnione odpowiedzi:</source>
        <translation>Late answers:</translation>
    </message>
    <message>
        <source>Z innego adresu:</source>
        <translation>From another address:</translation>
    </message>
    <message>
        <source>Niepasujące do zapytania:</source>
        <translation>Not fitting the request:</translation>
    </message>
    <message>
        <source>Pominięte przed pierwszym zapytaniem:</source>
        <translation>Set aside before the first request:</translation>
    </message>
    <message>
        <source>Ostatnia przyczyna:</source>
        <translation>Last cause:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wyswietlacz</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>1 cyfra</source>
        <translation>Digit 1</translation>
    </message>
    <message>
        <source>2 cyfra</source>
        <translation>Digit 2</translation>
    </message>
    <message>
        <source>3 cyfra</source>
        <translation>Digit 3</translation>
    </message>
    <message>
        <source>Cyfra</source>
        <translation>Digit</translation>
    </message>
    <message>
        <source>Wygaś</source>
        <translation>Blank</translation>
    </message>
    <message>
        <source>Zapis</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Odczyt</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Opcje</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Adres:</source>
        <translation>Addr:</translation>
    </message>
    <message>
        <source>Zmiana adresu</source>
        <translation>Change address</translation>
    </message>
    <message>
        <source>Okno komunikacji</source>
        <translation>Traffic view</translation>
    </message>
    <message>
        <source>Aktualny firmware: </source>
        <translation>Current firmware: </translation>
    </message>
    <message>
        <source>Zmiana Firmware</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>RESET</translation>
    </message>
    <message>
        <source>Zmien</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Tryb pracy:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>Odkurzacz</source>
        <translation>Vacuum</translation>
    </message>
    <message>
        <source>Dozownik</source>
        <translation>Dispenser</translation>
    </message>
    <message>
        <source>Automatyczny odczyt stanu</source>
        <translation>Automatic status reading</translation>
    </message>
    <message>
        <source>Odczytaj</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Serwis</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>CLR</source>
        <translation>CLR</translation>
    </message>
    <message>
        <source>Wejścia</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>LEDy Przyciskow</source>
        <translation>Button LEDs</translation>
    </message>
    <message>
        <source>COM?</source>
        <translation>COM?</translation>
    </message>
    <message>
        <source>Rozlaczony</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>Wyjscia</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>Impuls to</source>
        <translation>Pulse is</translation>
    </message>
    <message>
        <source>sekundy</source>
        <translation>seconds</translation>
    </message>
</context>
<context>
    <name>PortListDialog</name>
    <message>
        <source>Porty COM</source>
        <translation>COM Ports</translation>
    </message>
    <message>
        <source>Dostępne porty COM w systemie</source>
        <translation>COM ports in the system</translation>
    </message>
    <message>
        <source>Odświerz</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>PortOpenHint</name>
    <message>
        <source>Brak uprawnień do portu %1: należy do grupy %2. Dodaj użytkownika do tej grupy poleceniem &quot;sudo usermod -aG %2 $USER&quot;, potem wyloguj się i zaloguj ponownie.</source>
        <translation>No permission for port %1: it belongs to the group %2. Add the user to that group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and log in again.</translation>
    </message>
    <message>
        <source>Port %1 jest zajęty przez inny program. Zamknij ten program i naciśnij START ponownie.</source>
        <translation>Port %1 is held by another program. Close that program and press START again.</translation>
    </message>
    <message>
        <source>Portu %1 nie ma w systemie. Naciśnij &quot;COM?&quot;, aby odświeżyć listę portów.</source>
        <translation>Port %1 is not in the system. Press &quot;COM?&quot; to refresh the list of ports.</translation>
    </message>
    <message>
        <source>Brak uprawnień do portu %1, a żadna grupa użytkownika nie może go otworzyć. Przekaż port grupie %2: zapisz regułę udev %3 w pliku %4, wykonaj &quot;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&quot;, a jeśli użytkownika nie ma w grupie %2, dodaj go poleceniem &quot;sudo usermod -aG %2 $USER&quot;, potem wyloguj się i zaloguj ponownie.</source>
        <translation>No permission for port %1, and no group of the user may open it. Give the port to the group %2: put the udev rule %3 in the file %4, run &quot;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&quot;, and if the user is not in the group %2, add them with &quot;sudo usermod -aG %2 $USER&quot;, then log out and log in again.</translation>
    </message>
    <message>
        <source>%1 nie jest portem szeregowym. Wybierz inny port: &quot;COM?&quot; pokazuje listę portów.</source>
        <translation>%1 is not a serial port. Choose another port: &quot;COM?&quot; shows the list of ports.</translation>
    </message>
    <message>
        <source>%1 jest katalogiem, nie portem szeregowym. Wybierz inny port: &quot;COM?&quot; pokazuje listę portów.</source>
        <translation>%1 is a folder, not a serial port. Choose another port: &quot;COM?&quot; shows the list of ports.</translation>
    </message>
    <message>
        <source>Pod adresem %1 nic nie nasłuchuje. Uruchom na tym komputerze serwer portu szeregowego albo sprawdź nazwę hosta i numer portu.</source>
        <translation>Nothing listens at %1. Start the serial port server on that host, or check the host name and the port number.</translation>
    </message>
    <message>
        <source>Brak uprawnień do pseudoterminala %1: należy do użytkownika %2, którego program go utworzył, a żadna grupa nie może go otworzyć. Uruchom kvx jako %2 albo uruchom program, który go tworzy (np. kvx-sim), jako bieżący użytkownik, bez sudo.</source>
        <translation>No permission for the pseudo-terminal %1: it belongs to user %2, whose program made it, and no group may open it. Run kvx as %2, or start the program that makes it (such as kvx-sim) as the current user, without sudo.</translation>
    </message>
</context>
<context>
    <name>PortTile</name>
    <message>
        <source>✓ PASS
(Spacja / Enter)</source>
        <translation>✓ PASS
(Space / Enter)</translation>
    </message>
    <message>
        <source>✗ FAIL
(F)</source>
        <translation>✗ FAIL
(F)</translation>
    </message>
</context>
<context>
    <name>StationForm</name>
    <message>
        <source>Stacja KVX</source>
        <translation>KVX station</translation>
    </message>
    <message>
        <source>Plik:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Wybierz...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>Porty:</source>
        <translation>Ports:</translation>
    </message>
    <message>
        <source>Zaznacz porty, na których stacja przyjmuje KVX</source>
        <translation>Tick the ports on which the station takes units</translation>
    </message>
    <message>
        <source>Inne porty:</source>
        <translation>Other ports:</translation>
    </message>
    <message>
        <source>np. /dev/pts/3 tcp://10.0.0.5:4001 (oddzielone spacją)</source>
        <translation>e.g. /dev/pts/3 tcp://10.0.0.5:4001 (separated by spaces)</translation>
    </message>
    <message>
        <source>Oczekiwana wersja:</source>
        <translation>Expected version:</translation>
    </message>
    <message>
        <source>np. 0.13 (puste: bez sprawdzania)</source>
        <translation>e.g. 0.13 (empty: not checked)</translation>
    </message>
    <message>
        <source>Aktualizuj także KVX z oczekiwaną wersją</source>
        <translation>Update a unit on the expected version too</translation>
    </message>
    <message>
        <source>Liczba sztuk:</source>
        <translation>Units:</translation>
    </message>
    <message>
        <source>puste: do zamknięcia</source>
        <translation>empty: until closed</translation>
    </message>
    <message>
        <source>Raport:</source>
        <translation>Report:</translation>
    </message>
    <message>
        <source>plik JSON Lines (puste: bez raportu)</source>
        <translation>a JSON Lines file (empty: no report)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Kontrola końcowa (888, diody, wyjścia, wejścia; PASS/FAIL operatora)</source>
        <translation>End-of-line check (888, LEDs, outputs, inputs; the operator's PASS/FAIL)</translation>
    </message>
</context>
<context>
    <name>StationScreen</name>
    <message>
        <source>Stacja KVX</source>
        <translation>KVX station</translation>
    </message>
</context>
<context>
    <name>kvx::AddressDialog</name>
    <message>
        <source>Adres 0 jest adresem rozgłoszeniowym: żadne urządzenie na nim nie odpowiada. Podaj nowy adres od 1 do 255.</source>
        <translation>Address 0 is the broadcast address: no unit answers at it. Give a new address from 1 to 255.</translation>
    </message>
    <message>
        <source>Adres 0 trafia do każdego urządzenia na linii: każde przyjmie nowy adres. Na linii może być tylko jedno urządzenie. Zmienić adres?</source>
        <translation>Address 0 reaches every unit on the line: each takes the new address. Only one unit may be on the line. Change the address?</translation>
    </message>
</context>
<context>
    <name>kvx::ConnectionBar</name>
    <message>
        <source>ROZŁĄCZONY</source>
        <translation>OFFLINE</translation>
    </message>
    <message>
        <source>POŁĄCZONY</source>
        <translation>ONLINE</translation>
    </message>
    <message>
        <source>BRAK ODPOWIEDZI</source>
        <translation>NO ANSWER</translation>
    </message>
    <message>
        <source>Dodaj port sieciowy...</source>
        <translation>Add network port...</translation>
    </message>
    <message>
        <source>Adres portu sieciowego (tcp://HOST:PORT albo rfc2217://HOST:PORT):</source>
        <translation>Network port address (tcp://HOST:PORT or rfc2217://HOST:PORT):</translation>
    </message>
    <message>
        <source>Nieprawidłowy adres portu sieciowego: %1. Wpisz tcp://HOST:PORT albo rfc2217://HOST:PORT.</source>
        <translation>Invalid network port address: %1. Enter tcp://HOST:PORT or rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>BRAK ODP.</source>
        <translation>NO ANSWER</translation>
    </message>
    <message>
        <source>„Adres:”</source>
        <translation>“Addr:”</translation>
    </message>
</context>
<context>
    <name>kvx::FirmwareDialog</name>
    <message>
        <source>KVX Firmware (*.kvx)</source>
        <translation>KVX Firmware (*.kvx)</translation>
    </message>
    <message>
        <source>NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA</source>
        <translation>DO NOT DISCONNECT THE KVX DISPLAY FROM POWER</translation>
    </message>
    <message>
        <source>Aktualizacja zakonczona</source>
        <translation>Update finished</translation>
    </message>
    <message>
        <source>Nieprawidłowy rozmiar pliku</source>
        <translation>Invalid file size</translation>
    </message>
    <message>
        <source>Zly format pliku</source>
        <translation>Wrong file format</translation>
    </message>
    <message>
        <source>Bląd CRC pliku konfiguracji</source>
        <translation>Configuration file CRC error</translation>
    </message>
    <message>
        <source>Brak odpowiedzi z KVX, aktualizacja nieudana</source>
        <translation>No answer from the KVX, update failed</translation>
    </message>
    <message>
        <source>Blok %1/%2 · %3 B/s · %4 · powt. %5</source>
        <translation>Block %1/%2 · %3 B/s · %4 · retry %5</translation>
    </message>
    <message>
        <source>Nieudana: utracono połączenie</source>
        <translation>Failed: connection lost</translation>
    </message>
    <message>
        <source>Blok %1 z %2 nie został potwierdzony po %3 powtórzeniach.</source>
        <translation>Block %1 of %2 got no acknowledgement after %3 resends.</translation>
    </message>
    <message>
        <source>Aktualizacja nieudana: utracono połączenie, potwierdzono %1 z %2 bloków.</source>
        <translation>Update failed: the connection was lost, %1 of %2 blocks acknowledged.</translation>
    </message>
    <message>
        <source>KVX może czekać w bootloaderze. Połącz ponownie (START) i wgraj plik jeszcze raz: to go przywróci.</source>
        <translation>The KVX may be waiting in its bootloader. Connect again (START) and load the file again: that recovers it.</translation>
    </message>
    <message>
        <source>Plik ma %1 B; dozwolony rozmiar to od %2 do %3 B.</source>
        <translation>The file is %1 B; the size allowed is %2 to %3 B.</translation>
    </message>
    <message>
        <source>Trwa aktualizacja firmware. Nie można zamknąć okna do jej zakończenia.</source>
        <translation>A firmware update is running. The window cannot be closed until it ends.</translation>
    </message>
</context>
<context>
    <name>kvx::Inputs</name>
    <message>
        <source>Przebieg wejść</source>
        <translation>Inputs over time</translation>
    </message>
</context>
<context>
    <name>kvx::InputsTimelineWindow</name>
    <message>
        <source>Obrazy PNG (*.png);;Wszystkie pliki (*)</source>
        <translation>PNG images (*.png);;All files (*)</translation>
    </message>
    <message>
        <source>Pliki CSV (*.csv);;Wszystkie pliki (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Nie można zapisać pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>Przebieg wejść: %1 – %2</source>
        <translation>Inputs over time: %1 – %2</translation>
    </message>
    <message>
        <source>Poziom wysoki: wejście aktywne; niski: nieaktywne.</source>
        <translation>High level: input active; low: inactive.</translation>
    </message>
</context>
<context>
    <name>kvx::LedsOutputs</name>
    <message>
        <source>Zmiany nie są jeszcze zapisane w KVX</source>
        <translation>Changes not yet written to the KVX</translation>
    </message>
</context>
<context>
    <name>kvx::LineStatisticsWindow</name>
    <message>
        <source>wyjątek %1: %2</source>
        <translation>exception %1: %2</translation>
    </message>
    <message>
        <source>najkrótszy %1 ms, mediana %2 ms, najdłuższy %3 ms</source>
        <translation>least %1 ms, median %2 ms, greatest %3 ms</translation>
    </message>
    <message>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>„Adres:”</source>
        <translation>“Addr:”</translation>
    </message>
</context>
<context>
    <name>kvx::MainWindow</name>
    <message>
        <source>Port COM niedostępny</source>
        <translation>COM port unavailable</translation>
    </message>
</context>
<context>
    <name>kvx::Options</name>
    <message>
        <source>Znajdź urządzenie</source>
        <translation>Find unit</translation>
    </message>
    <message>
        <source>Szukanie urządzenia...</source>
        <translation>Looking for a unit...</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Adres %1 z %2</source>
        <translation>Address %1 of %2</translation>
    </message>
    <message>
        <source>Żadne urządzenie nie odpowiedziało</source>
        <translation>No unit answered</translation>
    </message>
    <message>
        <source>Odpowiedziały urządzenia:</source>
        <translation>Units that answered:</translation>
    </message>
    <message>
        <source>Adres %1: wersja %2, tryb %3</source>
        <translation>Address %1: version %2, mode %3</translation>
    </message>
    <message>
        <source>Znaleziono KVX pod adresem %1</source>
        <translation>Found the KVX at address %1</translation>
    </message>
</context>
<context>
    <name>kvx::PortTile</name>
    <message>
        <source>gotowe %1 · nieudane %2 · już %3 · przerwane %4</source>
        <translation>done %1 · failed %2 · already %3 · interrupted %4</translation>
    </message>
    <message>
        <source>otwieranie portu</source>
        <translation>opening the port</translation>
    </message>
    <message>
        <source>port zamknięty, ponowna próba</source>
        <translation>port closed, trying again</translation>
    </message>
    <message>
        <source>czeka na KVX</source>
        <translation>waiting for a unit</translation>
    </message>
    <message>
        <source>aktualizacja</source>
        <translation>updating</translation>
    </message>
    <message>
        <source>zostało %1 s</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>sprawdzanie wersji</source>
        <translation>verifying</translation>
    </message>
    <message>
        <source>GOTOWE — odłącz</source>
        <translation>DONE — unplug</translation>
    </message>
    <message>
        <source>JUŻ %1 — odłącz</source>
        <translation>ALREADY %1 — unplug</translation>
    </message>
    <message>
        <source>NIEUDANE — odłącz</source>
        <translation>FAILED — unplug</translation>
    </message>
    <message>
        <source>zatrzymany</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>kontrola końcowa</source>
        <translation>end-of-line check</translation>
    </message>
    <message>
        <source>888, diody, wyjścia, wejścia</source>
        <translation>888, LEDs, outputs, inputs</translation>
    </message>
    <message>
        <source>Czy wszystko działało?</source>
        <translation>Did everything work?</translation>
    </message>
    <message>
        <source>888 na wyświetlaczu, każda dioda zielona i czerwona, każde wyjście</source>
        <translation>888 on the display, each LED green and red, each output</translation>
    </message>
    <message>
        <source>nie można otworzyć portu</source>
        <translation>the port will not open</translation>
    </message>
    <message>
        <source>utracono połączenie z portem</source>
        <translation>the port was lost</translation>
    </message>
    <message>
        <source>czeka na potwierdzenie</source>
        <translation>waiting for confirmation</translation>
    </message>
    <message>
        <source>%1. w kolejce</source>
        <translation>no. %1 in line</translation>
    </message>
</context>
<context>
    <name>kvx::StationForm</name>
    <message>
        <source>KVX Firmware (*.kvx)</source>
        <translation>KVX Firmware (*.kvx)</translation>
    </message>
    <message>
        <source>Wybierz plik</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>Wybierz port</source>
        <translation>Choose a port</translation>
    </message>
    <message>
        <source>%1 nie jest portem sieciowym: wpisz tcp://HOST:PORT lub rfc2217://HOST:PORT</source>
        <translation>%1 is no network port: write tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>Port %1 wybrano dwa razy</source>
        <translation>The port %1 is chosen twice</translation>
    </message>
    <message>
        <source>Oczekiwana wersja to np. 0.12, nie „%1”</source>
        <translation>The expected version is written as 0.12, not “%1”</translation>
    </message>
    <message>
        <source>Aby aktualizować także KVX z oczekiwaną wersją, podaj oczekiwaną wersję</source>
        <translation>To update a unit on the expected version too, give the expected version</translation>
    </message>
    <message>
        <source>Liczba sztuk to liczba od 1, nie „%1”</source>
        <translation>The number of units is a number from 1, not “%1”</translation>
    </message>
</context>
<context>
    <name>kvx::StationScreen</name>
    <message>
        <source>Plik: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>oczekiwana wersja %1</source>
        <translation>expected version %1</translation>
    </message>
    <message>
        <source>wersja nie jest sprawdzana</source>
        <translation>version not checked</translation>
    </message>
    <message>
        <source>%1 B · SHA-256 %2… · %3</source>
        <translation>%1 B · SHA-256 %2… · %3</translation>
    </message>
    <message>
        <source>Raport: brak</source>
        <translation>Report: none</translation>
    </message>
    <message>
        <source>Raport: %1</source>
        <translation>Report: %1</translation>
    </message>
    <message>
        <source>gotowe %1 · nieudane %2 · już %3 · przerwane %4</source>
        <translation>done %1 · failed %2 · already %3 · interrupted %4</translation>
    </message>
    <message>
        <source>wydajność —</source>
        <translation>yield —</translation>
    </message>
    <message>
        <source>wydajność %1% (%2 z %3)</source>
        <translation>yield %1% (%2 of %3)</translation>
    </message>
    <message>
        <source>Razem: %1 · %2</source>
        <translation>Total: %1 · %2</translation>
    </message>
    <message>
        <source>Stacja przerwana</source>
        <translation>Station broken off</translation>
    </message>
    <message>
        <source>Stacja zatrzymana</source>
        <translation>Station stopped</translation>
    </message>
    <message>
        <source>Zatrzymywanie po bieżących aktualizacjach…</source>
        <translation>Stopping after the updates running…</translation>
    </message>
    <message>
        <source>Trwają aktualizacje. Zatrzymać stację po ich zakończeniu, czy przerwać je teraz? Przerwany KVX czeka w bootloaderze.</source>
        <translation>Units are being updated. Stop the station once they are done, or break them off now? A unit broken off waits in its bootloader.</translation>
    </message>
    <message>
        <source>Zatrzymaj po aktualizacjach</source>
        <translation>Stop after the updates</translation>
    </message>
    <message>
        <source>Przerwij teraz</source>
        <translation>Break off now</translation>
    </message>
</context>
<context>
    <name>kvx::TrafficLog</name>
    <message>
        <source>BRAK ODPOWIEDZI NA: </source>
        <translation>NO ANSWER TO: </translation>
    </message>
    <message>
        <source>ODMOWA: </source>
        <translation>REFUSED: </translation>
    </message>
    <message>
        <source> (wyjątek %1)</source>
        <translation> (exception %1)</translation>
    </message>
    <message>
        <source>ECHO: </source>
        <translation>ECHO: </translation>
    </message>
    <message>
        <source>Zapisz...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Pliki tekstowe (*.txt);;Wszystkie pliki (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>Nie można zapisać pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>Czas</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>NIE WYSŁANO: </source>
        <translation>NOT SENT: </translation>
    </message>
    <message>
        <source>Zapisuj do pliku...</source>
        <translation>Record to file...</translation>
    </message>
    <message>
        <source>Zapis do pliku %1 przerwany: %2</source>
        <translation>Recording to the file %1 stopped: %2</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>port %1</translation>
    </message>
    <message>
        <source>polecenie: %1</source>
        <translation>command: %1</translation>
    </message>
    <message>
        <source>Statystyka łącza</source>
        <translation>Line statistics</translation>
    </message>
    <message>
        <source>POMINIĘTE PRZED PIERWSZYM ZAPYTANIEM: </source>
        <translation>SET ASIDE BEFORE THE FIRST REQUEST: </translation>
    </message>
    <message>
        <source>Tekst (*.txt);;Przechwycenie pcapng (*.pcapng);;Przechwycenie pcap (*.pcap);;Wszystkie pliki (*)</source>
        <translation>Text (*.txt);;pcapng capture (*.pcapng);;pcap capture (*.pcap);;All files (*)</translation>
    </message>
</context>
<context>
    <name>kvx::UnitReadBack</name>
    <message>
        <source>KVX nie odpowiada od %1 s po aktualizacji: może czekać w bootloaderze. Sprawdź zasilanie i przewody, a potem połącz ponownie (STOP, START); jeśli nadal nie odpowiada, wgraj plik jeszcze raz.</source>
        <translation>The KVX has not answered for %1 s after the update: it may be waiting in its bootloader. Check its power and wiring, then connect again (STOP, START); if it still does not answer, load the file again.</translation>
    </message>
</context>
</TS>
