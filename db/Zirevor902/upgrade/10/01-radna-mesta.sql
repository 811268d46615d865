-- The intake watermark has one row per workstation (PRB_Cdi, its number from Baza.ini):
-- every workstation on a server reads a local Buffer.mdb of its own, numbered from 1.
CREATE TABLE tblPrijemBuffer_novi (
    PRB_Cdi             INTEGER PRIMARY KEY CHECK (PRB_Cdi >= 1),
    PRB_CdiBufferZadnji INTEGER NOT NULL DEFAULT 0
);
INSERT INTO tblPrijemBuffer_novi (PRB_Cdi, PRB_CdiBufferZadnji)
    SELECT PRB_Cdi, PRB_CdiBufferZadnji FROM tblPrijemBuffer;
DROP TABLE tblPrijemBuffer;
ALTER TABLE tblPrijemBuffer_novi RENAME TO tblPrijemBuffer;
