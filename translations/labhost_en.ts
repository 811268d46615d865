<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="sr_Latn">
<context>
    <name>Arhiva::TStavkeModel</name>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Skraćenica</source>
        <translation>Abbreviation</translation>
    </message>
    <message>
        <source>Naziv</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Rezultat</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Disketa</source>
        <translation>Disk set</translation>
    </message>
    <message>
        <source>Patološka vrednost</source>
        <translation>Flag</translation>
    </message>
    <message>
        <source>Prioritet</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>Datum analize</source>
        <translation>Date of analysis</translation>
    </message>
    <message>
        <source>Žene od</source>
        <translation>Women from</translation>
    </message>
    <message>
        <source>Žene do</source>
        <translation>Women to</translation>
    </message>
    <message>
        <source>Muškarci od</source>
        <translation>Men from</translation>
    </message>
    <message>
        <source>Muškarci do</source>
        <translation>Men to</translation>
    </message>
    <message>
        <source>Jedinice</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Delta</source>
        <translation>Delta</translation>
    </message>
    <message>
        <source>Prethodni</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>Arhiva::TfrmMain</name>
    <message>
        <source>Podaci o pacijentu</source>
        <translation>Patient</translation>
    </message>
    <message>
        <source>Identifikacioni broj:</source>
        <translation>Identification number:</translation>
    </message>
    <message>
        <source>Ime:</source>
        <translation>First name:</translation>
    </message>
    <message>
        <source>Prezime:</source>
        <translation>Last name:</translation>
    </message>
    <message>
        <source>Odeljenje:</source>
        <translation>Ward:</translation>
    </message>
    <message>
        <source>Datum rođenja:</source>
        <translation>Date of birth:</translation>
    </message>
    <message>
        <source>Datum:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Pol:</source>
        <translation>Sex:</translation>
    </message>
    <message>
        <source>Prikaži datum rođenja</source>
        <translation>Show the date of birth</translation>
    </message>
    <message>
        <source>Prethodni
[F5]</source>
        <translation>Previous
[F5]</translation>
    </message>
    <message>
        <source>Sledeći
[F6]</source>
        <translation>Next
[F6]</translation>
    </message>
    <message>
        <source>Pretraga
[F7]</source>
        <translation>Search
[F7]</translation>
    </message>
    <message>
        <source>Obriši filter
[F8]</source>
        <translation>Clear filter
[F8]</translation>
    </message>
    <message>
        <source>Štampaj
[F9]</source>
        <translation>Print
[F9]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Prethodni</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Sledeći</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Pretraga</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>Obriši filter</source>
        <translation>Clear filter</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>Štampaj</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Zatvori</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Broj analiza</source>
        <translation>Analyses</translation>
    </message>
    <message>
        <source>Broj analiza po pacijentu</source>
        <translation>Number of analyses of the patient</translation>
    </message>
    <message>
        <source>Uslov pod kojim je tabela filtrirana</source>
        <translation>The condition the table is filtered by</translation>
    </message>
    <message>
        <source>Redni broj prikazanog zaglavlja od broja nađenih</source>
        <translation>Position of the shown header among those found</translation>
    </message>
    <message>
        <source>Greška pri čitanju arhive: %1</source>
        <translation>Error reading the archive: %1</translation>
    </message>
    <message>
        <source>Poslednji zapis!</source>
        <translation>Last record!</translation>
    </message>
    <message>
        <source>Filtrirano po uslovu</source>
        <translation>Filtered by the condition</translation>
    </message>
    <message>
        <source>Filter obuhvata više od %1 zaglavlja. Da li želite da ih sve odštampate?</source>
        <translation>The filter covers more than %1 headers. Do you want to print them all?</translation>
    </message>
    <message>
        <source>Analizator:</source>
        <translation>Analyser:</translation>
    </message>
    <message>
        <source>%1 od %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Istorija pacijenta
[Ctrl+H]</source>
        <translation>Patient history
[Ctrl+H]</translation>
    </message>
    <message>
        <source>Istorija pacijenta</source>
        <translation>Patient history</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Izaberite pacijenta čiju istoriju želite da vidite.</source>
        <translation>Select the patient whose history you want to see.</translation>
    </message>
</context>
<context>
    <name>Arhiva::TfrmPretraga</name>
    <message>
        <source>Arhiva - Velmar: pretraga arhive</source>
        <translation>Arhiva - Velmar: archive search</translation>
    </message>
    <message>
        <source>Identifikacioni broj:</source>
        <translation>Identification number:</translation>
    </message>
    <message>
        <source>Ime:</source>
        <translation>First name:</translation>
    </message>
    <message>
        <source>Prezime:</source>
        <translation>Last name:</translation>
    </message>
    <message>
        <source>Datum rođenja od:</source>
        <translation>Date of birth from:</translation>
    </message>
    <message>
        <source>Do datuma rođenja:</source>
        <translation>Date of birth to:</translation>
    </message>
    <message>
        <source>Od datuma:</source>
        <translation>From date:</translation>
    </message>
    <message>
        <source>Do datuma:</source>
        <translation>To date:</translation>
    </message>
    <message>
        <source>Očisti [F9]</source>
        <translation>Clear [F9]</translation>
    </message>
    <message>
        <source>Primeni
[F7]</source>
        <translation>Apply
[F7]</translation>
    </message>
    <message>
        <source>Odustani
[ESC]</source>
        <translation>Cancel
[ESC]</translation>
    </message>
    <message>
        <source>Primeni</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>Očisti</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Odustani</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Datum nije valjano unesen!</source>
        <translation>The date is not valid!</translation>
    </message>
    <message>
        <source>Greška pri pretrazi arhive: %1</source>
        <translation>Error searching the archive: %1</translation>
    </message>
</context>
<context>
    <name>Arhiva::TfrmSplashScreen</name>
    <message>
        <source>Učitavanje je u toku!</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Arhiva - Velmar
Arhiva rezultata laboratorije
Podrška: održavalac programa</source>
        <translation>Arhiva - Velmar
The laboratory&apos;s archive of results
Support: the program&apos;s maintainer</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Programski folder %1 ne postoji.<byte value="xd"/>Napravite ga komandom: velmar-folder %1</source>
        <translation>The program folder %1 does not exist.</translation>
    </message>
</context>
<context>
    <name>DMKontrola</name>
    <message>
        <source>Aktivan materijal %1 (nivo %2) već se šalje pod pozicijom %3. Označite ga kao neaktivan ili upišite drugi broj.</source>
        <translation>The active material %1 (level %2) is already sent at position %3. Mark it inactive or enter another number.</translation>
    </message>
    <message>
        <source>Aktivan materijal %1 (nivo %2) već se šalje pod brojem uzorka %3. Označite ga kao neaktivan ili upišite drugi broj.</source>
        <translation>The active material %1 (level %2) is already sent with sample number %3. Mark it inactive or enter another number.</translation>
    </message>
    <message>
        <source>Srednja vrednost mora biti broj između -%1 i %1.</source>
        <translation>The mean must be a number between -%1 and %1.</translation>
    </message>
    <message>
        <source>SD mora biti broj veći od nule i najviše %1.</source>
        <translation>The SD must be a number greater than zero and at most %1.</translation>
    </message>
</context>
<context>
    <name>DMSifrarnik</name>
    <message>
        <source>Analizator mora biti broj od %1 do %2!</source>
        <translation>The analyser must be a number from %1 to %2!</translation>
    </message>
    <message>
        <source>Unesite kod testa analizatora!</source>
        <translation>Enter the analyser&apos;s test code!</translation>
    </message>
    <message>
        <source>Unesite kanal šifarnika!</source>
        <translation>Enter the channel of the code list!</translation>
    </message>
    <message>
        <source>Kod testa i kanal mogu imati najviše 50 znakova!</source>
        <translation>The test code and the channel may have at most 50 characters!</translation>
    </message>
    <message>
        <source>Kod %1 je već mapiran za analizator %2!</source>
        <translation>Code %1 is already mapped for analyser %2!</translation>
    </message>
</context>
<context>
    <name>DatotekeBaze</name>
    <message>
        <source>Ne postoji folder Prazne! Moguće su greške!</source>
        <translation>The folder Prazne does not exist! Errors may follow!</translation>
    </message>
    <message>
        <source>U folderu prazne ne postoji Buffer.mdb! Moguće su greške!</source>
        <translation>Buffer.mdb is missing from the folder Prazne! Errors may follow!</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim konekciju ka bazi!</source>
        <translation>Cannot open the connection to the database!</translation>
    </message>
    <message>
        <source>Buffer.mdb nije zamenjen praznim iz foldera Prazne!</source>
        <translation>Buffer.mdb was not replaced by the empty one from the folder Prazne!</translation>
    </message>
    <message>
        <source>Došlo je do greške: &quot;</source>
        <translation>An error occurred: &quot;</translation>
    </message>
    <message>
        <source>&quot;<byte value="xd"/>Molim vas zapišite je, kontaktirajte Vilora, i izađite iz programa i ponovo uđite.</source>
        <translation>&quot;<byte value="xd"/>Please write it down, contact Vilor, and leave the program and start it again.</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim ADOQPrikazRezultataPoPacijentima!</source>
        <translation>Cannot open ADOQPrikazRezultataPoPacijentima!</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim ADOQRezultati!</source>
        <translation>Cannot open ADOQRezultati!</translation>
    </message>
</context>
<context>
    <name>GreskaPorta</name>
    <message>
        <source>Ne mogu da otvorim serijski port %1!<byte value="xd"/>Port je zauzet: koristi ga drugi program (možda već pokrenut Zelvan). Zatvorite taj program ili izaberite drugi port.</source>
        <translation>Cannot open the serial port %1!<byte value="xd"/>The port is busy: another program uses it (perhaps a Zelvan already running). Close that program or choose another port.</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim serijski port!<byte value="xd"/>Molim vas promenite parametre.</source>
        <translation>Cannot open the serial port!<byte value="xd"/>Please change the settings.</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim serijski port %1!<byte value="xd"/>Nemate pravo pristupa tom portu: korisnik %2 mora biti u grupi %3 (sudo adduser %2 %3, pa se prijavite ponovo).</source>
        <translation>Cannot open the serial port %1!<byte value="xd"/>You have no access to that port: user %2 must be in the group %3 (sudo adduser %2 %3, then log in again).</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim serijski port %1!<byte value="xd"/>Korisnik %2 je dodat u grupu %3 posle prijave: odjavite se i prijavite ponovo.</source>
        <translation>Cannot open the serial port %1!<byte value="xd"/>User %2 was added to the group %3 after logging in: log out and log in again.</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim serijski port %1!<byte value="xd"/>Nemate pravo pristupa tom portu, iako ste u grupi %2: proverite prava pristupa uređaja.</source>
        <translation>Cannot open the serial port %1!<byte value="xd"/>You have no access to that port although you are in the group %2: check the access rights of the device.</translation>
    </message>
</context>
<context>
    <name>Identitet</name>
    <message>
        <source>po JMBG-u</source>
        <translation>by personal number (JMBG)</translation>
    </message>
    <message>
        <source>po prezimenu, imenu i datumu rođenja</source>
        <translation>by last name, first name and date of birth</translation>
    </message>
    <message>
        <source>dvosmisleno: više osoba istog imena i datuma rođenja, ništa nije upoređeno</source>
        <translation>ambiguous: several people with the same name and date of birth, nothing compared</translation>
    </message>
    <message>
        <source>nema ranijih rezultata pacijenta</source>
        <translation>no earlier results of the patient</translation>
    </message>
</context>
<context>
    <name>Izdavanje</name>
    <message>
        <source>primljen</source>
        <translation>received</translation>
    </message>
    <message>
        <source>proveren</source>
        <translation>validated</translation>
    </message>
    <message>
        <source>izdat</source>
        <translation>released</translation>
    </message>
</context>
<context>
    <name>Jmbg</name>
    <message>
        <source>JMBG mora imati tačno 13 cifara.</source>
        <translation>The personal number (JMBG) must have exactly 13 digits.</translation>
    </message>
    <message>
        <source>JMBG nije ispravan: kontrolna cifra se ne slaže.</source>
        <translation>The personal number (JMBG) is wrong: its check digit does not match.</translation>
    </message>
