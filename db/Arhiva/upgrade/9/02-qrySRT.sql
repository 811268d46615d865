-- The viewer reads the delta mark and the critical acknowledgement with the other columns.
DROP VIEW qrySRT;
CREATE VIEW qrySRT AS
SELECT ASR_Cdi, ZRT_CosIdentNo, SFK_CosSkracenica, SFK_DssNaziv,
       MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo,
       SFK_CosJedinice, SRT_CosRezultat, ARI_DssIme, SRT_OpiDisketa, SRT_CosPatVred,
       SRT_DssPrioritet, SRT_VldDatum, SRT_CosRezultatTekst, SRT_CosKanal,
       SRT_CosDelta, SRT_CosDeltaPrethodni, SRT_VldDeltaPrethodni,
       SRT_DssKriticnoJavljeno, SRT_DssKriticnoJavio, SRT_VltKriticnoPotvrda, SRT_OplKriticnoProcitano
FROM ArhivaSRT;
