-- The patient's personal number (JMBG), optional: his identity across days, since the
-- sample number repeats daily.
ALTER TABLE tblPacijenti ADD COLUMN PAC_CosJmbg VARCHAR(13);
CREATE INDEX ixPacijenti_Jmbg ON tblPacijenti (PAC_CosJmbg) WHERE PAC_CosJmbg IS NOT NULL;
