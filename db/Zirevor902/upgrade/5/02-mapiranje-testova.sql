-- The test codes of an analyser whose codes are not the channel numbers of the code list:
-- the code MTE_CosTestKod of analyser MTE_OpiAnalizator is stored as channel MTE_CosKanal.
-- A code without a row here is taken as the channel number itself. Empty codes and
-- channels are refused by the code list window (DMSifrarnik::ProveriMapiranje).
CREATE TABLE tblMapiranjeTestova (
    MTE_CdiMapiranjeTestova INTEGER PRIMARY KEY AUTOINCREMENT,
    MTE_OpiAnalizator       INTEGER NOT NULL CHECK (MTE_OpiAnalizator >= 1),
    MTE_CosTestKod          VARCHAR(50) NOT NULL COLLATE NOCASE,
    MTE_CosKanal            VARCHAR(50) NOT NULL,
    UNIQUE (MTE_OpiAnalizator, MTE_CosTestKod)
);
