-- Zirevor902.mdb: the working database of Velmar. It holds one working day of patients
-- and results, the two holding areas for result sets with a duplicate or empty
-- identification number, and the reference data (channels, reference ranges, alarms).
--
-- Types: auto-numbers are INTEGER PRIMARY KEY AUTOINCREMENT; Yes/No columns are
-- integers 0/1; dates are ISO text in local time ('YYYY-MM-DD', with time
-- 'YYYY-MM-DD HH:MM:SS.SSS'). Identification numbers compare without regard to letter
-- case (the duplicate check and the patient join rely on it).

CREATE TABLE tblPacijenti (
    PAC_CdiPacijenti     INTEGER PRIMARY KEY AUTOINCREMENT,
    PAC_CosIdentNo       VARCHAR(50) COLLATE NOCASE,
    PAC_DssIme           VARCHAR(50),
    PAC_DssPrezime       VARCHAR(50),
    PAC_DssPol           VARCHAR(10),
    PAC_DssOdelenje      VARCHAR(50),
    PAC_VldDatumRodjenja DATE,
    PAC_DssKomentar      TEXT,
    PAC_VldDatum         DATE DEFAULT (date('now', 'localtime')),
    PAC_OplStampaj       INTEGER NOT NULL DEFAULT 0 CHECK (PAC_OplStampaj IN (0, 1)),
    PAC_StampajDatRodj   INTEGER NOT NULL DEFAULT 0 CHECK (PAC_StampajDatRodj IN (0, 1)),
    Dodatak1             VARCHAR(50),
    Dodatak2             VARCHAR(50)
);
CREATE INDEX ixPacijenti_IdentNo ON tblPacijenti (PAC_CosIdentNo);

CREATE TABLE tblZaglavljeRezultataTestova (
    ZRT_CdiZaglavljeRezultataTestova INTEGER PRIMARY KEY AUTOINCREMENT,
    ZRT_VldDatum       DATE DEFAULT (date('now', 'localtime')),
    ZRT_CosFrame       VARCHAR(50),
    ZRT_CosFunctionChr VARCHAR(50),
    ZRT_CosSampleNo    VARCHAR(50),
    ZRT_CosPositionNo  VARCHAR(50),
    ZRT_CosIdentNo     VARCHAR(50) COLLATE NOCASE,
    ZRT_CosResultCount VARCHAR(50),
    Dodatak1           VARCHAR(50),
    Dodatak2           VARCHAR(50)
);
CREATE INDEX ixZRT_IdentNo ON tblZaglavljeRezultataTestova (ZRT_CosIdentNo);

CREATE TABLE tblStavkeRezultataTestova (
    SRT_CdiStavkeRezulataTestova     INTEGER PRIMARY KEY AUTOINCREMENT,
    SRT_CdiZaglavljeRezultataTestova INTEGER,
    SRT_CosKanal     VARCHAR(50),
    SRT_CosRezultat  VARCHAR(50),
    SRT_CosAlarm     VARCHAR(50),
    SRT_CosPatVred   VARCHAR(2),
    SRT_OpiDisketa   INTEGER,
    SRT_DssPrioritet VARCHAR(10),
    SRT_OplZaStampu  INTEGER NOT NULL DEFAULT 1 CHECK (SRT_OplZaStampu IN (0, 1)),
    SRT_VltVreme     DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')),
    Dodatak1         VARCHAR(50),
    Dodatak2         VARCHAR(50)
);
CREATE INDEX ixSRT_Zaglavlje ON tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova);
CREATE INDEX ixSRT_KanalDisketa ON tblStavkeRezultataTestova (SRT_CosKanal, SRT_OpiDisketa);

