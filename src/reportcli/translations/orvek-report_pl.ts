<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>DeviceListText</name>
    <message>
        <source>has %1 fields, %2 needed</source>
        <translation>ma %1 pól, potrzeba %2</translation>
    </message>
    <message>
        <source>dev_decimal is not a whole number: %1</source>
        <translation>dev_decimal nie jest liczbą całkowitą: %1</translation>
    </message>
    <message>
        <source>%1 is neither &quot;-&quot; nor a number: %2</source>
        <translation>%1 nie jest ani „-”, ani liczbą: %2</translation>
    </message>
    <message>
        <source>dev_val_color is not a hexadecimal colour: %1</source>
        <translation>dev_val_color nie jest kolorem szesnastkowym: %1</translation>
    </message>
    <message>
        <source>the header line has %1 fields; column %2 must be &quot;%3&quot;</source>
        <translation>wiersz nagłówka ma %1 pól; kolumna %2 musi się nazywać „%3”</translation>
    </message>
    <message>
        <source>header column %1 is %2, expected &quot;%3&quot; (names are compared exactly)</source>
        <translation>kolumna nagłówka %1 to %2, oczekiwano „%3” (nazwy porównywane są dokładnie)</translation>
    </message>
    <message>
        <source>encoding %1 is not supported: save the file as UTF-8</source>
        <translation>kodowanie %1 nie jest obsługiwane: zapisz plik w UTF-8</translation>
    </message>
    <message>
        <source>%1 line(s): a header line and at least one device line are needed</source>
        <translation>wierszy: %1; potrzebny jest wiersz nagłówka i co najmniej jeden wiersz urządzenia</translation>
    </message>
    <message>
        <source>%1 device lines: more than the limit of %2 devices (%3 lines with the header)</source>
        <translation>wierszy urządzeń: %1, więcej niż limit %2 urządzeń (%3 wierszy z nagłówkiem)</translation>
    </message>
    <message>
        <source>device %1 is already on line %2: it is shown and reported twice</source>
        <translation>urządzenie %1 jest już w wierszu %2: będzie pokazane i raportowane dwa razy</translation>
    </message>
