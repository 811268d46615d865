-- The run of each control result, so that the Westgard rules that look within a run or
-- across the levels of a run pair only controls that were measured together.
-- KRE_NuiRun: the run's number, rising; KRE_NuiUzorak: how many samples the working
-- database had been given when the result was recorded (DMKontrola compares the next
-- control's count with it to see whether a patient sample came between).
ALTER TABLE tblKontrolniRezultati ADD COLUMN KRE_NuiRun INTEGER;
ALTER TABLE tblKontrolniRezultati ADD COLUMN KRE_NuiUzorak INTEGER;
CREATE INDEX ixKontrolniRezultati_Run ON tblKontrolniRezultati (KRE_NuiRun, KRE_CdiKontrolniMaterijal);
-- A PostgreSQL schema is made by this build at its latest version: no rows of an older
-- version are there to carry over.