CREATE TABLE tblSifrarnikKanala (
    SFK_CdiSifrarnikKanala INTEGER PRIMARY KEY AUTOINCREMENT,
    SFK_OpiDisketa         INTEGER,
    SFK_CosKanal           VARCHAR(50),
    SFK_CosSkracenica      VARCHAR(50),
    SFK_DssNaziv           VARCHAR(50),
    SFK_DssKomentar        TEXT,
    SFK_CosJedinice        VARCHAR(50),
    SFK_VldDatum           DATE,
    SFK_NuiRedosledStampe  DOUBLE,
    SFK_VlnMin             DOUBLE,
    SFK_VlnMax             DOUBLE,
    Dodatak1               VARCHAR(50),
    Dodatak2               VARCHAR(50)
);
CREATE INDEX ixSFK_DisketaKanal ON tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal);

CREATE TABLE tblMaxMinVrednosti (
    MAX_CdiMaxMin          INTEGER PRIMARY KEY AUTOINCREMENT,
    MAX_CdiSifrarnikKanala INTEGER,
    MAX_NusStarostOd       DOUBLE,
    MAX_VldVremeStarostOd  VARCHAR(50),
    MAX_NusStarostDo       DOUBLE,
    MAX_VldVremeStarostDo  VARCHAR(50),
    MAX_NusZeneOd          DOUBLE,
    MAX_NusZeneDo          DOUBLE,
    MAX_NusMuskarciOd      DOUBLE,
    MAX_NusMuskarciDo      DOUBLE,
    MAX_DssVreme           VARCHAR(50)
);
CREATE INDEX ixMAX_Kanal ON tblMaxMinVrednosti (MAX_CdiSifrarnikKanala);

CREATE TABLE tblAlarmi (
    ARI_CdiAlarmi    INTEGER PRIMARY KEY AUTOINCREMENT,
    ARI_CdsAlarm     VARCHAR(50) COLLATE NOCASE,
    ARI_DssIme       VARCHAR(50),
    ARI_CdsPrioritet VARCHAR(50)
);
-- One row per code: the items join to it, and a second row for a code would show and
-- archive each item of that code twice.
CREATE UNIQUE INDEX ixARI_Alarm ON tblAlarmi (ARI_CdsAlarm);
-- The analyser's data alarm is one character per item. The delivered list names each
-- letter plainly; a laboratory loads its own names with velmar-folder --alarms.
INSERT INTO tblAlarmi (ARI_CdsAlarm, ARI_DssIme, ARI_CdsPrioritet) VALUES
    ('A', 'Alarm A', ''),
    ('B', 'Alarm B', ''),
    ('C', 'Alarm C', ''),
    ('D', 'Alarm D', ''),
    ('E', 'Alarm E', ''),
    ('F', 'Alarm F', ''),
    ('G', 'Alarm G', ''),
    ('H', 'Alarm H', ''),
    ('I', 'Alarm I', ''),
    ('J', 'Alarm J', ''),
    ('K', 'Alarm K', ''),
    ('L', 'Alarm L', ''),
    ('M', 'Alarm M', ''),
    ('N', 'Alarm N', ''),
    ('O', 'Alarm O', ''),
    ('P', 'Alarm P', ''),
    ('Q', 'Alarm Q', ''),
    ('R', 'Alarm R', ''),
    ('S', 'Alarm S', ''),
    ('T', 'Alarm T', ''),
    ('U', 'Alarm U', ''),
    ('V', 'Alarm V', ''),
    ('W', 'Alarm W', ''),
    ('X', 'Alarm X', ''),
    ('Y', 'Alarm Y', ''),
    ('Z', 'Alarm Z', '');

CREATE TABLE tblDupliraniIdentNoZaglavlje (
    DIZ_CdiDupliraniIdentNoZaglavlje INTEGER PRIMARY KEY AUTOINCREMENT,
    DIZ_VldDatum       DATE DEFAULT (date('now', 'localtime')),
    DIZ_CosFrame       VARCHAR(50),
    DIZ_CosFunctionChr VARCHAR(50),
    DIZ_CosSampleNo    VARCHAR(50),
    DIZ_CosPositionNo  VARCHAR(50),
    DIZ_CosIdentNo     VARCHAR(50) COLLATE NOCASE,
    DIZ_CosResultCount VARCHAR(50)
);
CREATE INDEX ixDIZ_IdentNo ON tblDupliraniIdentNoZaglavlje (DIZ_CosIdentNo);