</context>
<context>
    <name>KumulativniIzvestaj</name>
    <message>
        <source>Danas</source>
        <translation>Today</translation>
    </message>
</context>
<context>
    <name>Pacijenti</name>
    <message>
        <source>Morate uneti datum rođenja!</source>
        <translation>Enter the date of birth!</translation>
    </message>
    <message>
        <source>Pacijent sa tim identifikacionim brojem već postoji!</source>
        <translation>A patient with that identification number already exists!</translation>
    </message>
</context>
<context>
    <name>PadajuceListe</name>
    <message>
        <source>muški</source>
        <translation>male</translation>
    </message>
    <message>
        <source>ženski</source>
        <translation>female</translation>
    </message>
    <message>
        <source>dana</source>
        <translation>days</translation>
    </message>
    <message>
        <source>nedelja</source>
        <translation>weeks</translation>
    </message>
    <message>
        <source>meseci</source>
        <translation>months</translation>
    </message>
    <message>
        <source>godina</source>
        <translation>years</translation>
    </message>
</context>
<context>
    <name>PrijemIzBuffera</name>
    <message>
        <source>Radna baza Zirevor902.mdb ne postoji (obrisana je ili premeštena)!<byte value="xd"/>Prijem je zaustavljen; primljene poruke čekaju u Buffer.mdb i biće upisane kada baza bude vraćena.</source>
        <translation>The working database Zirevor902.mdb does not exist (it was deleted or moved)!</translation>
    </message>
    <message>
        <source>Radna baza Zirevor902.mdb je ponovo tu; prijem se nastavlja.</source>
        <translation>The working database Zirevor902.mdb is back; the intake goes on.</translation>
    </message>
    <message>
        <source>Radna baza Zirevor902.mdb je zamenjena drugom datotekom; prijem se nastavlja u nju.</source>
        <translation>The working database Zirevor902.mdb was replaced by another file; the intake goes on into it.</translation>
    </message>
    <message>
        <source>Buffer.mdb nije postojao ili je bio prazan i zamenjen je praznim iz foldera Prazne; prijem se nastavlja.</source>
        <translation>Buffer.mdb was missing or empty and was replaced by the empty one from the folder Prazne; the intake goes on.</translation>
    </message>
    <message>
        <source>Buffer.mdb ne postoji ili je prazan; prijem stoji.<byte value="xd"/></source>
        <translation>Buffer.mdb is missing or empty; the intake has stopped.</translation>
    </message>
    <message>
        <source>Ne mogu da upišem rezultate u radnu bazu Zirevor902.mdb!<byte value="xd"/>Primljene poruke čekaju u Buffer.mdb i biće upisane čim upis bude moguć.<byte value="xd"/>Proverite da li je disk pun ili je baza zaštićena od upisa.</source>
        <translation>Cannot write the results into the working database Zirevor902.mdb!</translation>
    </message>
    <message>
        <source>Upis u radnu bazu Zirevor902.mdb ponovo radi; prijem se nastavlja.</source>
        <translation>Writing into the working database Zirevor902.mdb works again; the intake goes on.</translation>
    </message>
</context>
<context>
    <name>PristupniKod</name>
    <message>
        <source>Pristupni kod ne može biti prazan niti samo od razmaka.</source>
        <translation>The access code cannot be empty or only blanks.</translation>
    </message>
    <message>
        <source>%1 ne može da se upiše: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>ProveraUnosa</name>
    <message>
        <source>Uneta vrednost nije validna!<byte value="xd"/>Moguće je uneti samo cele brojeve.</source>
        <translation>The value entered is not valid!<byte value="xd"/>Only whole numbers can be entered.</translation>
    </message>
    <message>
        <source>Uneta vrednost nije validna!<byte value="xd"/>Moguće je uneti samo realne brojeve.</source>
        <translation>The value entered is not valid!<byte value="xd"/>Only numbers can be entered.</translation>
    </message>
</context>
<context>
    <name>PrviDan</name>
    <message>
        <source>%1 (šifrarnik kanala: %2 kanala)</source>
        <translation>%1 (code list: %2 channels)</translation>
    </message>
    <message>
        <source>%1 (šifrarnik kanala: %2)</source>
        <translation>%1 (code list: %2)</translation>
    </message>
</context>
<context>
    <name>RadnaBaza</name>
    <message>
        <source>Podešavanje baze Baza.ini ne može da se upotrebi:<byte value="xd"/>%1<byte value="xd"/>Program se zatvara.</source>
        <translation>The database setting Baza.ini cannot be used:<byte value="xd"/>%1<byte value="xd"/>The program closes.</translation>
    </message>
    <message>
        <source>Lozinka za server baze ne može da se pročita:<byte value="xd"/>%1<byte value="xd"/>Program se zatvara.</source>
        <translation>The password for the database server cannot be read:<byte value="xd"/>%1<byte value="xd"/>The program closes.</translation>
    </message>
    <message>
        <source>Server baze %1 ne odgovara:<byte value="xd"/>%2</source>
        <translation>The database server %1 does not answer:<byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>PostgreSQL: baza %1 na serveru %2</source>
        <translation>PostgreSQL: database %1 on server %2</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>simbolička veza</source>
        <translation>symbolic link</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>imenovana cev</source>
        <translation>named pipe</translation>
    </message>
    <message>
        <source>soket</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>uređaj</source>
        <translation>device</translation>
    </message>
    <message>
        <source>%1 nije obična datoteka (%2); ne čita se i ne menja.</source>
        <translation>%1 is not a regular file (%2); it is neither read nor changed.</translation>
    </message>
    <message>
        <source>%1 ne može da se pročita: %2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 je veća od %2 bajtova; ne čita se.</source>
        <translation>%1 is larger than %2 bytes; it is not read.</translation>
    </message>
    <message>
        <source>nije obična datoteka (%1)</source>
        <translation>not a regular file (%1)</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source> – nevidljiva</source>
        <translation> – hidden</translation>
    </message>
    <message>
        <source>Dizajn šablona – %1</source>
        <translation>Template design – %1</translation>
    </message>
    <message>
        <source>Podebljano</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Vidljivo</source>
        <translation>Visible</translation>
    </message>
    <message>
        <source>Tekst:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>Veličina:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Visina trake:</source>
        <translation>Band height:</translation>
    </message>
    <message>
        <source>Dodaj tekst</source>
        <translation>Add text</translation>
    </message>
    <message>
        <source>Dodaj liniju</source>
        <translation>Add line</translation>
    </message>
    <message>
        <source>Dodaj okvir</source>
        <translation>Add frame</translation>
    </message>
    <message>
        <source>Obriši objekat [Del]</source>
        <translation>Delete object [Del]</translation>
    </message>
    <message>
        <source>Poništi [Ctrl+Z]</source>
        <translation>Undo [Ctrl+Z]</translation>
    </message>
    <message>
        <source>Sačuvaj [Ctrl+S]</source>
        <translation>Save [Ctrl+S]</translation>
    </message>
    <message>
        <source>Zatvori</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Objekat %1 (%2)</source>
        <translation>Object %1 (%2)</translation>
    </message>
    <message>
        <source>Traka %1</source>
        <translation>Band %1</translation>
    </message>
    <message>
        <source>Ništa nije izabrano</source>
        <translation>Nothing selected</translation>
    </message>
    <message>
        <source>Šablon je izmenjen. Da li želite da sačuvate izmene?</source>
        <translation>The template was changed. Do you want to save the changes?</translation>
    </message>
    <message>
        <source>Na ovom računaru nije instaliran nijedan štampač. Izveštaj možete sačuvati kao PDF (dugme &quot;Sačuvaj PDF&quot;).</source>
        <translation>No printer is installed on this computer. The report can be saved as a PDF (the button &quot;Save PDF&quot;).</translation>
    </message>
    <message>
        <source>Štampanje nije uspelo: štampač nije dostupan.</source>
        <translation>Printing failed: the printer is not available.</translation>
    </message>
    <message>
        <source>Pregled štampe</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Pregled štampe – %1</source>
        <translation>Print preview – %1</translation>
    </message>
    <message>
        <source>Sačuvaj PDF</source>
        <translation>Save PDF</translation>
    </message>
    <message>
        <source>Prethodna strana
[F5]</source>
        <translation>Previous page
[F5]</translation>
    </message>
    <message>
        <source>Sledeća strana
[F6]</source>
        <translation>Next page
[F6]</translation>
    </message>
    <message>
        <source>Štampaj
[F7]</source>
        <translation>Print
[F7]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Strana %1 od %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Baza podataka nije otvorena.</source>
        <translation>The database is not open.</translation>
    </message>
    <message>
        <source>Izveštaj je prevelik: na stranama bi bilo više od %1 objekata. Smanjite broj objekata u trakama šablona ili broj redova koji se štampaju.</source>
        <translation>The report is too large: its pages would hold more than %1 objects. Reduce the objects in the template&apos;s bands or the rows printed.</translation>
    </message>
    <message>
        <source>Izveštaj je prevelik: traka %1 ima %2 objekata i %3 redova, a na stranama može biti najviše %4 objekata. Smanjite broj objekata u traci ili broj redova.</source>
        <translation>The report is too large: band %1 has %2 objects and %3 rows, and the pages can hold at most %4 objects. Reduce the objects in the band or the rows.</translation>
    </message>
    <message>
        <source>Izveštaj nema skup podataka %1.</source>
        <translation>The report has no data set %1.</translation>
    </message>
    <message>
        <source>Izveštaj ima više od %1 strana.</source>
        <translation>The report has more than %1 pages.</translation>
    </message>
    <message>
        <source>PDF %1 ne može da se upiše: %2</source>
        <translation>The PDF %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>izveštaj nema nijednu stranu.</source>
        <translation>the report has no page.</translation>
    </message>
    <message>
        <source>pisanje nije moguće.</source>
        <translation>writing is not possible.</translation>
    </message>
    <message>
        <source>Šablon izveštaja %1 nije ispravan: %2</source>
        <translation>The report template %1 is not valid: %2</translation>
    </message>
    <message>
        <source>to nije šablon izveštaja ovog programa (koren &lt;%1&gt;)</source>
        <translation>it is not a report template of this program (root &lt;%1&gt;)</translation>
    </message>
    <message>
        <source>verzija %1 je novija od one koju program zna</source>
        <translation>version %1 is newer than the one this program knows</translation>
    </message>
    <message>
        <source>margine su veće od strane</source>
        <translation>the margins are larger than the page</translation>
    </message>
    <message>
        <source>previše traka</source>
        <translation>too many bands</translation>
    </message>
    <message>
        <source>previše objekata</source>
        <translation>too many objects</translation>
    </message>
    <message>
        <source>tekst objekta %1 je predugačak</source>
        <translation>the text of object %1 is too long</translation>
    </message>
    <message>
        <source>Šablon izveštaja %1 %2</source>
        <translation>The report template %1 %2</translation>
    </message>
    <message>
        <source>Šablon izveštaja: </source>
        <translation>Report template: </translation>
    </message>
    <message>
        <source>Šablon izveštaja %1 ne može da se sačuva: %2</source>
        <translation>The report template %1 cannot be saved: %2</translation>
    </message>
</context>
<context>
    <name>RevizijaPregled</name>
    <message>
        <source>pacijent: %1</source>
        <translation>patient: %1</translation>
    </message>
    <message>
        <source>korisnik: %1</source>
        <translation>user: %1</translation>
    </message>
    <message>
        <source>vrsta: %1</source>
        <translation>kind: %1</translation>
    </message>
</context>
<context>
    <name>SnimanjePodesavanja</name>
    <message>
        <source>Port &quot;%1&quot; nije ispravan naziv uređaja.</source>
        <translation>Port &quot;%1&quot; is not a valid device name.</translation>
    </message>
    <message>
        <source>Nepoznata vrednost za %1; parametri nisu snimljeni.</source>
        <translation>Unknown value for %1; the settings were not saved.</translation>
    </message>
    <message>
        <source>Nepoznat kod kraja podataka; parametri nisu snimljeni.</source>
        <translation>Unknown end-of-data code; the settings were not saved.</translation>
    </message>
    <message>
        <source>Vreme odziva mora biti ceo broj milisekundi od 0 do %1.</source>
        <translation>The answer delay must be a whole number of milliseconds from 0 to %1.</translation>
    </message>
