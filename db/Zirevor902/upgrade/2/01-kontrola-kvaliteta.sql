-- Quality control of the control samples. These tables are not day tables: the transfer
-- to the archive leaves them alone, so a material's chart spans months.

-- Control materials: one row per lot of a control; the analyser identifies a material by
-- the position or the sample number it is run under.
CREATE TABLE tblKontrolniMaterijali (
    KMA_CdiKontrolniMaterijal INTEGER PRIMARY KEY AUTOINCREMENT,
    KMA_DssNaziv      VARCHAR(50) NOT NULL DEFAULT '',
    KMA_OpiNivo       INTEGER NOT NULL DEFAULT 1,
    KMA_CosLot        VARCHAR(50) NOT NULL DEFAULT '',
    KMA_VldIstice     DATE,
    KMA_CosPozicija   VARCHAR(50) NOT NULL DEFAULT '',
    KMA_CosSampleNo   VARCHAR(50) NOT NULL DEFAULT '',
    KMA_OplAktivan    INTEGER NOT NULL DEFAULT 1 CHECK (KMA_OplAktivan IN (0, 1)),
    KMA_VldDatum      DATE DEFAULT (date('now', 'localtime'))
);

-- Target mean and SD of a material per disk set and channel, each from its start date on.
CREATE TABLE tblKontrolniCiljevi (
    KCI_CdiKontrolniCilj      INTEGER PRIMARY KEY AUTOINCREMENT,
    KCI_CdiKontrolniMaterijal INTEGER NOT NULL
        REFERENCES tblKontrolniMaterijali (KMA_CdiKontrolniMaterijal) ON DELETE CASCADE,
    KCI_OpiDisketa    INTEGER NOT NULL,
    KCI_CosKanal      VARCHAR(50) NOT NULL,
    KCI_NusSrednja    DOUBLE NOT NULL,
    KCI_NusSD         DOUBLE NOT NULL CHECK (KCI_NusSD > 0),
    KCI_VldOd         DATE NOT NULL,
    UNIQUE (KCI_CdiKontrolniMaterijal, KCI_OpiDisketa, KCI_CosKanal, KCI_VldOd)
);

-- Every control result the intake stored, with the target that applied when it arrived
-- (NULL when the material is unassigned or has no target for the channel yet).
CREATE TABLE tblKontrolniRezultati (
    KRE_CdiKontrolniRezultat  INTEGER PRIMARY KEY AUTOINCREMENT,
    KRE_CdiKontrolniMaterijal INTEGER,
    KRE_CdiZaglavljeRezultataTestova INTEGER,
    KRE_CosIdentNo    VARCHAR(50) NOT NULL DEFAULT '',
    KRE_CosSampleNo   VARCHAR(50) NOT NULL DEFAULT '',
    KRE_CosPositionNo VARCHAR(50) NOT NULL DEFAULT '',
    KRE_OpiDisketa    INTEGER NOT NULL,
    KRE_CosKanal      VARCHAR(50) NOT NULL,
    KRE_CosRezultat   VARCHAR(50),
    KRE_NusVrednost   DOUBLE,
    KRE_CosAlarm      VARCHAR(50) NOT NULL DEFAULT '',
    KRE_NusSrednja    DOUBLE,
    KRE_NusSD         DOUBLE,
    KRE_VltVreme      DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))
);
CREATE INDEX ixKontrolniRezultati_Serija
    ON tblKontrolniRezultati (KRE_CdiKontrolniMaterijal, KRE_CosKanal, KRE_OpiDisketa, KRE_CdiKontrolniRezultat);
CREATE INDEX ixKontrolniRezultati_Kanal
    ON tblKontrolniRezultati (KRE_CosKanal, KRE_OpiDisketa, KRE_CdiKontrolniRezultat);

-- Acknowledgements of rejections: when and what the user wrote.
CREATE TABLE tblKontrolnePotvrde (
    KPO_CdiKontrolnaPotvrda INTEGER PRIMARY KEY AUTOINCREMENT,
    KPO_VltVreme      DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')),
    KPO_DssTekst      TEXT NOT NULL DEFAULT ''
);

-- Westgard rules a control result broke; a rejection stays open until acknowledged.
CREATE TABLE tblKontrolnaKrsenja (
    KKR_CdiKontrolnoKrsenje   INTEGER PRIMARY KEY AUTOINCREMENT,
    KKR_CdiKontrolniRezultat  INTEGER NOT NULL
        REFERENCES tblKontrolniRezultati (KRE_CdiKontrolniRezultat) ON DELETE CASCADE,
    KKR_CosPravilo    VARCHAR(10) NOT NULL,
    KKR_OplOdbacivanje INTEGER NOT NULL CHECK (KKR_OplOdbacivanje IN (0, 1)),
    KKR_CdiKontrolnaPotvrda INTEGER
        REFERENCES tblKontrolnePotvrde (KPO_CdiKontrolnaPotvrda)
);
CREATE INDEX ixKontrolnaKrsenja_Rezultat ON tblKontrolnaKrsenja (KKR_CdiKontrolniRezultat);
CREATE INDEX ixKontrolnaKrsenja_Otvorena ON tblKontrolnaKrsenja (KKR_CdiKontrolnaPotvrda, KKR_OplOdbacivanje);
