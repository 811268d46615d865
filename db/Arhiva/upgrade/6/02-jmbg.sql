-- The patient's personal number, so that his earlier results are found across days.
ALTER TABLE ArhivaZRT ADD COLUMN PAC_CosJmbg VARCHAR(13);
CREATE INDEX ixArhivaZRT_Jmbg ON ArhivaZRT (PAC_CosJmbg, ZRT_VldDatum) WHERE PAC_CosJmbg IS NOT NULL;
