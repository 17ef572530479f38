<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en">
<context>
    <name>kvxctl</name>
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
        <source>no unit answered at addresses %1 to %2 on %3</source>
        <translation>żadne urządzenie nie odpowiedziało pod adresami od %1 do %2 na %3</translation>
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
        <source>the report %1 cannot be written: %2</source>
        <translation>nie można zapisać raportu %1: %2</translation>
    </message>
    <message>
        <source>the unit&apos;s answer holds no reading</source>
        <translation>odpowiedź urządzenia nie zawiera odczytu</translation>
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
        <source>checking</source>
        <translation>kontrola</translation>
    </message>
    <message>
        <source>waiting for the operator&apos;s PASS or FAIL</source>
        <translation>czeka na PASS lub FAIL operatora</translation>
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
</context>
</TS>
