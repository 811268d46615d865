-- The analyser each result header came from, also while it waits in a holding area.
-- Headers stored before there were several analysers came from analyser 1.
ALTER TABLE tblZaglavljeRezultataTestova ADD COLUMN ZRT_OpiAnalizator INTEGER NOT NULL DEFAULT 1;
ALTER TABLE tblDupliraniIdentNoZaglavlje ADD COLUMN DIZ_OpiAnalizator INTEGER NOT NULL DEFAULT 1;
ALTER TABLE tblPrazanIdentNoZaglavlje ADD COLUMN PIZ_OpiAnalizator INTEGER NOT NULL DEFAULT 1;
