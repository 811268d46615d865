-- Arhiva.mdb: earlier working days, written by the transfer and read by the viewer.
-- Dates are ISO text in local time. Identification numbers compare without regard to
-- letter case, as the working database does.

CREATE TABLE ArhivaZRT (
    AZR_Cdi              INTEGER PRIMARY KEY AUTOINCREMENT,
    PAC_CdiPacijenti     INTEGER,
    PAC_CosIdentNo       VARCHAR(50) COLLATE NOCASE,
    PAC_DssIme           VARCHAR(50),
    PAC_DssPrezime       VARCHAR(50),
    ZRT_CosIdentNo       VARCHAR(50) COLLATE NOCASE,
    PAC_DssPol           VARCHAR(50),
    PAC_VldDatumRodjenja DATE,
    PAC_OplStampaj       INTEGER CHECK (PAC_OplStampaj IN (0, 1)),
    -- Only the date: headers and items are written by two statements and the viewer
    -- pairs them by identification number and this date.
    ZRT_VldDatum         DATE DEFAULT (date('now', 'localtime')),
    PAC_StampajDatRodj   INTEGER CHECK (PAC_StampajDatRodj IN (0, 1)),
    PAC_DssKomentar      TEXT,
    PAC_DssOdelenje      VARCHAR(50)
);
CREATE INDEX ixArhivaZRT_IdentDatum ON ArhivaZRT (ZRT_CosIdentNo, ZRT_VldDatum);
CREATE INDEX ixArhivaZRT_Datum ON ArhivaZRT (ZRT_VldDatum);
CREATE INDEX ixArhivaZRT_Prezime ON ArhivaZRT (PAC_DssPrezime COLLATE NOCASE);
CREATE INDEX ixArhivaZRT_Ime ON ArhivaZRT (PAC_DssIme COLLATE NOCASE);

CREATE TABLE ArhivaSRT (
    ASR_Cdi            INTEGER PRIMARY KEY AUTOINCREMENT,
    SRT_CosPatVred     VARCHAR(50),
    SRT_OpiDisketa     INTEGER,
    ZRT_CosIdentNo     VARCHAR(50) COLLATE NOCASE,
    SFK_CosSkracenica  VARCHAR(50),
    SFK_DssNaziv       VARCHAR(50),
    -- A result that is not a number is archived as NULL.
    SRT_CosRezultat    DOUBLE,
    SRT_DssPrioritet   VARCHAR(50),
    MAX_NusZeneOd      DOUBLE,
    MAX_NusZeneDo      DOUBLE,
    MAX_NusMuskarciOd  DOUBLE,
    MAX_NusMuskarciDo  DOUBLE,
    SFK_CosJedinice    VARCHAR(50),
    ARI_DssIme         VARCHAR(50),
    SRT_VldDatum       DATE DEFAULT (date('now', 'localtime'))
);
CREATE INDEX ixArhivaSRT_IdentDatum ON ArhivaSRT (ZRT_CosIdentNo, SRT_VldDatum);

-- One row per transferred day, written in the transaction that copies its rows: the
-- transfer's id (announced in Zirevor902.mdb), the highest keys of the day tables it
-- covered and the numbers of rows it wrote.
CREATE TABLE ArhivaPrenos (
    APR_CosPrenos       VARCHAR(50) PRIMARY KEY,
    APR_CdiPacijentiMax INTEGER NOT NULL,
    APR_CdiZaglavljeMax INTEGER NOT NULL,
    APR_CdiStavkeMax    INTEGER NOT NULL,
    APR_BrojZaglavlja   INTEGER NOT NULL,
    APR_BrojStavki      INTEGER NOT NULL,
    APR_VltVreme        DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))
);

-- The archived items of one archived header: filter with
--   WHERE SRT_VldDatum = :SRT_VldDatumPar AND ZRT_CosIdentNo = :ZRT_CosIdentNoPar
CREATE VIEW qrySRT AS
SELECT ASR_Cdi, ZRT_CosIdentNo, SFK_CosSkracenica, SFK_DssNaziv,
       MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo,
       SFK_CosJedinice, SRT_CosRezultat, ARI_DssIme, SRT_OpiDisketa, SRT_CosPatVred,
       SRT_DssPrioritet, SRT_VldDatum
FROM ArhivaSRT;
