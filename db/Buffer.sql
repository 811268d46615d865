-- Buffer.mdb: the intermediate store between the receiver and the host.
-- One row per complete text received from the analyser, appended by Zelvan and
-- taken oldest first by Velmar. The text is code page 1250 decoded one byte to one
-- character, so every byte of the line comes back unchanged.
CREATE TABLE Buffer (
    BUF_CdiBuffer INTEGER PRIMARY KEY AUTOINCREMENT,
    BUF_DssCode   TEXT
);