</context>
<context>
    <name>ReportText</name>
    <message>
        <source>configuration usable (%1)</source>
        <translation>konfiguracja nadaje się do użycia (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n warning(s)</source>
        <translation>
            <numerusform>%n ostrzeżenie</numerusform>
            <numerusform>%n ostrzeżenia</numerusform>
            <numerusform>%n ostrzeżeń</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2; exit status %3</source>
        <translation>%1, %2; kod wyjścia %3</translation>
    </message>
    <message numerus="yes">
        <source>%n error(s)</source>
        <translation>
            <numerusform>%n błąd</numerusform>
            <numerusform>%n błędy</numerusform>
            <numerusform>%n błędów</numerusform>
        </translation>
    </message>
    <message>
        <source>encrypted (%1)</source>
        <translation>szyfrowane (%1)</translation>
    </message>
    <message>
        <source>not encrypted</source>
        <translation>nieszyfrowane</translation>
    </message>
    <message>
        <source>%1 line %2: </source>
        <translation>%1, wiersz %2: </translation>
    </message>
    <message>
        <source>section [%1] again (first on line %2); only the first one is read, the keys under this one are ignored</source>
        <translation>sekcja [%1] po raz drugi (pierwsza w wierszu %2); czytana jest tylko pierwsza, klucze pod tą są pomijane</translation>
    </message>
    <message>
        <source>%1= again in [%2] (first on line %3); only the first one is read</source>
        <translation>%1= po raz drugi w [%2] (pierwszy w wierszu %3); czytany jest tylko pierwszy</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>liczbą całkowitą</translation>
    </message>
    <message>
        <source>a number (0 or 1)</source>
        <translation>liczbą (0 lub 1)</translation>
    </message>
    <message>
        <source>a number with the decimal separator &apos;%1&apos;</source>
        <translation>liczbą z separatorem dziesiętnym &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1=%2 is not %3; the default %4 applies</source>
        <translation>%1=%2 nie jest %3; obowiązuje wartość domyślna %4</translation>
    </message>
    <message>
        <source>connection.ini holds the database password and every user can read it (mode %1); make it readable by its owner only: chmod 600 %2</source>
        <translation>connection.ini zawiera hasło do bazy danych i każdy użytkownik może go czytać (tryb %1); pozwól go czytać tylko właścicielowi: chmod 600 %2</translation>
    </message>
    <message>
        <source>connection.ini holds the database password and its group can read it (mode %1); make it readable by its owner only: chmod 600 %2</source>
        <translation>connection.ini zawiera hasło do bazy danych i jego grupa może go czytać (tryb %1); pozwól go czytać tylko właścicielowi: chmod 600 %2</translation>
    </message>
    <message>
        <source>table %1: %2</source>
        <translation>tabela %1: %2</translation>
    </message>
    <message>
        <source>every number of VALUE, EXCEEDI and EXCEEDII lies within ±3.4e38</source>
        <translation>każda liczba w VALUE, EXCEEDI i EXCEEDII mieści się w zakresie ±3,4e38</translation>
    </message>
    <message numerus="yes">
        <source>%n cell(s) of %1 hold a number beyond ±3.4e38 or infinite; they are read as no value, as NULL</source>
        <translation>
            <numerusform>%n komórka %1 zawiera liczbę spoza zakresu ±3,4e38 lub nieskończoną; jest czytana jako brak wartości, jak NULL</numerusform>
            <numerusform>%n komórki %1 zawierają liczbę spoza zakresu ±3,4e38 lub nieskończoną; są czytane jako brak wartości, jak NULL</numerusform>
            <numerusform>%n komórek %1 zawiera liczbę spoza zakresu ±3,4e38 lub nieskończoną; są czytane jako brak wartości, jak NULL</numerusform>
        </translation>
    </message>
    <message>
        <source>table %1 lacks the column(s) %2</source>
        <translation>w tabeli %1 brakuje kolumn: %2</translation>
    </message>
    <message>
        <source>table %1 has the %2 columns</source>
        <translation>tabela %1 ma wszystkie %2 kolumn</translation>
    </message>
    <message>
        <source>an index on (SENSOR, DT) exists</source>
        <translation>indeks na (SENSOR, DT) istnieje</translation>
    </message>
    <message>
        <source>no index on (SENSOR, DT): every live refresh and period query scans the whole table; create it with: CREATE INDEX SENSOR_DT ON %1 (SENSOR, DT);</source>
        <translation>brak indeksu na (SENSOR, DT): każde odświeżenie podglądu i każde zapytanie o okres czyta całą tabelę; utwórz go poleceniem: CREATE INDEX SENSOR_DT ON %1 (SENSOR, DT);</translation>
    </message>
    <message>
        <source>an index starting with DT exists</source>
        <translation>indeks zaczynający się od DT istnieje</translation>
    </message>
    <message>
        <source>no index starting with DT: on a table larger than the server&apos;s memory every live refresh reads an index page per device; create it with: CREATE INDEX DT ON %1 (DT);</source>
        <translation>brak indeksu zaczynającego się od DT: przy tabeli większej niż pamięć serwera każde odświeżenie podglądu czyta stronę indeksu na każde urządzenie; utwórz go poleceniem: CREATE INDEX DT ON %1 (DT);</translation>
    </message>
    <message>
        <source>configuration: %1</source>
        <translation>konfiguracja: %1</translation>
    </message>
    <message>
        <source>folder does not exist: %1</source>
        <translation>folder nie istnieje: %1</translation>
    </message>
    <message>
        <source>connection.ini: database %1, table %2, host %3, user %4%5</source>
        <translation>connection.ini: baza danych %1, tabela %2, host %3, użytkownik %4%5</translation>
    </message>
    <message>
        <source>config.ini read (or absent: the defaults apply)</source>
        <translation>config.ini odczytany (albo go nie ma: obowiązują wartości domyślne)</translation>
    </message>
    <message numerus="yes">
        <source>device list: %n device(s)</source>
        <translation>
            <numerusform>lista urządzeń: %n urządzenie</numerusform>
            <numerusform>lista urządzeń: %n urządzenia</numerusform>
            <numerusform>lista urządzeń: %n urządzeń</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n inactive line(s) left out (ActiveOnly)</source>
        <translation>
            <numerusform>, pominięto %n nieaktywny wiersz (ActiveOnly)</numerusform>
            <numerusform>, pominięto %n nieaktywne wiersze (ActiveOnly)</numerusform>
            <numerusform>, pominięto %n nieaktywnych wierszy (ActiveOnly)</numerusform>
        </translation>
    </message>
    <message>
        <source>output folder: %1</source>
        <translation>folder wyjściowy: %1</translation>
    </message>
    <message>
        <source>connected to %1, link %2</source>
        <translation>połączono z %1, połączenie %2</translation>
    </message>
    <message>
        <source>file not found: %1</source>
        <translation>nie znaleziono pliku: %1</translation>
    </message>
    <message>
        <source>not a file: %1</source>
        <translation>to nie jest plik: %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>nie można odczytać %1: %2</translation>
    </message>
    <message>
        <source>%1: encoding %2 is not supported; save it as UTF-8 (or in the Windows ANSI code page)</source>
        <translation>%1: kodowanie %2 nie jest obsługiwane; zapisz plik w UTF-8 (albo w stronie kodowej ANSI Windows)</translation>
    </message>
    <message>
        <source>no %1 (%2=) in %3</source>
        <translation>brak: %1 (%2=) w %3</translation>
    </message>
    <message>
        <source>%1= in %2 is %3 characters long; a name has at most %4: %5</source>
        <translation>%1= w %2 ma %3 znaków; nazwa ma najwyżej %4: %5</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>nie można odczytać %1</translation>
    </message>
    <message>
        <source>database name</source>
        <translation>nazwa bazy danych</translation>
    </message>
    <message>
        <source>measurement table</source>
        <translation>tabela pomiarów</translation>
    </message>
    <message>
        <source>SSL= in %1 must be 0, 1 or 2: %2</source>
        <translation>SSL= w %1 musi mieć wartość 0, 1 lub 2: %2</translation>
    </message>
    <message>
        <source>no device list (Path= in [Config]) in %1</source>
        <translation>brak listy urządzeń (Path= w [Config]) w %1</translation>
    </message>
    <message>
        <source>device list not found: %1</source>
        <translation>nie znaleziono listy urządzeń: %1</translation>
    </message>
    <message>
        <source>cannot read the device list %1: %2</source>
        <translation>nie można odczytać listy urządzeń %1: %2</translation>
    </message>
    <message>
        <source>device list %1 rejected: %2</source>
        <translation>lista urządzeń %1 odrzucona: %2</translation>
    </message>
    <message>
        <source>device list rejected: %1</source>
        <translation>lista urządzeń odrzucona: %1</translation>
    </message>
    <message>
        <source>no device in the device list: %1</source>
        <translation>brak urządzeń na liście urządzeń: %1</translation>
    </message>
    <message>
        <source>--out names a file, not a folder: %1</source>
        <translation>--out wskazuje plik, a nie folder: %1</translation>
    </message>
    <message>
        <source>output folder does not exist: %1</source>
        <translation>folder wyjściowy nie istnieje: %1</translation>
    </message>
    <message>
        <source>output folder is not writable: %1</source>
        <translation>w folderze wyjściowym nie można zapisywać: %1</translation>
    </message>
    <message>
        <source>reports folder is a file, not a folder: %1 (give --out)</source>
        <translation>folder raportów jest plikiem, a nie folderem: %1 (podaj --out)</translation>
    </message>
    <message>
        <source>reports folder does not exist: %1 (give --out)</source>
        <translation>folder raportów nie istnieje: %1 (podaj --out)</translation>
    </message>
    <message>
        <source>device list line %1 skipped: %2</source>
        <translation>lista urządzeń, wiersz %1 pominięty: %2</translation>
    </message>
    <message>
        <source>device list line %1: %2</source>
        <translation>lista urządzeń, wiersz %1: %2</translation>
    </message>
    <message>
        <source>unknown reason</source>
        <translation>nieznana przyczyna</translation>
    </message>
    <message>
        <source>database: cannot connect to %1 on %2 as %3: %4</source>
        <translation>baza danych: nie można połączyć się z %1 na %2 jako %3: %4</translation>
    </message>
    <message>
        <source>reading the period: %1 rows</source>
        <translation>odczyt okresu: %1 wierszy</translation>
    </message>
    <message>
        <source>fetching device %1/%2: %3/%4 rows</source>
        <translation>pobieranie urządzenia %1/%2: %3/%4 wierszy</translation>
    </message>
    <message>
        <source>query on table %1 failed: %2</source>
        <translation>zapytanie do tabeli %1 nie powiodło się: %2</translation>
    </message>
    <message>
        <source>output: %1</source>
        <translation>zapis: %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>nie można zapisać %1: %2</translation>
    </message>
    <message>
        <source>unexpected failure: %1</source>
        <translation>nieoczekiwany błąd: %1</translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation>nieoczekiwany argument: %1</translation>
    </message>
    <message>
        <source>--config-dir needs a folder</source>
        <translation>--config-dir wymaga folderu</translation>
    </message>
    <message>
        <source>--out needs a folder</source>
        <translation>--out wymaga folderu</translation>
    </message>
    <message>
        <source>--%1: not a date-time of the form %2: %3</source>
        <translation>--%1: to nie jest data i czas w postaci %2: %3</translation>
    </message>
    <message>
        <source>--last cannot be combined with --from or --to</source>
        <translation>--last nie może być użyte razem z --from ani --to</translation>
    </message>
    <message>
        <source>--last: expected a positive number of hours or days, e.g. 24h or 7d: %1</source>
        <translation>--last: oczekiwano dodatniej liczby godzin lub dni, np. 24h albo 7d: %1</translation>
    </message>
    <message>
        <source>the start of the period lies after its end</source>
        <translation>początek okresu jest późniejszy niż jego koniec</translation>
    </message>
    <message>
        <source>%1 (see orvek-report --help)</source>
        <translation>%1 (zobacz orvek-report --help)</translation>
    </message>
    <message>
        <source>cannot write the temporary file %1: %2</source>
        <translation>nie można zapisać pliku tymczasowego %1: %2</translation>
    </message>
    <message>
        <source>cannot read the temporary file %1: %2</source>
        <translation>nie można odczytać pliku tymczasowego %1: %2</translation>
    </message>
    <message>
        <source>Usage: orvek-report [options]
Fetches the readings of a period and writes the CSV files and the PDF reports of
ORVEK Viewer, without a display. Prints the full path of each written file on
standard output; messages go to standard error.

Options:
  --config-dir DIR   folder with connection.ini and config.ini (default: the
                     viewer&apos;s: the program&apos;s folder, or, for the programs
                     installed by the package, $XDG_CONFIG_HOME/orvek-viewer,
                     else ~/.config/orvek-viewer); nothing there is created
                     or changed.
                     connection.ini and the device list it names must exist (a
                     relative device list path is taken from DIR); without
                     config.ini the viewer&apos;s default settings apply
  --from &quot;YYYY-MM-DD HH:MM:SS&quot;  start of the period (default: the oldest reading)
  --to &quot;YYYY-MM-DD HH:MM:SS&quot;    end of the period (default: now)
  --last N{h|d}      the last N hours or days up to now, e.g. 24h or 7d (not
                     together with --from or --to)
                     without a period: from the oldest reading up to now
  --csv              write the CSV files (one per device and data_all)
  --sensor-report    write the sensor report (report001_*.pdf), a page per device
  --summary-report   write the summary report (report002_*.pdf)
  --events           write the alarm events of the period (events_*.csv)
                     none of the four: the first three
  --out DIR          write into DIR (it must exist) instead of the reports folder
                     of config.ini (empty there: DIR/Reports of --config-dir)
  --temp DIR         the folder of the temporary file that holds the period&apos;s
                     readings during the run, about 60 bytes per reading
                     (default: the output folder); a run whose period, by the
                     server&apos;s estimate, needs more than the free space there
                     stops before reading it (status 5)
  --check            check the configuration and write nothing: the INI files,
                     the device list (every skipped or repeated line), the
                     output folder, the connection, the table and its columns,
                     and the index on (SENSOR, DT); the findings go to standard
                     output, the exit status is that of a run
  --version          show the version
  --help             show this text
Date-times are the wall-clock times stored in the measurement table.
A device list line that is skipped as invalid, or that repeats a device, is named
in a warning on standard error.
Messages are in Polish under a Polish locale, in English otherwise.

Exit status:
  0  done
  1  unexpected failure
  2  wrong arguments or configuration (INI files, device list, reports folder)
  3  no connection to the database
  4  a query failed
  5  an output file or the temporary file could not be written, or too little
     free space for the temporary file (also: --out is not a writable folder)
</source>
        <translation>Użycie: orvek-report [opcje]
Pobiera odczyty z okresu i zapisuje pliki CSV oraz raporty PDF programu ORVEK
Viewer, bez ekranu. Wypisuje pełną ścieżkę każdego zapisanego pliku na
standardowe wyjście; komunikaty trafiają na standardowe wyjście błędów.

Opcje:
  --config-dir DIR   folder z connection.ini i config.ini (domyślnie folder
                     przeglądarki: folder programu albo, dla programów
                     zainstalowanych z pakietu, $XDG_CONFIG_HOME/orvek-viewer,
                     a bez niego ~/.config/orvek-viewer); nic w nim nie jest
                     tworzone ani zmieniane.
                     connection.ini i wskazana w nim lista urządzeń muszą
                     istnieć (względna ścieżka listy liczy się od DIR); bez
                     config.ini obowiązują domyślne ustawienia przeglądarki
  --from &quot;YYYY-MM-DD HH:MM:SS&quot;  początek okresu (domyślnie najstarszy odczyt)
  --to &quot;YYYY-MM-DD HH:MM:SS&quot;    koniec okresu (domyślnie teraz)
  --last N{h|d}      ostatnie N godzin lub dni do teraz, np. 24h albo 7d (nie
                     razem z --from ani --to)
                     bez okresu: od najstarszego odczytu do teraz
  --csv              zapisz pliki CSV (po jednym na urządzenie i data_all)
  --sensor-report    zapisz raport czujników (report001_*.pdf), strona na
                     urządzenie
  --summary-report   zapisz raport zbiorczy (report002_*.pdf)
  --events           zapisz zdarzenia alarmowe okresu (events_*.csv)
                     żadna z czterech: pierwsze trzy
  --out DIR          zapisuj do DIR (musi istnieć) zamiast do folderu raportów
                     z config.ini (gdy tam pusto: DIR/Reports z --config-dir)
  --temp DIR         folder pliku tymczasowego, który w czasie pracy przechowuje
                     odczyty okresu, około 60 bajtów na odczyt (domyślnie
                     folder wyjściowy); gdy okres według szacunku serwera
                     potrzebuje więcej niż wolne miejsce tam, praca kończy się
                     przed jego odczytem (kod 5)
  --check            sprawdź konfigurację, niczego nie zapisując: pliki INI,
                     listę urządzeń (każdy pominięty lub powtórzony wiersz),
                     folder wyjściowy, połączenie, tabelę i jej kolumny oraz
                     indeks na (SENSOR, DT); wyniki trafiają na standardowe
                     wyjście, kod wyjścia jest taki jak przy uruchomieniu
  --version          pokaż wersję
  --help             pokaż ten tekst
Daty i czasy to czasy zegarowe zapisane w tabeli pomiarów.
Wiersz listy urządzeń pominięty jako błędny albo powtarzający urządzenie jest
wymieniony w ostrzeżeniu na standardowym wyjściu błędów.
Komunikaty są po polsku przy polskich ustawieniach regionalnych, inaczej po
angielsku.

Kody wyjścia:
  0  gotowe
  1  nieoczekiwany błąd
  2  błędne argumenty lub konfiguracja (pliki INI, lista urządzeń, folder
     raportów)
  3  brak połączenia z bazą danych
  4  zapytanie nie powiodło się
  5  nie można zapisać pliku wyjściowego ani pliku tymczasowego albo za mało
     wolnego miejsca na plik tymczasowy (także: --out nie jest folderem, do
     którego można zapisywać)
</translation>
    </message>
    <message>
        <source>--temp needs a folder</source>
        <translation>--temp wymaga folderu</translation>
    </message>
    <message>
        <source>table %1 holds a DT that is no date-time: %2</source>
        <translation>tabela %1 zawiera DT, które nie jest datą i czasem: %2</translation>
    </message>
    <message>
        <source>server %1 failed during the run: %2</source>
        <translation>serwer %1 zawiódł w trakcie pracy: %2</translation>
    </message>
    <message>
        <source>warning: %1; running again from the start on the next server</source>
        <translation>ostrzeżenie: %1; praca od początku na następnym serwerze</translation>
    </message>
</context>
</TS>
