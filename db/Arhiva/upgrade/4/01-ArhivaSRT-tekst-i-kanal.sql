-- Every result as it was written in the day ("<5", "5,1", "abc"), beside its number, and
-- the channel it was measured on, which names it when the channel has left the code list.
-- Rows archived before this version keep what they have: no text, no channel.
ALTER TABLE ArhivaSRT ADD COLUMN SRT_CosRezultatTekst TEXT;
ALTER TABLE ArhivaSRT ADD COLUMN SRT_CosKanal VARCHAR(50);
