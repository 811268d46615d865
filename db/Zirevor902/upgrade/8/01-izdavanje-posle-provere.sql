-- Release of results after validation. A header goes primljen -> proveren (every item of it
-- validated) -> izdat (released); who validated and released it, when, and the reviewer's
-- comment stay on it. ZRT_OplIspravljen: results changed after a release, so the next report
-- says it corrects an earlier one. SRT_OplProvereno: the item has been validated.
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_DssStanje TEXT NOT NULL DEFAULT 'primljen';
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_DssProverio TEXT;
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_VltProvereno TEXT;
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_DssIzdao TEXT;
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_VltIzdato TEXT;
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_DssKomentarProvere TEXT;
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_OplIspravljen INTEGER NOT NULL DEFAULT 0
    CHECK (ZRT_OplIspravljen IN (0, 1));
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_OplProvereno INTEGER NOT NULL DEFAULT 0
    CHECK (SRT_OplProvereno IN (0, 1));

-- "Rezultati se izdaju tek posle provere": off until the laboratory turns it on.
CREATE TABLE tblPodesavanjeProvere (
    PPR_Cdi                INTEGER PRIMARY KEY CHECK (PPR_Cdi = 1),
    PPR_OplPosleProvere    INTEGER NOT NULL DEFAULT 0 CHECK (PPR_OplPosleProvere IN (0, 1))
);
INSERT INTO tblPodesavanjeProvere (PPR_Cdi, PPR_OplPosleProvere) VALUES (1, 0);
