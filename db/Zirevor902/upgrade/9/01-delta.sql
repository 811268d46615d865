-- Delta checks: a channel's limit for the change against the same patient's previous
-- result, as an absolute difference ('A') or a percentage of the previous value ('%'),
-- within a number of days. No limit: no check.
ALTER TABLE tblSifrarnikKanala ADD COLUMN SFK_NusDeltaGranica DOUBLE;
ALTER TABLE tblSifrarnikKanala ADD COLUMN SFK_CosDeltaVrsta VARCHAR(1);
ALTER TABLE tblSifrarnikKanala ADD COLUMN SFK_OpiDeltaDani INTEGER;
-- Per item, beside the H/L flag and never mixed into it: 'D' when the change exceeds the
-- channel's limit, '' when checked and within it, NULL when not checked yet; the previous
-- value and its date, and how the patient was recognised ('jmbg', 'ime', 'dvosmisleno',
-- 'nema').
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_CosDelta VARCHAR(1);
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_CosDeltaPrethodni VARCHAR(50);
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_VldDeltaPrethodni DATE;
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_DssDeltaPodudaranje VARCHAR(20);
-- The patient's other samples of the day, found by names and birth date.
CREATE INDEX ixPacijenti_ImeDatum ON tblPacijenti
    (PAC_DssPrezime COLLATE NOCASE, PAC_DssIme COLLATE NOCASE, PAC_VldDatumRodjenja);