CREATE TABLE tblDupliraniIdentNoStavke (
    DIS_CdiDupliraniIdentNoStavke    INTEGER PRIMARY KEY AUTOINCREMENT,
    DIS_CdiDupliraniIdentNoZaglavlje INTEGER,
    DIS_CosKanal     VARCHAR(50),
    DIS_CosRezultat  VARCHAR(50),
    DIS_CosAlarm     VARCHAR(50),
    DIS_CosPatVred   VARCHAR(2),
    DIS_OpiDisketa   INTEGER,
    DIS_DssPrioritet VARCHAR(10),
    Dodatak1         VARCHAR(50),
    Dodatak2         VARCHAR(50)
);
CREATE INDEX ixDIS_Zaglavlje ON tblDupliraniIdentNoStavke (DIS_CdiDupliraniIdentNoZaglavlje);

CREATE TABLE tblPrazanIdentNoZaglavlje (
    PIZ_CdiZaglavljeRezultataTestova INTEGER PRIMARY KEY AUTOINCREMENT,
    PIZ_VldDatum       DATE DEFAULT (date('now', 'localtime')),
    PIZ_CosFrame       VARCHAR(50),
    PIZ_CosFunctionChr VARCHAR(50),
    PIZ_CosSampleNo    VARCHAR(50),
    PIZ_CosPositionNo  VARCHAR(50),
    PIZ_CosIdentNo     VARCHAR(50) COLLATE NOCASE,
    PIZ_CosResultCount VARCHAR(50)
);

-- Has a key of its own, so that a single held item can be addressed.
CREATE TABLE tblPrazanIdentNoStavke (
    PIS_CdiPrazanIdentNoStavke       INTEGER PRIMARY KEY AUTOINCREMENT,
    PIS_CdiZaglavljeRezultataTestova INTEGER,
    PIS_CosKanal     VARCHAR(50),
    PIS_CosRezultat  VARCHAR(50),
    PIS_CosAlarm     VARCHAR(50),
    PIS_CosPatVred   VARCHAR(2),
    PIS_OpiDisketa   INTEGER,
    PIS_DssPrioritet VARCHAR(10),
    PIS_OplZaStampu  INTEGER NOT NULL DEFAULT 1 CHECK (PIS_OplZaStampu IN (0, 1)),
    PIS_VltVreme     DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))
);
CREATE INDEX ixPIS_Zaglavlje ON tblPrazanIdentNoStavke (PIS_CdiZaglavljeRezultataTestova);

-- Intake bookkeeping: the highest Buffer.mdb row whose message has been handled and
-- committed here. It is written in the same transaction as the message's results, so
-- after a crash a buffer row is either still to be taken or already stored, never both.
-- It returns to 0 when Buffer.mdb is replaced by its empty template.
CREATE TABLE tblPrijemBuffer (
    PRB_Cdi             INTEGER PRIMARY KEY CHECK (PRB_Cdi = 1),
    PRB_CdiBufferZadnji INTEGER NOT NULL DEFAULT 0
);
INSERT INTO tblPrijemBuffer (PRB_Cdi, PRB_CdiBufferZadnji) VALUES (1, 0);

-- Transfers of the day into Arhiva.mdb. A transfer is announced here, with the highest keys
-- of the three day tables, before anything is copied. The archive records the transfer in
-- the transaction that copies the rows; then the day rows up to these keys are deleted and
-- the transfer is marked complete in one transaction here. An announced transfer that is
-- not complete is finished at the next start when the archive holds it, and dropped when
-- it does not. Only transfers announced here are ever finished against this file.
CREATE TABLE tblPrenosUArhivu (
    PUA_CosPrenos       VARCHAR(50) PRIMARY KEY,
    PUA_CdiPacijentiMax INTEGER NOT NULL,
    PUA_CdiZaglavljeMax INTEGER NOT NULL,
    PUA_CdiStavkeMax    INTEGER NOT NULL,
    PUA_VltPocetak      DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')),
    PUA_OplZavrsen      INTEGER NOT NULL DEFAULT 0 CHECK (PUA_OplZavrsen IN (0, 1)),
    PUA_VltZavrsen      DATETIME
);

