-- The laboratory's users and the trail of every change. Both live beside the working day
-- and are not part of what the day close moves into the archive, so they outlast it and
-- go into every copy of this file.

-- KOR_DssSifra: the short code a user types to log in (compared without case);
-- KOR_DssUloga: 'tehnicar', 'lekar' (may validate and release) or 'administrator' (the
--   register refuses any other; a role it does not know counts as the technician's);
-- KOR_DssPin: the salted PBKDF2 hash of the password or PIN, never the PIN itself.
CREATE TABLE tblKorisnici (
    KOR_CdiKorisnik INTEGER PRIMARY KEY AUTOINCREMENT,
    KOR_DssSifra    TEXT NOT NULL COLLATE NOCASE UNIQUE,
    KOR_DssIme      TEXT NOT NULL,
    KOR_DssUloga    TEXT NOT NULL,
    KOR_DssPin      TEXT NOT NULL,
    KOR_BitAktivan  INTEGER NOT NULL DEFAULT 1
);

-- One row per change, never changed or removed. REV_DssHes is the SHA-256 (hex) over the
-- row's own fields and the previous row's hash, so that a row edited, removed or slipped in
-- with the sqlite3 shell breaks the chain from there on.
CREATE TABLE tblRevizija (
    REV_CdiRevizija INTEGER PRIMARY KEY AUTOINCREMENT,
    REV_VltVreme    TEXT NOT NULL,
    REV_DssKorisnik TEXT NOT NULL,
    REV_DssVrsta    TEXT NOT NULL,
    REV_DssPredmet  TEXT NOT NULL DEFAULT '',
    REV_DssStaro    TEXT,
    REV_DssNovo     TEXT,
    REV_DssHes      TEXT NOT NULL
);
CREATE INDEX ixRevizija_Vreme ON tblRevizija (REV_VltVreme);

CREATE TRIGGER trRevizijaBezIzmene BEFORE UPDATE ON tblRevizija
BEGIN
    SELECT RAISE(ABORT, 'the audit trail is append-only');
END;
CREATE TRIGGER trRevizijaBezBrisanja BEFORE DELETE ON tblRevizija
BEGIN
    SELECT RAISE(ABORT, 'the audit trail is append-only');
END;
