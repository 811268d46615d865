-- "No flag" is the empty text on every path; items that earlier runs left with NULL get it,
-- so a re-evaluation does not rewrite them all once more.
UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = '' WHERE SRT_CosPatVred IS NULL;
UPDATE tblDupliraniIdentNoStavke SET DIS_CosPatVred = '' WHERE DIS_CosPatVred IS NULL;
UPDATE tblPrazanIdentNoStavke SET PIS_CosPatVred = '' WHERE PIS_CosPatVred IS NULL;