-- Every range row with its age interval in days.
-- Units: "dana" 1 day, "nedelja" 7 days, "meseci" 30.4375 days and "godina" 365.25 days
-- (the mean month and year of the Gregorian calendar, so that twelve months make a year).
-- The unit word is compared without regard to letter case and surrounding blanks; a row
-- with an unknown unit has no interval (NULL) and so covers no age.
CREATE VIEW qryDani AS
SELECT s.SFK_OpiDisketa, s.SFK_CdiSifrarnikKanala, m.MAX_CdiMaxMin,
       m.MAX_NusZeneOd, m.MAX_NusZeneDo, m.MAX_NusMuskarciOd, m.MAX_NusMuskarciDo,
       m.MAX_NusStarostOd * (CASE lower(trim(m.MAX_VldVremeStarostOd))
           WHEN 'dana' THEN 1.0 WHEN 'nedelja' THEN 7.0
           WHEN 'meseci' THEN 30.4375 WHEN 'godina' THEN 365.25 END) AS DanaOd,
       m.MAX_NusStarostDo * (CASE lower(trim(m.MAX_VldVremeStarostDo))
           WHEN 'dana' THEN 1.0 WHEN 'nedelja' THEN 7.0
           WHEN 'meseci' THEN 30.4375 WHEN 'godina' THEN 365.25 END) AS DanaDo
FROM tblSifrarnikKanala s
INNER JOIN tblMaxMinVrednosti m ON s.SFK_CdiSifrarnikKanala = m.MAX_CdiSifrarnikKanala;

-- One age-independent range per channel that has ranges: the span of all its age bands,
-- the lowest lower limit and the highest upper limit for each sex. A value inside it is
-- normal at some age, so a patient of unknown age is never flagged for an age he may not
-- have. GROUP BY guarantees at most one row per channel.
CREATE VIEW qryMinMaxRefVredZaArhivu AS
SELECT m.MAX_CdiSifrarnikKanala,
       MIN(m.MAX_NusZeneOd) AS ZeneOd, MAX(m.MAX_NusZeneDo) AS ZeneDo,
       MIN(m.MAX_NusMuskarciOd) AS MuskarciOd, MAX(m.MAX_NusMuskarciDo) AS MuskarciDo,
       s.SFK_CosJedinice
FROM tblMaxMinVrednosti m
INNER JOIN tblSifrarnikKanala s ON s.SFK_CdiSifrarnikKanala = m.MAX_CdiSifrarnikKanala
GROUP BY m.MAX_CdiSifrarnikKanala;

-- Age of a patient in whole days, as the evaluation computes it (today in local time).
-- Used below as: CAST(abs(julianday(date('now','localtime')) - julianday(birth date)) AS INTEGER)

-- The printable items of the patients: filter with
--   WHERE ZRT_CosIdentNo = :PAC_CosIdentNo AND PAC_VldDatumRodjenja = :PAC_VldDatumRodjenja
-- Zene and Muskarci are the range at the patient's age as "lower - upper" (empty when no
-- band covers the age); Jedinice is the channel's unit as entered.
CREATE VIEW qryZaStampu AS
SELECT s.SFK_CdiSifrarnikKanala, i.SRT_CosPatVred, i.SRT_CosKanal, i.SRT_OpiDisketa,
       h.ZRT_CosIdentNo, s.SFK_CosSkracenica, s.SFK_DssNaziv, i.SRT_CosRezultat,
       i.SRT_DssPrioritet, i.SRT_CosAlarm,
       CASE WHEN m.MAX_CdiMaxMin IS NULL THEN ''
            ELSE ifnull(CAST(m.MAX_NusZeneOd AS TEXT), '') || ' - ' ||
                 ifnull(CAST(m.MAX_NusZeneDo AS TEXT), '') END AS Zene,
       CASE WHEN m.MAX_CdiMaxMin IS NULL THEN ''
            ELSE ifnull(CAST(m.MAX_NusMuskarciOd AS TEXT), '') || ' - ' ||
                 ifnull(CAST(m.MAX_NusMuskarciDo AS TEXT), '') END AS Muskarci,
       s.SFK_NuiRedosledStampe, ifnull(s.SFK_CosJedinice, '') AS Jedinice,
       p.PAC_VldDatumRodjenja, i.SRT_CdiStavkeRezulataTestova