</context>
<context>
    <name>Stampa</name>
    <message>
        <source>%1 ne može da se upiše: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Šablon izveštaja nema objekat Memo19.</source>
        <translation>The report template has no object Memo19.</translation>
    </message>
    <message>
        <source>Šablon izveštaja %1 nema objekat Memo19.</source>
        <translation>The report template %1 has no object Memo19.</translation>
    </message>
    <message>
        <source>Šablonu nedostaju objekti: %1.</source>
        <translation>The template lacks the objects: %1.</translation>
    </message>
    <message>
        <source>Nije provereno</source>
        <translation>Not validated</translation>
    </message>
    <message>
        <source>Ispravljen nalaz</source>
        <translation>Corrected report</translation>
    </message>
    <message>
        <source>Šablon izveštaja nema traku pacijenata (%1).</source>
        <translation>The report template has no band of patients (%1).</translation>
    </message>
</context>
<context>
    <name>TDMPrebacivanjeUArhivu</name>
    <message>
        <source>Postoje rezultati uzoraka za čiji broj nije unet pacijent. Ti rezultati biće arhivirani pod brojem uzorka, kao &quot;bez pacijenta&quot;.<byte value="xd"/>Da li želite da nastavite arhiviranje?</source>
        <translation>There are results of samples whose number has no patient. They will be archived under the sample number, &quot;without a patient&quot;.<byte value="xd"/>Do you want to go on with the archiving?</translation>
    </message>
</context>
<context>
    <name>TDataModule1</name>
    <message>
        <source>Arhiva %1 je oštećena; ono što je pročitano nije potpuno. (%2)</source>
        <translation>The archive %1 is damaged; what was read is not complete. (%2)</translation>
    </message>
    <message>
        <source>Arhiva ne postoji: nema datoteke %1. Program se zatvara.</source>
        <translation>There is no archive: the file %1 does not exist. The program closes.</translation>
    </message>
    <message>
        <source>Datoteka %1 nije baza podataka ili ne može da se otvori. Program se zatvara.</source>
        <translation>The file %1 is not a database or cannot be opened. The program closes.</translation>
    </message>
    <message>
        <source>Datoteka %1 nije arhiva rezultata. Program se zatvara.</source>
        <translation>The file %1 is not an archive of results. The program closes.</translation>
    </message>
    <message>
        <source>Arhivu %1 je zapisala novija verzija programa; ova verzija ne može da je čita. Program se zatvara.</source>
        <translation>The archive %1 was written by a newer version of the program; this version cannot read it. The program closes.</translation>
    </message>
    <message>
        <source>Arhiva %1 je oštećena: provera njenih stranica nije prošla, pa ne bi mogla da prikaže sve rezultate. Vratite je iz rezervne kopije. Program se zatvara.</source>
        <translation>The archive %1 is damaged: the check of its pages failed, so not all results could be shown. Restore it from a backup. The program closes.</translation>
    </message>
    <message>
        <source>kanal </source>
        <translation>channel </translation>
    </message>
    <message>
        <source>IdentNo</source>
        <translation>IdentNo</translation>
    </message>
    <message>
        <source>Ime</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Prezime</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>(%1&lt;=Datum rođenja)</source>
        <translation>(%1&lt;=Date of birth)</translation>
    </message>
    <message>
        <source>(Datum rođenja&lt;=%1)</source>
        <translation>(Date of birth&lt;=%1)</translation>
    </message>
    <message>
        <source>(%1&lt;=Datum)</source>
        <translation>(%1&lt;=Date)</translation>
    </message>
    <message>
        <source>(Datum&lt;=%1)</source>
        <translation>(Date&lt;=%1)</translation>
    </message>
    <message>
        <source>nije potvrđeno</source>
        <translation>not acknowledged</translation>
    </message>
    <message>
        <source>javljeno %1, javio %2, %3%4</source>
        <translation>reported to %1 by %2, %3%4</translation>
    </message>
    <message>
        <source>, pročitano nazad</source>
        <translation>, read back</translation>
    </message>
</context>
<context>
    <name>TDrzaneStavkeTabela</name>
    <message>
        <source>Analiza</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Novi rezultat</source>
        <translation>New result</translation>
    </message>
    <message>
        <source>Prethodni rezultat</source>
        <translation>Earlier result</translation>
    </message>
    <message>
        <source>Vreme prethodnog</source>
        <translation>Time of the earlier</translation>
    </message>
    <message>
        <source>Rezultat</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Vreme</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Ident. br.</source>
        <translation>Ident. no.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Ne mogu da upišem primljenu poruku u Buffer.mdb!<byte value="xd"/>Poruke se čuvaju i biće upisane i odgovorene čim baza bude dostupna.</source>
        <translation>Cannot write the received message into Buffer.mdb!<byte value="xd"/>The messages are kept and will be written and answered as soon as the database is available.</translation>
    </message>
    <message>
        <source>Upis u Buffer.mdb ponovo radi; zadržane poruke se upisuju i odgovaraju.</source>
        <translation>Writing into Buffer.mdb works again; the kept messages are written and answered.</translation>
    </message>
</context>
<context>
    <name>TIzvozPodataka</name>
    <message>
        <source>Datoteka %1 već postoji.<byte value="xd"/>Da li želite da je zamenite?</source>
        <translation>The file %1 already exists.<byte value="xd"/>Do you want to replace it?</translation>
    </message>
    <message>
        <source>Izvezeno je poruka: %1, rezultata: %2.<byte value="xd"/>Datoteka: %3</source>
        <translation>Messages exported: %1, results: %2.<byte value="xd"/>File: %3</translation>
    </message>
    <message>
        <source>Nema rezultata pacijenata za izvoz.</source>
        <translation>There are no results of patients to export.</translation>
    </message>
    <message>
        <source>Izvoz podataka nije uspeo:<byte value="xd"/>%1</source>
        <translation>The data export failed:<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>datoteka %1 već postoji i nije zamenjena</source>
        <translation>the file %1 already exists and was not replaced</translation>
    </message>
    <message>
        <source>Nalaza koji još nisu izdati, pa nisu izvezeni: %1.</source>
        <translation>Reports not released yet, so not exported: %1.</translation>
    </message>
</context>
<context>
    <name>TKontrolerPrijema</name>
    <message>
        <source>Ne mogu da kreiram ThreadHandle!</source>
        <translation>Cannot create the ThreadHandle!</translation>
    </message>
    <message>
        <source><byte value="xd"/>Koriste se podrazumevani parametri porta.</source>
        <translation><byte value="xd"/>The default port settings are used.</translation>
    </message>
    <message>
        <source>Ne mogu da pokrenem proces Zelvan!</source>
        <translation>Cannot start the process Zelvan!</translation>
    </message>
    <message>
        <source>Ostali su vam podaci od prethodnog radnog dana, počinjem da ih arhiviram</source>
        <translation>Data of an earlier working day are left; archiving them now</translation>
    </message>
    <message>
        <source>Izvoz podataka nije uspeo, dan nije arhiviran.<byte value="xd"/>%1</source>
        <translation>The data export failed; the day was not archived.<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc. btnArhiviranjeClick, molim vas zapišite je i kontaktirajte Vilora</source>
        <translation>An error occurred in btnArhiviranjeClick; please write it down and contact Vilor</translation>
    </message>
    <message>
        <source>Postoje duplirani Id, da li ste sigurni da hoćete da izađete iz programa?</source>
        <translation>There are duplicate IDs; are you sure you want to leave the program?</translation>
    </message>
    <message>
        <source>Buffer nije prazan! Ukoliko izađete moguće je da će neki podaci biti izgubljeni.<byte value="xd"/>Da li ste sigurni?</source>
        <translation>The buffer is not empty! If you leave, some data may be lost.<byte value="xd"/>Are you sure?</translation>
    </message>
    <message>
        <source>Da li želite pre izlaska da prebacim podatke u arhivu?</source>
        <translation>Do you want the data moved into the archive before leaving?</translation>
    </message>
    <message>
        <source>Ne mogu da snimim parametre porta!<byte value="xd"/></source>
        <translation>Cannot save the port settings!<byte value="xd"/></translation>
    </message>
    <message>
        <source><byte value="xd"/>Prethodna datoteka je ostala nepromenjena.</source>
        <translation><byte value="xd"/>The earlier file stayed unchanged.</translation>
    </message>
    <message>
        <source>%1 ne može da se upiše: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>TMessageForm</name>
    <message>
        <source>Pomoć %1</source>
        <translation>Help %1</translation>
    </message>
