-- The one place that counts: a header's value comes (+1) or goes (-1) by a row written into
-- this view. The counts stay exact, so a value no header carries any more is dropped.
CREATE VIEW ArhivaRecnikPromena AS
SELECT ARE_CosKolona, ARE_DssVrednost, ARE_NuiBroj FROM ArhivaRecnik WHERE false