FROM tblStavkeRezultataTestova i
INNER JOIN tblZaglavljeRezultataTestova h
        ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova
INNER JOIN tblSifrarnikKanala s
        ON s.SFK_CosKanal = i.SRT_CosKanal AND s.SFK_OpiDisketa = i.SRT_OpiDisketa
LEFT JOIN tblPacijenti p ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo
LEFT JOIN tblMaxMinVrednosti m ON m.MAX_CdiMaxMin = (
    SELECT d.MAX_CdiMaxMin FROM qryDani d
    WHERE d.SFK_CdiSifrarnikKanala = s.SFK_CdiSifrarnikKanala
      AND d.DanaOd <= CAST(abs(julianday(date('now', 'localtime')) - julianday(p.PAC_VldDatumRodjenja)) AS INTEGER)
      AND d.DanaDo >= CAST(abs(julianday(date('now', 'localtime')) - julianday(p.PAC_VldDatumRodjenja)) AS INTEGER)
    ORDER BY d.MAX_CdiMaxMin LIMIT 1)
WHERE i.SRT_OplZaStampu = 1;

-- One row per result item to archive: items of headers whose identification number has a
-- patient, whose channel is in the code list of the item's disk set. The MAX_Nus columns
-- are the first range row (lowest key, the order in which the evaluation meets them) whose
-- age band holds the patient's age; they are NULL when no band holds it.
CREATE VIEW qryZaArhiviranjeFinal AS
SELECT i.SRT_CosPatVred, i.SRT_OpiDisketa, h.ZRT_CosIdentNo, s.SFK_CosSkracenica,
       s.SFK_DssNaziv, i.SRT_CosRezultat, i.SRT_DssPrioritet, p.PAC_StampajDatRodj,
       m.MAX_NusZeneOd, m.MAX_NusZeneDo, m.MAX_NusMuskarciOd, m.MAX_NusMuskarciDo,
       s.SFK_CosJedinice, a.ARI_DssIme, s.SFK_CdiSifrarnikKanala, s.SFK_NuiRedosledStampe,
       i.SRT_CdiStavkeRezulataTestova, h.ZRT_CdiZaglavljeRezultataTestova, p.PAC_CdiPacijenti
FROM tblStavkeRezultataTestova i
INNER JOIN tblZaglavljeRezultataTestova h
        ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova
INNER JOIN tblPacijenti p ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo
INNER JOIN tblSifrarnikKanala s
        ON s.SFK_CosKanal = i.SRT_CosKanal AND s.SFK_OpiDisketa = i.SRT_OpiDisketa
LEFT JOIN tblAlarmi a ON a.ARI_CdsAlarm = i.SRT_CosAlarm
LEFT JOIN tblMaxMinVrednosti m ON m.MAX_CdiMaxMin = (
    SELECT d.MAX_CdiMaxMin FROM qryDani d
    WHERE d.SFK_CdiSifrarnikKanala = s.SFK_CdiSifrarnikKanala
      AND d.DanaOd <= CAST(abs(julianday(date('now', 'localtime')) - julianday(p.PAC_VldDatumRodjenja)) AS INTEGER)
      AND d.DanaDo >= CAST(abs(julianday(date('now', 'localtime')) - julianday(p.PAC_VldDatumRodjenja)) AS INTEGER)
    ORDER BY d.MAX_CdiMaxMin LIMIT 1);
