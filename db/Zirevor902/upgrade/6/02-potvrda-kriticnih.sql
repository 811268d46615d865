-- The acknowledgement of a critical result: to whom it was reported, by whom, when, and
-- that the receiver read it back. No time: not acknowledged yet.
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_DssKriticnoJavljeno VARCHAR(100);
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_DssKriticnoJavio VARCHAR(100);
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_VltKriticnoPotvrda VARCHAR(23);
ALTER TABLE tblStavkeRezultataTestova ADD COLUMN SRT_OplKriticnoProcitano INTEGER;
-- The waiting list reads only the few critical items of a day.
CREATE INDEX ixSRT_Kriticni ON tblStavkeRezultataTestova (SRT_CdiStavkeRezulataTestova)
    WHERE SRT_CosPatVred IN ('HH', 'LL');
