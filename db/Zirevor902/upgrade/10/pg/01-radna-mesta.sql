-- The intake watermark has one row per workstation (PRB_Cdi, its number from Baza.ini).
ALTER TABLE tblPrijemBuffer DROP CONSTRAINT IF EXISTS tblprijembuffer_prb_cdi_check;
ALTER TABLE tblPrijemBuffer ADD CONSTRAINT tblprijembuffer_prb_cdi_check CHECK (PRB_Cdi >= 1);
