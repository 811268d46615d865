-- The acknowledgement of a critical result travels with it into the archive.
ALTER TABLE ArhivaSRT ADD COLUMN SRT_DssKriticnoJavljeno VARCHAR(100);
ALTER TABLE ArhivaSRT ADD COLUMN SRT_DssKriticnoJavio VARCHAR(100);
ALTER TABLE ArhivaSRT ADD COLUMN SRT_VltKriticnoPotvrda VARCHAR(23);
ALTER TABLE ArhivaSRT ADD COLUMN SRT_OplKriticnoProcitano INTEGER;