</context>
<context>
    <name>TObradaPrimljenogKoda</name>
    <message>
        <source>Datoteka </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> ne postoji!</source>
        <translation> does not exist!</translation>
    </message>
    <message>
        <source> ne sadrži ispravan kod kraja podataka (&quot;</source>
        <translation> does not hold a valid end-of-data code (&quot;</translation>
    </message>
    <message>
        <source> Koristi se </source>
        <translation> Using </translation>
    </message>
</context>
<context>
    <name>TObradaPrimljenogKodaThread</name>
    <message>
        <source>Greška u proc Ubaci kontrole u pacijente</source>
        <translation>Error in proc Ubaci kontrole u pacijente (adding the controls to the patients)</translation>
    </message>
</context>
<context>
    <name>TPacijentiTabela</name>
    <message>
        <source>Ime</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Prezime</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Ident. br.</source>
        <translation>Ident. no.</translation>
    </message>
    <message>
        <source>Odelenje</source>
        <translation>Ward</translation>
    </message>
    <message>
        <source>Datum rođenja</source>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>Pol</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Komentar</source>
        <translation>Comment</translation>
    </message>
</context>
<context>
    <name>TPoljaOpsega</name>
    <message>
        <source>Došlo je do greške u radu sa bazom, podaci nisu upisani.<byte value="xd"/>Pokušajte ponovo; ako se greška ponovi, javite Viloru.</source>
        <translation>A database error occurred; the data were not written.<byte value="xd"/>Try again; if the error comes back, tell Vilor.</translation>
    </message>
</context>
<context>
    <name>TProgramVelmar</name>
    <message>
        <source>Ne mogu da pročitam zadržane rezultate.<byte value="xd"/></source>
        <translation>Cannot read the held results.<byte value="xd"/></translation>
    </message>
    <message>
        <source>Nema zadržanih rezultata.</source>
        <translation>There are no held results.</translation>
    </message>
</context>
<context>
    <name>TProveraPatVred</name>
    <message>
        <source>Došlo je do greške u proc. </source>
        <translation>An error occurred in </translation>
    </message>
    <message>
        <source>, verovatno parametri regionalnih podešavanja nisu u redu. <byte value="xd"/>Decimal symbol mora biti tačka, digit grouping symbol mora biti zarez i list separator mora biti tačka zarez!</source>
        <translation>, probably the regional settings are wrong. <byte value="xd"/>The decimal symbol must be a point, the digit grouping symbol a comma and the list separator a semicolon!</translation>
    </message>
</context>
<context>
    <name>TRadnoMesto</name>
    <message>
        <source>Promena korisnika</source>
        <translation>Switch user</translation>
    </message>
    <message>
        <source>Zaključaj</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>Korisnik: nepoznat</source>
        <translation>User: unknown</translation>
    </message>
    <message>
        <source>U ovom folderu nema korisnika: izmene se potpisuju kao „nepoznat”. Administrator ih dodaje programom velmar-folder --user.</source>
        <translation>This folder has no users: changes are signed “nepoznat” (unknown). An administrator adds them with velmar-folder --user.</translation>
    </message>
    <message>
        <source>Korisnik: %1</source>
        <translation>User: %1</translation>
    </message>
    <message>
        <source>Korisnik: niko</source>
        <translation>User: nobody</translation>
    </message>
    <message>
        <source>Korisnici</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Revizija</source>
        <translation>Audit trail</translation>
    </message>
</context>
<context>
    <name>TRezultatiModel</name>
    <message>
        <source>Ident br</source>
        <translation>Ident no</translation>
    </message>
    <message>
        <source>Skraćenica</source>
        <translation>Abbreviation</translation>
    </message>
    <message>
        <source>Naziv</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Rezultat</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Disketa</source>
        <translation>Disk set</translation>
    </message>
    <message>
        <source>Patološke vrednosti</source>
        <translation>Flag</translation>
    </message>
    <message>
        <source>Prioritet</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>Za štampu</source>
        <translation>To print</translation>
    </message>
    <message>
        <source>Vreme</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Jedinice</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Referentni opseg</source>
        <translation>Reference range</translation>
    </message>
    <message>
        <source>Delta</source>
        <translation>Delta</translation>
    </message>
    <message>
        <source>Prethodni</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Pacijent: %1</source>
        <translation>Patient: %1</translation>
    </message>
    <message>
        <source>Prethodni rezultat %1 od %2; pacijent prepoznat %3</source>
        <translation>Previous result %1 of %2; patient recognised %3</translation>
    </message>
</context>
<context>
    <name>TSesija</name>
    <message>
        <source>Prijavljen je %1 (%2).</source>
        <translation>Signed in: %1 (%2).</translation>
    </message>
    <message>
        <source>Niko nije prijavljen.</source>
        <translation>Nobody is signed in.</translation>
    </message>
    <message>
        <source>Ovo sme da uradi samo: %1.</source>
        <translation>Only this may do it: %1.</translation>
    </message>
    <message>
        <source>laboratorijski tehničar</source>
        <translation>laboratory technician</translation>
    </message>
    <message>
        <source>lekar/biohemičar</source>
        <translation>physician/biochemist</translation>
    </message>
    <message>
        <source>administrator</source>
        <translation>administrator</translation>
    </message>
</context>
<context>
    <name>TStampaArhive</name>
    <message>
        <source>HH/LL – kritična vrednost. </source>
        <translation>HH/LL – critical value. </translation>
    </message>
</context>
<context>
    <name>TStampanje</name>
    <message>
        <source>Došlo je do greške u proc. lstStampanjeExecute(Sender: TObject)</source>
        <translation>An error occurred in lstStampanjeExecute(Sender: TObject)</translation>
    </message>
    <message>
        <source>Nema rezultata za štampu: označite pacijente u spisku ili uključite „Štampaj sve” u podešavanju štampe.</source>
        <translation>Nothing to print: mark patients in the list or turn on “Print all” in the print settings.</translation>
    </message>
</context>
<context>
    <name>TfrmAnalize</name>
    <message>
        <source>Unos dodatnih analiza</source>
        <translation>Additional analyses</translation>
    </message>
    <message>
        <source>Unos rezultata</source>
        <translation>Result entry</translation>
    </message>
    <message>
        <source>Naziv analize:</source>
        <translation>Analysis name:</translation>
    </message>
    <message>
        <source>Nalaz:</source>
        <translation>Finding:</translation>
    </message>
    <message>
        <source>Prethodni
[F5]</source>
        <translation>Previous
[F5]</translation>
    </message>
    <message>
        <source>Sledeći
[F6]</source>
        <translation>Next
[F6]</translation>
    </message>
    <message>
        <source>Izmeni
[F7]</source>
        <translation>Edit
[F7]</translation>
    </message>
    <message>
        <source>Dodaj
[F8]</source>
        <translation>Add
[F8]</translation>
    </message>
    <message>
        <source>Briši
[F10]</source>
        <translation>Delete
[F10]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Prikaz stavki</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Ne možete unositi rezultate dok ne unesete pacijenta!</source>
        <translation>You cannot enter results before entering the patient!</translation>
    </message>
    <message>
        <source>Pacijent je u međuvremenu obrisan; spisak pacijenata je ponovo učitan.</source>
        <translation>The patient was deleted meanwhile; the list of patients was read again.</translation>
    </message>
    <message>
        <source>IdentNo</source>
        <translation>IdentNo</translation>
    </message>
    <message>
        <source>Ime</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Prezime</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Pol</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Odelenje</source>
        <translation>Ward</translation>
    </message>
    <message>
        <source>Dat. rođ.</source>
        <translation>Birth date</translation>
    </message>
    <message>
        <source>Komentar</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Pacijent nema identifikacioni broj; rezultat nije upisan.</source>
        <translation>The patient has no identification number; the result was not written.</translation>
    </message>
    <message>
        <source>Izabrana stavka više ne postoji; prikaz stavki je osvežen.</source>
        <translation>The chosen item no longer exists; the items were read again.</translation>
    </message>
    <message>
        <source>Rezultat nije upisan: </source>
        <translation>The result was not written: </translation>
    </message>
    <message>
        <source>Molim vas, unesite analizu.</source>
        <translation>Please enter the analysis.</translation>
    </message>
    <message>
        <source>Molim vas, unesite analizu</source>
        <translation>Please enter the analysis</translation>
    </message>
    <message>
        <source>Izaberite stavku u prikazu stavki.</source>
        <translation>Choose an item in the list of items.</translation>
    </message>
    <message>
        <source>Ovim ćete obrisati rezultat: </source>
        <translation>This deletes the result: </translation>
    </message>
    <message>
        <source>Da li ste sigurni?</source>
        <translation>Are you sure?</translation>
    </message>
</context>
<context>
    <name>TfrmDialogSnimanje</name>
    <message>
        <source>Izbor foldera</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>&amp;U redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Otkaži</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>TfrmDodatneVrednosti</name>
    <message>
        <source>Dodatne vrednosti</source>
        <translation>Additional ranges</translation>
    </message>
    <message>
        <source>Za naziv kanala:</source>
        <translation>For the channel named:</translation>
    </message>
    <message>
        <source>Starost:</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>Od:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>Do:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>Žene:</source>
        <translation>Women:</translation>
    </message>
    <message>
        <source>Muškarci:</source>
        <translation>Men:</translation>
    </message>
    <message>
        <source>Očisti polja [F9]</source>
        <translation>Clear fields [F9]</translation>
    </message>
    <message>
        <source>Prethodni
[F5]</source>
        <translation>Previous
[F5]</translation>
    </message>
    <message>
        <source>Sledeći
[F6]</source>
        <translation>Next
[F6]</translation>
    </message>
    <message>
        <source>Izmeni
[F7]</source>
        <translation>Edit
[F7]</translation>
    </message>
    <message>
        <source>Dodaj
[F8]</source>
        <translation>Add
[F8]</translation>
    </message>
    <message>
        <source>Briši
[F10]</source>
        <translation>Delete
[F10]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Mora postojati bar jedna vrednost za tu analizu!</source>
        <translation>The analysis must keep at least one range!</translation>
    </message>
    <message>
        <source>Starost od</source>
        <translation>Age from</translation>
    </message>
    <message>
        <source>Jedinica vremena</source>
        <translation>Time unit</translation>
    </message>
    <message>
        <source>Starost do</source>
        <translation>Age to</translation>
    </message>
    <message>
        <source>Žene min</source>
        <translation>Women min</translation>
    </message>
    <message>
        <source>Žene max</source>
        <translation>Women max</translation>
    </message>
    <message>
        <source>Muškarci min</source>
        <translation>Men min</translation>
    </message>
    <message>
        <source>Muškarci max</source>
        <translation>Men max</translation>
    </message>
    <message>
        <source>Opseg ili kanal više ne postoji, promena nije upisana.</source>
        <translation>The range or the channel no longer exists; the change was not written.</translation>
    </message>
    <message>
        <source>Da li ste sigurni?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Kritično žene:</source>
        <translation>Critical, women:</translation>
    </message>
    <message>
        <source>Kritično muškarci:</source>
        <translation>Critical, men:</translation>
    </message>
    <message>
        <source>Kritično žene min</source>
        <translation>Critical women min</translation>
    </message>
    <message>
        <source>Kritično žene max</source>
        <translation>Critical women max</translation>
    </message>
    <message>
        <source>Kritično muškarci min</source>
        <translation>Critical men min</translation>
    </message>
    <message>
        <source>Kritično muškarci max</source>
        <translation>Critical men max</translation>
    </message>
</context>
<context>
    <name>TfrmDupliraniIdentNo</name>
    <message>
        <source>Velmar - Vilor, servis i podrška laboratorijskog softvera</source>
        <translation>Velmar - Vilor, laboratory software service and support</translation>
    </message>
    <message>
        <source>Pacijent sa identifikacionim brojem</source>
        <translation>The patient with the identification number</translation>
    </message>
    <message>
        <source>već postoji! Želite li da:</source>
        <translation>already exists! Do you want to:</translation>
    </message>
    <message>
        <source>Pridružite nove podatke postojećem pacijentu</source>
        <translation>Join the new data to the existing patient</translation>
    </message>
    <message>
        <source>Promenite ID u:</source>
        <translation>Change the ID to:</translation>
    </message>
    <message>
        <source>Rezultati uzorka, novi i prethodni:</source>
        <translation>Results of the sample, new and earlier:</translation>
    </message>
    <message>
        <source>&amp;U redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Morate prvo rešiti prazne identifikacione brojeve!</source>
        <translation>The empty identification numbers must be resolved first!</translation>
    </message>
    <message>
        <source>Kliknite na red u tabeli da biste napravili izmene. <byte value="xd"/>Program neće dozvoliti da zatvorite prozor dok ne napravite izmene.</source>
        <translation>Click a row of the table to make the changes. <byte value="xd"/>The program will not let you close the window before the changes are made.</translation>
    </message>
    <message>
        <source>Identifikacioni broj ne može ostati prazan!</source>
        <translation>The identification number cannot stay empty!</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc Pridruzi, kontaktirajte vilora</source>
        <translation>An error occurred in Pridruzi, contact Vilor</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc. DestiklirajPrethodne, molim vas zapišite je i kontaktirajte Vilora</source>
        <translation>An error occurred in DestiklirajPrethodne; please write it down and contact Vilor</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc Pridruzi, kontaktirajte Vilora</source>
        <translation>An error occurred in proc Pridruzi; contact Vilor</translation>
    </message>
</context>
<context>
    <name>TfrmIstorijaPacijenta</name>
    <message>
        <source>Izaberite pacijenta čiju istoriju želite da vidite.</source>
        <translation>Select the patient whose history you want to see.</translation>
    </message>
    <message>
        <source>Ne mogu da pročitam ranije rezultate pacijenta.<byte value="xd"/></source>
        <translation>Cannot read the patient&apos;s earlier results.<byte value="xd"/></translation>
    </message>
</context>
<context>
    <name>TfrmIstorijaRezultata</name>
    <message>
        <source>Istorija pacijenta</source>
        <translation>Patient history</translation>
    </message>
    <message>
        <source>Analiza:</source>
        <translation>Analysis:</translation>
    </message>
    <message>
        <source>Kumulativni izveštaj
[F9]</source>
        <translation>Cumulative report
[F9]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Analiza</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Naziv</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Rezultat</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Jedinice</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Izvor</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Prepoznavanje pacijenta: %1.</source>
        <translation>Patient recognised: %1.</translation>
    </message>
    <message>
        <source>Kumulativni izveštaj se ne može štampati: </source>
        <translation>The cumulative report cannot be printed: </translation>
    </message>
    <message>
        <source>Pacijent nema rezultata za kumulativni izveštaj.</source>
        <translation>The patient has no results for a cumulative report.</translation>
    </message>
    <message>
        <source>arhiva</source>
        <translation>archive</translation>
    </message>
    <message>
        <source>danas</source>
        <translation>today</translation>
    </message>
    <message>
        <source>Pacijent: %1, Id %2%3</source>
        <translation>Patient: %1, Id %2%3</translation>
    </message>
    <message>
        <source>bez podataka</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>, JMBG %1</source>
        <translation>, JMBG %1</translation>
    </message>
</context>
<context>
    <name>TfrmKontrolaKvaliteta</name>
    <message>
        <source>Kontrola kvaliteta</source>
        <translation>Quality control</translation>
    </message>
    <message>
        <source>Materijal</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Od</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Do</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Prikaži [F5]</source>
        <translation>Show [F5]</translation>
    </message>
    <message>
        <source>Vreme</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Kontrola</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>Rezultat</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Ciljna sred.</source>
        <translation>Target mean</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>Pravila</source>
        <translation>Rules</translation>
    </message>
    <message>
        <source>Potvrđeno</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <source>Kontrolni materijali</source>
        <translation>Control materials</translation>
    </message>
    <message>
        <source>Predloži ciljeve</source>
        <translation>Suggest targets</translation>
    </message>
    <message>
        <source>Štampaj [F7]</source>
        <translation>Print [F7]</translation>
    </message>
    <message>
        <source>Zatvori [Esc]</source>
        <translation>Close [Esc]</translation>
    </message>
    <message>
        <source>Rezultati kontrole se ne mogu pročitati: </source>
        <translation>The control results cannot be read: </translation>
    </message>
    <message>
        <source>Izaberite materijal i kanal.</source>
        <translation>Choose a material and a channel.</translation>
    </message>
    <message>
        <source>Nema dovoljno vrednosti u kontroli za predlog cilja.</source>
        <translation>The control has too few values to suggest a target.</translation>
    </message>
    <message>
        <source>Predlog iz poslednjih </source>
        <translation>Suggested from the last </translation>
    </message>
    <message>
        <source> vrednosti u kontroli: srednja vrednost </source>
        <translation> values of the control: mean </translation>
    </message>
    <message>
        <source> (Manje od </source>
        <translation> (Fewer than </translation>
    </message>
    <message>
        <source> Da li želite da ga upišete kao cilj od danas?</source>
        <translation> Do you want to save it as the target from today?</translation>
    </message>
    <message>
        <source>Cilj nije sačuvan: </source>
        <translation>The target was not saved: </translation>
    </message>
    <message>
        <source>Kontrola se ne može štampati: </source>
        <translation>The control cannot be printed: </translation>
    </message>
    <message>
        <source>Nema rezultata kontrole za izabrani period.</source>
        <translation>There are no control results in the chosen period.</translation>
    </message>
    <message>
        <source> vrednosti.)</source>
        <translation> values.)</translation>
    </message>
    <message>
        <source> (nivo %1</source>
        <translation> (level %1</translation>
    </message>
    <message>
        <source>, lot %1</source>
        <translation>, lot %1</translation>
    </message>
    <message>
        <source>Nedodeljeno</source>
        <translation>Unassigned</translation>
    </message>
    <message>
        <source>Disketa %1, kanal %2</source>
        <translation>Disk set %1, channel %2</translation>
    </message>
    <message>
        <source> - disketa %1, kanal %2</source>
        <translation> - disk set %1, channel %2</translation>
    </message>
    <message>
        <source>Serija</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Srednja</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>   Srednja vrednost: </source>
        <translation>   Mean: </translation>
    </message>
    <message>
        <source>   Cilj: </source>
        <translation>   Target: </translation>
    </message>
    <message>
        <source>Vrednosti</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>U kontroli</source>
        <translation>In control</translation>
    </message>
</context>
<context>
    <name>TfrmKontrolniMaterijali</name>
    <message>
        <source>Kontrolni materijali</source>
        <translation>Control materials</translation>
    </message>
    <message>
        <source>Ins: novi materijal, Del: brisanje, Enter: izmena</source>
        <translation>Ins: new material, Del: delete, Enter: edit</translation>
    </message>
    <message>
        <source>Naziv</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Nivo</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Lot</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Ističe</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>Pozicija</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Broj uzorka</source>
        <translation>Sample number</translation>
    </message>
    <message>
        <source>Aktivan</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Materijal</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Novi [Ins]</source>
        <translation>New [Ins]</translation>
    </message>
    <message>
        <source>Sačuvaj [Enter]</source>
        <translation>Save [Enter]</translation>
    </message>
    <message>
        <source>Obriši [Del]</source>
        <translation>Delete [Del]</translation>
    </message>
    <message>
        <source>Ins: novi cilj, Del: brisanje, Enter: izmena</source>
        <translation>Ins: new target, Del: delete, Enter: edit</translation>
    </message>
    <message>
        <source>Disketa</source>
        <translation>Disk set</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Srednja vrednost</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>Važi od</source>
        <translation>Valid from</translation>
    </message>
    <message>
        <source>Cilj</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>Novi</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Sačuvaj</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Obriši</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Zatvori [Esc]</source>
        <translation>Close [Esc]</translation>
    </message>
    <message>
        <source>Kontrolni materijali se ne mogu pročitati: </source>
        <translation>The control materials cannot be read: </translation>
    </message>
    <message>
        <source>Upišite naziv materijala.</source>
        <translation>Enter the name of the material.</translation>
    </message>
    <message>
        <source>Upišite poziciju ili broj uzorka po kome analizator šalje ovu kontrolu.</source>
        <translation>Enter the position or the sample number under which the analyser sends this control.</translation>
    </message>
    <message>
        <source>Materijal nije sačuvan: </source>
        <translation>The material was not saved: </translation>
    </message>
    <message>
        <source>Da li želite da obrišete materijal </source>
        <translation>Do you want to delete the material </translation>
    </message>
    <message>
        <source>Materijal ima zabeležene rezultate kontrole i ne može se obrisati. Označite ga kao neaktivan.</source>
        <translation>The material has recorded control results and cannot be deleted. Mark it inactive.</translation>
    </message>
    <message>
        <source>Materijal nije obrisan: </source>
        <translation>The material was not deleted: </translation>
    </message>
    <message>
        <source>Prvo sačuvajte materijal.</source>
        <translation>Save the material first.</translation>
    </message>
    <message>
        <source>Upišite kanal.</source>
        <translation>Enter the channel.</translation>
    </message>
    <message>
        <source>Srednja vrednost mora biti broj.</source>
        <translation>The mean must be a number.</translation>
    </message>
    <message>
        <source>SD mora biti broj veći od nule.</source>
        <translation>The SD must be a number greater than zero.</translation>
    </message>
    <message>
        <source>Cilj nije sačuvan: </source>
        <translation>The target was not saved: </translation>
    </message>
    <message>
        <source>Da li želite da obrišete cilj?</source>
        <translation>Do you want to delete the target?</translation>
    </message>
    <message>
        <source>Cilj nije obrisan: </source>
        <translation>The target was not deleted: </translation>
    </message>
</context>
<context>
    <name>TfrmKorisnici</name>
    <message>
        <source>Korisnici</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Šifra:</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>Ime i prezime:</source>
        <translation>Full name:</translation>
    </message>
    <message>
        <source>Uloga:</source>
        <translation>Role:</translation>
    </message>
    <message>
        <source>Lozinka ili PIN:</source>
        <translation>Password or PIN:</translation>
    </message>
    <message>
        <source>Ponovite lozinku:</source>
        <translation>Repeat the password:</translation>
    </message>
    <message>
        <source>&amp;Dodaj</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>&amp;Izmeni ime i ulogu</source>
        <translation>&amp;Change name and role</translation>
    </message>
    <message>
        <source>&amp;Nova lozinka</source>
        <translation>&amp;New password</translation>
    </message>
    <message>
        <source>Deak&amp;tiviraj</source>
        <translation>Deac&amp;tivate</translation>
    </message>
    <message>
        <source>&amp;Zatvori</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Šifra</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Ime i prezime</source>
        <translation>Full name</translation>
    </message>
    <message>
        <source>Uloga</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>Aktivan</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Ne mogu da pročitam spisak korisnika: %1</source>
        <translation>Cannot read the list of users: %1</translation>
    </message>
    <message>
        <source>da</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>ne</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Ak&amp;tiviraj</source>
        <translation>Ac&amp;tivate</translation>
    </message>
    <message>
        <source>Lozinka nije ista oba puta. Upišite je ponovo u oba polja.</source>
        <translation>The password differs between the two fields. Type it again in both.</translation>
    </message>
    <message>
        <source>Lozinka ili PIN mora imati bar četiri znaka.</source>
        <translation>A password or PIN needs at least four characters.</translation>
    </message>
    <message>
        <source>Izmena nije upisana: %1</source>
        <translation>The change was not saved: %1</translation>
    </message>
    <message>
        <source>Upišite šifru i ime novog korisnika.</source>
        <translation>Enter the code and the name of the new user.</translation>
    </message>
    <message>
        <source>Korisnik sa šifrom %1 već postoji.</source>
        <translation>A user with the code %1 already exists.</translation>
    </message>
    <message>
        <source>Upišite ime korisnika.</source>
        <translation>Enter the user&apos;s name.</translation>
    </message>
    <message>
        <source>Mora ostati bar jedan aktivan administrator.</source>
        <translation>At least one active administrator must remain.</translation>
    </message>
    <message>
        <source>Nova lozinka korisnika %1 je upisana.</source>
        <translation>The new password of user %1 is saved.</translation>
    </message>
    <message>
        <source>Ne možete deaktivirati sebe.</source>
        <translation>You cannot deactivate yourself.</translation>
    </message>
</context>
<context>
    <name>TfrmKriticniRezultati</name>
    <message>
        <source>Kritični rezultati</source>
        <translation>Critical results</translation>
    </message>
    <message>
        <source>Kome je javljeno</source>
        <translation>Reported to</translation>
    </message>
    <message>
        <source>Ko je javio</source>
        <translation>Reported by</translation>
    </message>
    <message>
        <source>Pročitano nazad</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>Potvrdi</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <source>Kritičan rezultat: </source>
        <translation>Critical result: </translation>
    </message>
    <message>
        <source> i još </source>
        <translation> and </translation>
    </message>
    <message>
        <source>Potvrda nije upisana: </source>
        <translation>The acknowledgement was not recorded: </translation>
    </message>
    <message>
        <source>Upišite kome je kritičan rezultat javljen.</source>
        <translation>Enter to whom the critical result was reported.</translation>
    </message>
    <message>
        <source>Upišite ko je javio kritičan rezultat.</source>
        <translation>Enter who reported the critical result.</translation>
    </message>
    <message>
        <source>Potvrdite da je primalac pročitao rezultat nazad.</source>
        <translation>Confirm that the receiver read the result back.</translation>
    </message>
    <message>
        <source>Rezultat je već potvrđen ili više nije kritičan.</source>
        <translation>The result is already acknowledged or no longer critical.</translation>
    </message>
</context>
<context>
    <name>TfrmLogin</name>
    <message>
        <source>Lozinka</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Upišite lozinku:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>U &amp;redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Otkaži</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Velmar - Vilor, servis i podrška laboratorijskog softvera</source>
        <translation>Velmar - Vilor, laboratory software service and support</translation>
    </message>
    <message>
        <source>Kliknite mišem ili pritisnite dugme F2 na tastaturi da biste uneli podatke o pacijentu</source>
        <translation>Click or press F2 to enter the patient data</translation>
    </message>
    <message>
        <source>Unos podataka
[F2]</source>
        <translation>Patient data
[F2]</translation>
    </message>
    <message>
        <source>Kliknite mišem ili pritisnite dugme F3 na tastaturi  da biste pokrenuli štampu</source>
        <translation>Click or press F3 to start printing</translation>
    </message>
    <message>
        <source>Štampanje
[F3]</source>
        <translation>Printing
[F3]</translation>
    </message>
    <message>
        <source>Kliknite da biste prikazali padajući meni sa dodatnim opcijama</source>
        <translation>Click to show a menu with more options</translation>
    </message>
    <message>
        <source>Traženje
[F4]</source>
        <translation>Search
[F4]</translation>
    </message>
    <message>
        <source>Unos šifrarnika kanala.</source>
        <translation>Channel code list.</translation>
    </message>
    <message>
        <source>Podešavanje
[F5]</source>
        <translation>Settings
[F5]</translation>
    </message>
    <message>
        <source>Prikazuje podatke za današnji datum</source>
        <translation>Shows today&apos;s data</translation>
    </message>
    <message>
        <source>Danas</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Briše bazu podataka sa današnjim datumom, i prebacuje u arhivu</source>
        <translation>Moves today&apos;s data into the archive and empties the day</translation>
    </message>
    <message>
        <source>Arhiviranje</source>
        <translation>Archiving</translation>
    </message>
    <message>
        <source>Sakriva prozor sa podacima sa današnjim datumom i prikazuje arhivirane podatke</source>
        <translation>Hides today&apos;s data and shows the archive</translation>
    </message>
    <message>
        <source>Arhiva
[F7]</source>
        <translation>Archive
[F7]</translation>
    </message>
    <message>
        <source>Dodatne analize
[F6]</source>
        <translation>Analyses
[F6]</translation>
    </message>
    <message>
        <source>Protok</source>
        <translation>Intake log</translation>
    </message>
    <message>
        <source>Rezultat</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>O programu</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Unos podataka</source>
        <translation>Patient data</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Štampanje</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Traženje</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <source>Šifrarnik kanala</source>
        <translation>Channel code list</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Unos dodatnih analiza</source>
        <translation>Additional analyses</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>Arhiva</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>Zadržani rezultati</source>
        <translation>Held results</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>Označi rezultat za štampu</source>
        <translation>Mark the result for printing</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Podešavanje serijskog porta</source>
        <translation>Serial port settings</translation>
    </message>
    <message>
        <source>Podešavanje štampe</source>
        <translation>Print settings</translation>
    </message>
    <message>
        <source>Kontrola kvaliteta</source>
        <translation>Quality control</translation>
    </message>
    <message>
        <source>Kontrolni materijali</source>
        <translation>Control materials</translation>
    </message>
    <message>
        <source>Štampanje protokola</source>
        <translation>Print the run protocol</translation>
    </message>
    <message>
        <source>Kliknite određenu disketu <byte value="xd"/>za određeni set kanala</source>
        <translation>Click a disk set <byte value="xd"/>for its set of channels</translation>
    </message>
    <message>
        <source>Kliknite dva puta da biste vratili aplikaciju</source>
        <translation>Double-click to bring the program back</translation>
    </message>
    <message>
        <source>Izvoz podataka (%1)</source>
        <translation>Data export (%1)</translation>
    </message>
    <message>
        <source>&lt;b&gt;Velmar&lt;/b&gt;, verzija %1&lt;br&gt;&lt;br&gt;Prijem, pregled, štampa i arhiviranje rezultata biohemijskog analizatora Hitachi 902.&lt;br&gt;&lt;br&gt;Autor: Vilor&lt;br&gt;&lt;br&gt;Licenca: MIT. Program se daje „kakav jeste”, bez ikakve garancije; dozvoljeno ga je koristiti, menjati i deliti uz navođenje autora i ove licence.</source>
        <translation>&lt;b&gt;Velmar&lt;/b&gt;, version %1&lt;br&gt;&lt;br&gt;Intake, review, printing and archiving of the results of the Hitachi 902 clinical chemistry analyser.&lt;br&gt;&lt;br&gt;Author: Vilor&lt;br&gt;&lt;br&gt;Licence: MIT. The program is provided &quot;as is&quot;, without any warranty; it may be used, changed and shared when the author and this licence are named.</translation>
    </message>
    <message>
        <source>Ime</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Prezime</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Pol</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Datum rođenja</source>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc. cxGrid1DBTableView1DblClick. Molim vas zapišite je i kontaktirajte Vilora</source>
        <translation>An error occurred in cxGrid1DBTableView1DblClick. Please write it down and contact Vilor</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc lstUnosPacijenataExecute(Sender: TObject);</source>
        <translation>An error occurred in lstUnosPacijenataExecute(Sender: TObject);</translation>
    </message>
    <message>
        <source>Analizator</source>
        <translation>Analyser</translation>
    </message>
    <message>
        <source>Provera i izdavanje rezultata</source>
        <translation>Validation and release of results</translation>
    </message>
    <message>
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message>
        <source>Izdavanje proverenih rezultata</source>
        <translation>Release validated results</translation>
    </message>
    <message>
        <source>Rezultati se izdaju tek posle provere</source>
        <translation>Results are released only after validation</translation>
    </message>
    <message>
        <source>Stanje</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Provera rezultata nije upisana:<byte value="xd"/>%1</source>
        <translation>The validation was not recorded:<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>%1: provereno rezultata %2, izdato nalaza %3</source>
        <translation>%1: results validated %2, reports released %3</translation>
    </message>
    <message>
        <source>Niko nije prijavljen: rezultate proverava i izdaje prijavljeni lekar.</source>
        <translation>Nobody is signed in: results are validated and released by a signed-in physician.</translation>
    </message>
    <message>
        <source>Korisnik %1 nema pravo da proverava i izdaje rezultate.</source>
        <translation>User %1 may not validate and release results.</translation>
    </message>
    <message>
        <source>Rezultat sa oznakom promene (D) se izdaje samo uz napomenu: upišite komentar.</source>
        <translation>A result marked as changed (D) is released only with a note: enter a comment.</translation>
    </message>
    <message>
        <source>Rezultati pacijenta %1 su već provereni i izdati.</source>
        <translation>The results of patient %1 are already validated and released.</translation>
    </message>
    <message>
        <source>Pacijent %1 nema proverenih rezultata koji čekaju izdavanje.</source>
        <translation>Patient %1 has no validated results waiting for release.</translation>
    </message>
    <message>
        <source>Rezultati se izdaju bez provere. Proveru uključuje &quot;Rezultati se izdaju tek posle provere&quot; u meniju podešavanja.</source>
        <translation>Results are released without validation. Validation is turned on by &quot;Results are released only after validation&quot; in the settings menu.</translation>
    </message>
    <message>
        <source>Provera rezultata nije moguća:<byte value="xd"/>%1</source>
        <translation>Validation is not possible:<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Nema izabranog pacijenta.</source>
        <translation>No patient is selected.</translation>
    </message>
    <message>
        <source>Izdavanje bez provere može da uključi samo lekar ili administrator.</source>
        <translation>Only a physician or an administrator may turn on release without validation.</translation>
    </message>
    <message>
        <source>Podešavanje nije upisano:<byte value="xd"/>%1</source>
        <translation>The setting was not saved:<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Istorija pacijenta</source>
        <translation>Patient history</translation>
    </message>
</context>
<context>
    <name>TfrmMapiranjeTestova</name>
    <message>
        <source>Mapiranje testova analizatora</source>
        <translation>Analyser test mapping</translation>
    </message>
    <message>
        <source>Kod testa koji analizator šalje upisuje se kao kanal šifarnika. Kod bez mapiranja je broj kanala.</source>
        <translation>The test code the analyser sends is stored as a channel of the code list. A code without a mapping is the channel number.</translation>
    </message>
    <message>
        <source>Analizator</source>
        <translation>Analyser</translation>
    </message>
    <message>
        <source>Kod testa</source>
        <translation>Test code</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>&amp;Dodaj red</source>
        <translation>&amp;Add row</translation>
    </message>
    <message>
        <source>&amp;Obriši red</source>
        <translation>&amp;Delete row</translation>
    </message>
    <message>
        <source>&amp;U redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>O&amp;tkaži</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Ne mogu da pročitam mapiranje testova!<byte value="xd"/></source>
        <translation>Cannot read the test mapping!<byte value="xd"/></translation>
    </message>
    <message>
        <source>Ne mogu da snimim mapiranje testova!<byte value="xd"/></source>
        <translation>Cannot save the test mapping!<byte value="xd"/></translation>
    </message>
</context>
<context>
    <name>TfrmPodesavanjaKomunikacije</name>
    <message>
        <source>Podešavanje serijskog porta</source>
        <translation>Serial port settings</translation>
    </message>
    <message>
        <source>Podešavanja</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Brzina (baud)</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Stop bitovi</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Parnost</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Kontrola toka</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>Kod kraja podataka</source>
        <translation>End-of-data code</translation>
    </message>
    <message>
        <source>Vreme odziva:</source>
        <translation>Answer delay:</translation>
    </message>
    <message>
        <source>Izvoz podataka</source>
        <translation>Data export</translation>
    </message>
    <message>
        <source>Putanja: </source>
        <translation>Path: </translation>
    </message>
    <message>
        <source>Ime dokumenta:</source>
        <translation>Document name:</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Fiksno</source>
        <translation>Fixed</translation>
    </message>
    <message>
        <source>&amp;U redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Otkaži</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Nema</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Neparna</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Parna</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Jedinica (mark)</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Nula (space)</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Hardverska (RTS/CTS)</source>
        <translation>Hardware (RTS/CTS)</translation>
    </message>
    <message>
        <source>Softverska (XON/XOFF)</source>
        <translation>Software (XON/XOFF)</translation>
    </message>
    <message>
        <source>Ne mogu da snimim parametre!<byte value="xd"/></source>
        <translation>Cannot save the settings!<byte value="xd"/></translation>
    </message>
    <message>
        <source>Ne mogu da pokrenem proces Zelvan!</source>
        <translation>Cannot start the process Zelvan!</translation>
    </message>
    <message>
        <source>Parametri su snimljeni u:<byte value="xd"/></source>
        <translation>The settings were saved in:<byte value="xd"/></translation>
    </message>
    <message>
        <source>Broj bitova</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Analizator %1</source>
        <translation>Analyser %1</translation>
    </message>
    <message>
        <source>Novi analizator (%1)</source>
        <translation>New analyser (%1)</translation>
    </message>
    <message>
        <source>&amp;Analizator:</source>
        <translation>&amp;Analyser:</translation>
    </message>
    <message>
        <source>&amp;Protokol:</source>
        <translation>&amp;Protocol:</translation>
    </message>
    <message>
        <source>Kako analizator šalje rezultate: Hitachi 902 ili ASTM (E1381/E1394).</source>
        <translation>How the analyser sends its results: Hitachi 902 or ASTM (E1381/E1394).</translation>
    </message>
</context>
<context>
    <name>TfrmPodesavanjeStampe</name>
    <message>
        <source>Podešavanje štampe</source>
        <translation>Print settings</translation>
    </message>
    <message>
        <source>Zaglavlje 1:</source>
        <translation>Header 1:</translation>
    </message>
    <message>
        <source>Font zaglavlja 1:</source>
        <translation>Font of header 1:</translation>
    </message>
    <message>
        <source>Izgled fonta</source>
        <translation>Font style</translation>
    </message>
    <message>
        <source>Veličina:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Zaglavlje 2:</source>
        <translation>Header 2:</translation>
    </message>
    <message>
        <source>Font zaglavlja 2:</source>
        <translation>Font of header 2:</translation>
    </message>
    <message>
        <source>Zaglavlje 3:</source>
        <translation>Header 3:</translation>
    </message>
    <message>
        <source>Font zaglavlja 3:</source>
        <translation>Font of header 3:</translation>
    </message>
    <message>
        <source>Podešavanje visine podnožja:</source>
        <translation>Height of the footer:</translation>
    </message>
    <message>
        <source>Štampaj rezultat na jednom listu</source>
        <translation>Print each result on a sheet of its own</translation>
    </message>
    <message>
        <source>Kad je ova kućica otkačena štampaćete jedan
rezultat na jednom listu. Inače program će
smestiti koliko može rezultata na jedan list.</source>
        <translation>When this box is ticked, each result is printed
on a sheet of its own. Otherwise the program
puts as many results on a sheet as fit.</translation>
    </message>
    <message>
        <source>Štampaj footer</source>
        <translation>Print the footer</translation>
    </message>
    <message>
        <source>Kad je ova kućica otkačena štampaćete polja za
potpis laboranta i načelnika.</source>
        <translation>When this box is ticked, the fields for the
signatures of the technician and the head are printed.</translation>
    </message>
    <message>
        <source>Štampaj sve</source>
        <translation>Print all</translation>
    </message>
    <message>
        <source>Kad je ova kućica otkačena štampaćete sve 
rezultate bez obzira da li ste ih obeležili.</source>
        <translation>When this box is ticked, all results are 
printed whether they are marked or not.</translation>
    </message>
    <message>
        <source>Kad je ova kućica otkačena štampaćete referentne vrednosti.</source>
        <translation>When this box is ticked, the reference ranges are printed.</translation>
    </message>
    <message>
        <source>Dizajn
[F2]</source>
        <translation>Design
[F2]</translation>
    </message>
    <message>
        <source>Pregled
[F3]</source>
        <translation>Preview
[F3]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Štampaj granične vrednosti</source>
        <translation>Print the reference ranges</translation>
    </message>
    <message>
        <source>Šablon %1 nije učitan.</source>
        <translation>The template %1 was not read.</translation>
    </message>
    <message>
        <source>Ne mogu da izađem, molim vas uđite u dizajn, učitajte StampanjeRezultata.frf i izađite</source>
        <translation>Cannot close; please open the designer, load StampanjeRezultata.frf and leave it</translation>
    </message>
</context>
<context>
    <name>TfrmPorukaPriZatvaranju</name>
    <message>
        <source>Laboratorijski informacioni sistem</source>
        <translation>Laboratory information system</translation>
    </message>
    <message>
        <source>Molim vas sačekajte.</source>
        <translation>Please wait.</translation>
    </message>
</context>
<context>
    <name>TfrmPrazanId</name>
    <message>
        <source>Dobio sam pacijenta sa praznim identifikacionim brojem!</source>
        <translation>A patient came without an identification number!</translation>
    </message>
    <message>
        <source>Identifikacioni broj ne može ostati prazan!</source>
        <translation>The identification number cannot stay empty!</translation>
    </message>
    <message>
        <source>Promenite identifikacioni broj u:</source>
        <translation>Change the identification number to:</translation>
    </message>
    <message>
        <source>Rezultati uzorka:</source>
        <translation>Results of the sample:</translation>
    </message>
    <message>
        <source>&amp;U redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Identifikacioni broj ne može biti prazan!</source>
        <translation>The identification number cannot be empty!</translation>
    </message>
    <message>
        <source>Došlo je do greške u proc. btnOkClick, podaci nisu prebaceni. Molim vas pokušajte ponovo ili kontaktirajte Vilora</source>
        <translation>An error occurred in btnOkClick; the data were not moved. Please try again or contact Vilor</translation>
    </message>
</context>
<context>
    <name>TfrmPregledStampe</name>
    <message>
        <source>Pregled štampe</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Prethodna strana
[F5]</source>
        <translation>Previous page
[F5]</translation>
    </message>
    <message>
        <source>Sledeća strana
[F6]</source>
        <translation>Next page
[F6]</translation>
    </message>
    <message>
        <source>Štampaj
[F7]</source>
        <translation>Print
[F7]</translation>
    </message>
    <message>
        <source>Sačuvaj PDF</source>
        <translation>Save PDF</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Uvećanje</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Cela širina</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Pregled štampe – %1</source>
        <translation>Print preview – %1</translation>
    </message>
    <message>
        <source>Strana %1 od %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>TfrmPretraga</name>
    <message>
        <source>Velmar – pretraga rezultata (Vilor)</source>
        <translation>Velmar – search of the results (Vilor)</translation>
    </message>
    <message>
        <source>Identifikacioni broj:</source>
        <translation>Identification number:</translation>
    </message>
    <message>
        <source>Unesite identifikacioni broj pacijenta <byte value="xd"/>za pretragu</source>
        <translation>Enter the patient&apos;s identification number </translation>
    </message>
    <message>
        <source>Ime:</source>
        <translation>First name:</translation>
    </message>
    <message>
        <source>Unesite ime pacijenta za pretragu</source>
        <translation>Enter the patient&apos;s first name to search for</translation>
    </message>
    <message>
        <source>Prezime:</source>
        <translation>Last name:</translation>
    </message>
    <message>
        <source>Unesite prezime pacijenta za pretragu</source>
        <translation>Enter the patient&apos;s last name to search for</translation>
    </message>
    <message>
        <source>Datum rođenja od:</source>
        <translation>Date of birth from:</translation>
    </message>
    <message>
        <source>Unesite od kog datuma rođenja želite da pretražujete</source>
        <translation>Enter the earliest date of birth to search for</translation>
    </message>
    <message>
        <source>Do datuma:</source>
        <translation>To date:</translation>
    </message>
    <message>
        <source>Unesite do kog datuma rođenja želite da pretražujete</source>
        <translation>Enter the latest date of birth to search for</translation>
    </message>
    <message>
        <source>Očisti [F9]</source>
        <translation>Clear [F9]</translation>
    </message>
    <message>
        <source>Prethodni
[F5]</source>
        <translation>Previous
[F5]</translation>
    </message>
    <message>
        <source>Sledeći
[F6]</source>
        <translation>Next
[F6]</translation>
    </message>
    <message>
        <source>Pretraga
[F7]</source>
        <translation>Search
[F7]</translation>
    </message>
    <message>
        <source>Kliknite na dugme da biste filtrilali bazu po uslovima pretrage</source>
        <translation>Click to filter the data by the search conditions</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Ime</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Prezime</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Identifikacioni broj</source>
        <translation>Identification number</translation>
    </message>
    <message>
        <source>Pol</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Datum rođenja</source>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>Štampaj</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Datum nije valjano unesen!</source>
        <translation>The date is not valid!</translation>
    </message>
</context>
<context>
    <name>TfrmPrijava</name>
    <message>
        <source>Prijava</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Šifra korisnika:</source>
        <translation>User code:</translation>
    </message>
    <message>
        <source>Lozinka ili PIN:</source>
        <translation>Password or PIN:</translation>
    </message>
    <message>
        <source>&amp;Prijavi se</source>
        <translation>&amp;Sign in</translation>
    </message>
    <message>
        <source>&amp;Odustani</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Ko radi za ovim računarom? Prijavite se.</source>
        <translation>Who is working at this computer? Please sign in.</translation>
    </message>
    <message>
        <source>Program je zaključan. Rezultati se i dalje primaju; prijavite se da biste nastavili.</source>
        <translation>The program is locked. Results are still being received; sign in to continue.</translation>
    </message>
    <message>
        <source>Promena korisnika</source>
        <translation>Switch user</translation>
    </message>
    <message>
        <source>Ne mogu da pročitam spisak korisnika: %1</source>
        <translation>Cannot read the list of users: %1</translation>
    </message>
    <message>
        <source>Pogrešna šifra ili PIN, ili korisnik nije aktivan.</source>
        <translation>Wrong code or PIN, or the user is not active.</translation>
    </message>
</context>
<context>
    <name>TfrmProgressArhiviranje</name>
    <message>
        <source>Molim vas sačekajte da se završi proces arhiviranja</source>
        <translation>Please wait until the archiving has finished</translation>
    </message>
</context>
<context>
    <name>TfrmProgressProveraPatVred</name>
    <message>
        <source>Velmar - laboratorijski program za Hitachi 902 - za pomoć se obratite isporučiocu programa</source>
        <translation>Velmar - laboratory program for the Hitachi 902 - for help contact the supplier of the program</translation>
    </message>
    <message>
        <source>Računam patološke vrednosti molim vas sačekajte!</source>
        <translation>Computing the pathological flags, please wait!</translation>
    </message>
    <message>
        <source>Greška u proc. Provera, molim vas javite Viloru</source>
        <translation>Error in Provera, please tell Vilor</translation>
    </message>
</context>
<context>
    <name>TfrmProveraRezultata</name>
    <message>
        <source>Provera rezultata</source>
        <translation>Validation of results</translation>
    </message>
    <message>
        <source>Komentar (nije obavezan):</source>
        <translation>Comment (optional):</translation>
    </message>
    <message>
        <source>Izdaj rezultate odmah posle provere</source>
        <translation>Release the results right after validation</translation>
    </message>
    <message>
        <source>Svi rezultati pacijenta (%1)</source>
        <translation>All results of the patient (%1)</translation>
    </message>
    <message>
        <source>Samo izabrani rezultati (%1)</source>
        <translation>Only the selected results (%1)</translation>
    </message>
    <message>
        <source>Proveri</source>
        <translation>Validate</translation>
    </message>
    <message>
        <source>Otkaži</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Proveri i izdaj</source>
        <translation>Validate and release</translation>
    </message>
</context>
<context>
    <name>TfrmPrviDan</name>
    <message>
        <source>Prvi dan - podešavanje programa</source>
        <translation>First day - program setup</translation>
    </message>
    <message>
        <source>Šifrarnik kanala je prazan: program se prvi put pokreće u ovom folderu. Unesite podatke laboratorije za izveštaje i priključak analizatora. Sve ovo se kasnije menja u prozorima „Podešavanje štampe“, „Podešavanje serijskog porta“ i „Šifrarnik kanala“.</source>
        <translation>The channel code list is empty: the program starts in this folder for the first time. Enter the laboratory&apos;s details for the reports and the analyser&apos;s connection. All of this can be changed later in the windows “Print settings”, “Serial port settings” and “Channel code list”.</translation>
    </message>
    <message>
        <source>Zaglavlje izveštaja</source>
        <translation>Report header</translation>
    </message>
    <message>
        <source>&amp;Laboratorija:</source>
        <translation>&amp;Laboratory:</translation>
    </message>
    <message>
        <source>&amp;Ustanova:</source>
        <translation>&amp;Institution:</translation>
    </message>
    <message>
        <source>&amp;Adresa:</source>
        <translation>&amp;Address:</translation>
    </message>
    <message>
        <source>Analizator</source>
        <translation>Analyser</translation>
    </message>
    <message>
        <source>Serijski &amp;port:</source>
        <translation>Serial &amp;port:</translation>
    </message>
    <message>
        <source>&amp;End-Of-Data Code:</source>
        <translation>&amp;End-Of-Data Code:</translation>
    </message>
    <message>
        <source>Za serijski port korisnik mora biti u grupi dialout.</source>
        <translation>For the serial port the user must be in the group dialout.</translation>
    </message>
    <message>
        <source>&amp;Standardni šifrarnik kanala (disketa 1: glukoza, urea, kreatinin, enzimi, lipidi, ...; referentne opsege unosi laboratorija)</source>
        <translation>S&amp;tandard channel code list (disk set 1: glucose, urea, creatinine, enzymes, lipids, ...; the laboratory enters the reference ranges)</translation>
    </message>
    <message>
        <source>S&amp;nimi</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>&amp;Odustani</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Ne mogu da snimim podešavanje!<byte value="xd"/></source>
        <translation>Cannot save the settings!</translation>
    </message>
    <message>
        <source>Podešavanje je snimljeno u:<byte value="xd"/></source>
        <translation>The settings were saved in:</translation>
    </message>
</context>
<context>
    <name>TfrmRevizija</name>
    <message>
        <source>Revizija izmena</source>
        <translation>Audit trail of changes</translation>
    </message>
    <message>
        <source>Od:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>Do:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>Pacijent:</source>
        <translation>Patient:</translation>
    </message>
    <message>
        <source>Broj uzorka, identifikacioni broj ili deo imena</source>
        <translation>Sample number, identification number or part of the name</translation>
    </message>
    <message>
        <source>Korisnik:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Vrsta:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>&amp;Primeni</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Proveri &amp;lanac</source>
        <translation>Check the &amp;chain</translation>
    </message>
    <message>
        <source>Š&amp;tampaj</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Zatvori</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Vreme</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Korisnik</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Vrsta</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Predmet</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Staro</source>
        <translation>Old</translation>
    </message>
    <message>
        <source>Novo</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Ne mogu da pročitam reviziju: %1</source>
        <translation>Cannot read the audit trail: %1</translation>
    </message>
    <message>
        <source>(svi)</source>
        <translation>(all)</translation>
    </message>
    <message>
        <source>(sve)</source>
        <translation>(all)</translation>
    </message>
    <message>
        <source>Izmena: %1</source>
        <translation>Changes: %1</translation>
    </message>
    <message>
        <source>Lanac revizije je ispravan (%1 zapisa).</source>
        <translation>The audit chain is intact (%1 records).</translation>
    </message>
    <message>
        <source>Lanac revizije je prekinut od zapisa %1: zapisi su menjani, brisani ili umetnuti mimo programa.<byte value="xd"/>(%2)</source>
        <translation>The audit chain is broken from record %1: records were changed, deleted or inserted outside the program.<byte value="xd"/>(%2)</translation>
    </message>
    <message>
        <source>Revizija se ne može štampati: </source>
        <translation>The audit trail cannot be printed: </translation>
    </message>
    <message>
        <source>Nema izmena za izabrane uslove.</source>
        <translation>No changes match the chosen conditions.</translation>
    </message>
</context>
<context>
    <name>TfrmSifrarnikKanala</name>
    <message>
        <source>Šifrarnik kanala</source>
        <translation>Channel code list</translation>
    </message>
    <message>
        <source>Kanal:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>Skraćenica:</source>
        <translation>Abbreviation:</translation>
    </message>
    <message>
        <source>Naziv:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Jedinice:</source>
        <translation>Units:</translation>
    </message>
    <message>
        <source>Redosled štampe:</source>
        <translation>Print order:</translation>
    </message>
    <message>
        <source>Starost:</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>Od:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>Do:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>Žene:</source>
        <translation>Women:</translation>
    </message>
    <message>
        <source>Muškarci:</source>
        <translation>Men:</translation>
    </message>
    <message>
        <source>Komentar:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>Disketa1</source>
        <translation>Disk set 1</translation>
    </message>
    <message>
        <source>Disketa2</source>
        <translation>Disk set 2</translation>
    </message>
    <message>
        <source>Disketa3</source>
        <translation>Disk set 3</translation>
    </message>
    <message>
        <source>Disketa4</source>
        <translation>Disk set 4</translation>
    </message>
    <message>
        <source>Unos i prikaz dodatnih vrednosti [F11]</source>
        <translation>Additional ranges [F11]</translation>
    </message>
    <message>
        <source>Očisti polja [F9]</source>
        <translation>Clear fields [F9]</translation>
    </message>
    <message>
        <source>Prethodni
[F5]</source>
        <translation>Previous
[F5]</translation>
    </message>
    <message>
        <source>Sledeći
[F6]</source>
        <translation>Next
[F6]</translation>
    </message>
    <message>
        <source>Izmeni
[F7]</source>
        <translation>Edit
[F7]</translation>
    </message>
    <message>
        <source>Dodaj
[F8]</source>
        <translation>Add
[F8]</translation>
    </message>
    <message>
        <source>Briši
[F10]</source>
        <translation>Delete
[F10]</translation>
    </message>
    <message>
        <source>Štampaj
[F12]</source>
        <translation>Print
[F12]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Skraćenica</source>
        <translation>Abbreviation</translation>
    </message>
    <message>
        <source>Naziv</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Komentar</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Jedinice</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Disketa</source>
        <translation>Disk set</translation>
    </message>
    <message>
        <source>Redosled štampe</source>
        <translation>Print order</translation>
    </message>
    <message>
        <source>Datoteka </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> ne postoji!</source>
        <translation> does not exist!</translation>
    </message>
    <message>
        <source>Nećete moći unositi jedinice, kreirajte fajl, i unesite ih.</source>
        <translation>Units cannot be entered; create the file and enter them.</translation>
    </message>
    <message>
        <source>Morate uneti početnu vrednost za starost!</source>
        <translation>Enter the age the range starts at!</translation>
    </message>
    <message>
        <source>Morate uneti krajnju vrednost za starost!</source>
        <translation>Enter the age the range ends at!</translation>
    </message>
    <message>
        <source>Morate uneti jedinicu za vreme za starost!</source>
        <translation>Enter the time unit of the age!</translation>
    </message>
    <message>
        <source>Morate uneti referentne vrednosti za žene!</source>
        <translation>Enter the reference range for women!</translation>
    </message>
    <message>
        <source>Morate uneti referentne vrednosti za muškarce!</source>
        <translation>Enter the reference range for men!</translation>
    </message>
    <message>
        <source>Kanal na toj disketi već postoji! Molim vas promenite kanal.</source>
        <translation>The channel already exists on that disk set! Please change the channel.</translation>
    </message>
    <message>
        <source>Uneli ste kanal koji već postoji! Molim vas promenite broj kanala.</source>
        <translation>The channel entered already exists! Please change the channel number.</translation>
    </message>
    <message>
        <source>Kanal koji menjate više ne postoji, promena nije upisana.</source>
        <translation>The channel being changed no longer exists; the change was not written.</translation>
    </message>
    <message>
        <source>Rezultata na ovom kanalu u radnom danu: %1. Oni ostaju sačuvani i biće arhivirani sa brojem kanala, ali se više neće videti u glavnom prozoru.</source>
        <translation>Results on this channel in the working day: %1. They are kept and will be archived with the channel number, but will no longer show in the main window.</translation>
    </message>
    <message>
        <source>Ovim ćete obrisati kanal: </source>
        <translation>This deletes the channel: </translation>
    </message>
    <message>
        <source>Da li ste sigurni?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Prozor ne može da se zatvori trenutno, molim vas sačekajte!</source>
        <translation>The window cannot close right now, please wait!</translation>
    </message>
    <message>
        <source>Mapiranje testova analizatora</source>
        <translation>Analyser test mapping</translation>
    </message>
    <message>
        <source>Delta granica:</source>
        <translation>Delta limit:</translation>
    </message>
    <message>
        <source>Najveća dozvoljena promena prema prethodnom rezultatu pacijenta; prazno: bez delta provere</source>
        <translation>The largest change allowed against the patient&apos;s previous result; empty: no delta check</translation>
    </message>
    <message>
        <source>apsolutno</source>
        <translation>absolute</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Delta period (dana):</source>
        <translation>Delta period (days):</translation>
    </message>
    <message>
        <source>Za delta proveru unesite i granicu i period u danima (ili ostavite oba prazna).</source>
        <translation>For the delta check enter both the limit and the period in days (or leave both empty).</translation>
    </message>
</context>
<context>
    <name>TfrmUnosPodataka</name>
    <message>
        <source>Unos podataka o pacijentima</source>
        <translation>Patient data entry</translation>
    </message>
    <message>
        <source>Prezime:</source>
        <translation>Last name:</translation>
    </message>
    <message>
        <source>Unesite prezime pacijenta</source>
        <translation>Enter the patient&apos;s last name</translation>
    </message>
    <message>
        <source>Ime:</source>
        <translation>First name:</translation>
    </message>
    <message>
        <source>Unesite ime pacijenta</source>
        <translation>Enter the patient&apos;s first name</translation>
    </message>
    <message>
        <source>Identifikacioni broj:</source>
        <translation>Identification number:</translation>
    </message>
    <message>
        <source>Datum rođenja:</source>
        <translation>Date of birth:</translation>
    </message>
    <message>
        <source>Datum rođenja je obavezno uneti</source>
        <translation>The date of birth must be entered</translation>
    </message>
    <message>
        <source>Odelenje i broj protokola:</source>
        <translation>Ward and protocol number:</translation>
    </message>
    <message>
        <source>Pol:</source>
        <translation>Sex:</translation>
    </message>
    <message>
        <source>Komentar:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>&amp;Prikaži datum rođenja</source>
        <translation>&amp;Show the date of birth</translation>
    </message>
    <message>
        <source>Prethodni
[F5]</source>
        <translation>Previous
[F5]</translation>
    </message>
    <message>
        <source>Sledeći
[F6]</source>
        <translation>Next
[F6]</translation>
    </message>
    <message>
        <source>Izmeni
[F7]</source>
        <translation>Edit
[F7]</translation>
    </message>
    <message>
        <source>Kliknite dugme izmeni da biste izmenili podatke za obeleženog pacijenta</source>
        <translation>Click Edit to change the data of the selected patient</translation>
    </message>
    <message>
        <source>Dodaj
[F8]</source>
        <translation>Add
[F8]</translation>
    </message>
    <message>
        <source>Kliknite dugme dodaj ako želite da dodate novog pacijenta</source>
        <translation>Click Add to add a new patient</translation>
    </message>
    <message>
        <source>Očisti polja [F9]</source>
        <translation>Clear fields [F9]</translation>
    </message>
    <message>
        <source>Briši
[F10]</source>
        <translation>Delete
[F10]</translation>
    </message>
    <message>
        <source>Zatvori
[ESC]</source>
        <translation>Close
[ESC]</translation>
    </message>
    <message>
        <source>Ne mogu da otvorim ADODSPacijenti!</source>
        <translation>Cannot open ADODSPacijenti!</translation>
    </message>
    <message>
        <source>Pacijent nije upisan: baza podataka nije prihvatila upis. Podaci su ostali u poljima, pokušajte ponovo.</source>
        <translation>The patient was not written: the database refused it. The data stay in the fields; try again.</translation>
    </message>
    <message>
        <source>Izmena nije upisana: baza podataka nije prihvatila upis. Podaci su ostali u poljima, pokušajte ponovo.</source>
        <translation>The change was not written: the database refused it. The data stay in the fields; try again.</translation>
    </message>
    <message>
        <source>Pacijent nije obrisan: baza podataka nije prihvatila brisanje. Pokušajte ponovo.</source>
        <translation>The patient was not deleted: the database refused it. Try again.</translation>
    </message>
    <message>
        <source>Unesite identifikacioni broj pacijenta.<byte value="xd"/>Ne mogu da postoje dva pacijenta sa istim identifikacionim brojem, i identifikacioni broj ne može ostati prazan.</source>
        <translation>Enter the patient&apos;s identification number.<byte value="xd"/>Two patients cannot have the same identification number, and the identification number cannot stay empty.</translation>
    </message>
    <message>
        <source>Ovim ćete obrisati pacijenta: </source>
        <translation>This deletes the patient: </translation>
    </message>
    <message>
        <source>Da li ste sigurni?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>JMBG:</source>
        <translation>Personal no. (JMBG):</translation>
    </message>
    <message>
        <source>Jedinstveni matični broj građana (13 cifara), nije obavezan</source>
        <translation>Unique master citizen number (13 digits), optional</translation>
    </message>
</context>
<context>
    <name>TfrmUpozorenjeKontrole</name>
    <message>
        <source>Napomena</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Potvrdi</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <source>Kontrola van granica: </source>
        <translation>Control out of limits: </translation>
    </message>
    <message>
        <source>nedodeljena kontrola</source>
        <translation>unassigned control</translation>
    </message>
    <message>
        <source> i još </source>
        <translation> and </translation>
    </message>
    <message>
        <source>Upišite napomenu uz potvrdu (na primer šta je urađeno).</source>
        <translation>Enter a note with the acknowledgement (for example what was done).</translation>
    </message>
    <message>
        <source>Potvrda nije upisana: </source>
        <translation>The acknowledgement was not written: </translation>
    </message>
    <message>
        <source>, disketa </source>
        <translation>, disk set </translation>
    </message>
    <message>
        <source>, kanal </source>
        <translation>, channel </translation>
    </message>
</context>
<context>
    <name>Velmar</name>
    <message>
        <source>Nepoznata greška</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>YUDlg</name>
    <message>
        <source>&amp;Da</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Ne</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>&amp;U redu</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Odustani</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Pre&amp;kini</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>Pono&amp;vi</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>&amp;Ignoriši</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>Uve&amp;k</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>Uvek N&amp;e</source>
        <translation>N&amp;o to All</translation>
    </message>
    <message>
        <source>Uvek D&amp;a</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>&amp;Pomoć</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Upozorenje</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Greška</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Obaveštenje</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Pitanje</source>
        <translation>Question</translation>
    </message>
</context>
<context>
    <name>Zelvan</name>
    <message>
        <source><byte value="xd"/>Koriste se podrazumevani parametri porta.</source>
        <translation><byte value="xd"/>The default port settings are used.</translation>
    </message>
</context>
<context>
    <name>ZelvanSettings</name>
    <message>
        <source>Datoteka %1 sadrži nepoznate vrednosti (%2); za njih se koriste podrazumevane.</source>
        <translation>The file %1 holds unknown values (%2); the defaults are used for them.</translation>
    </message>
    <message>
        <source><byte value="xd"/>Koristi se %1 ms.</source>
        <translation><byte value="xd"/>Using %1 ms.</translation>
    </message>
    <message>
        <source>Vreme odziva u datoteci VremeOdziva.txt (&quot;%1&quot;) nije ispravno, dozvoljeno je od 0 do %2 ms!<byte value="xd"/>Koristi se %3 ms.</source>
        <translation>The answer delay in VremeOdziva.txt (&quot;%1&quot;) is not valid; 0 to %2 ms is allowed!<byte value="xd"/>Using %3 ms.</translation>
    </message>
    <message>
        <source>Datoteka %1 sadrži nepoznat protokol (%2); koristi se Hitachi 902.</source>
        <translation>The file %1 names an unknown protocol (%2); Hitachi 902 is used.</translation>
    </message>
</context>
</TS>
