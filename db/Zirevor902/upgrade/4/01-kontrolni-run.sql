-- The run of each control result, so that the Westgard rules that look within a run or
-- across the levels of a run pair only controls that were measured together.
-- KRE_NuiRun: the run's number, rising; KRE_NuiUzorak: how many samples the working
-- database had been given when the result was recorded (DMKontrola compares the next
-- control's count with it to see whether a patient sample came between).
ALTER TABLE tblKontrolniRezultati ADD COLUMN KRE_NuiRun INTEGER;
ALTER TABLE tblKontrolniRezultati ADD COLUMN KRE_NuiUzorak INTEGER;
CREATE INDEX ixKontrolniRezultati_Run ON tblKontrolniRezultati (KRE_NuiRun, KRE_CdiKontrolniMaterijal);

-- Results recorded before: one message after another is the same run when no other header
-- was stored between them (header keys never repeat), on the same day, and its material is
-- not in the run yet. Held samples of that time cannot be seen any more; the count stays
-- empty, so the first control after this step begins a run of its own.
CREATE TEMP TABLE tmpKontrolnePoruke (
    n       INTEGER PRIMARY KEY,
    kljuc   INTEGER NOT NULL,
    zaglavlje INTEGER,
    materijal INTEGER,
    dan     TEXT
);
INSERT INTO tmpKontrolnePoruke (n, kljuc, zaglavlje, materijal, dan)
SELECT row_number() OVER (ORDER BY min(KRE_CdiKontrolniRezultat)),
       COALESCE(KRE_CdiZaglavljeRezultataTestova, -min(KRE_CdiKontrolniRezultat)),
       KRE_CdiZaglavljeRezultataTestova, max(KRE_CdiKontrolniMaterijal), substr(min(KRE_VltVreme), 1, 10)
FROM tblKontrolniRezultati
GROUP BY COALESCE(KRE_CdiZaglavljeRezultataTestova, -KRE_CdiKontrolniRezultat);

CREATE TEMP TABLE tmpKontrolniRunovi (kljuc INTEGER PRIMARY KEY, run INTEGER NOT NULL);
WITH RECURSIVE r (n, zaglavlje, dan, run, materijali) AS (
    SELECT n, zaglavlje, dan, 1, '|' || COALESCE(materijal, '') || '|' FROM tmpKontrolnePoruke WHERE n = 1
    UNION ALL
    SELECT p.n, p.zaglavlje, p.dan,
           CASE WHEN p.zaglavlje = r.zaglavlje + 1 AND p.dan = r.dan
                     AND (p.materijal IS NULL OR instr(r.materijali, '|' || p.materijal || '|') = 0)
                THEN r.run ELSE r.run + 1 END,
           CASE WHEN p.zaglavlje = r.zaglavlje + 1 AND p.dan = r.dan
                     AND (p.materijal IS NULL OR instr(r.materijali, '|' || p.materijal || '|') = 0)
                THEN r.materijali || COALESCE(p.materijal, '') || '|'
                ELSE '|' || COALESCE(p.materijal, '') || '|' END
    FROM tmpKontrolnePoruke p JOIN r ON p.n = r.n + 1
)
INSERT INTO tmpKontrolniRunovi (kljuc, run)
SELECT p.kljuc, r.run FROM r JOIN tmpKontrolnePoruke p ON p.n = r.n;

UPDATE tblKontrolniRezultati SET KRE_NuiRun = (
    SELECT run FROM tmpKontrolniRunovi
    WHERE kljuc = COALESCE(tblKontrolniRezultati.KRE_CdiZaglavljeRezultataTestova,
                           -tblKontrolniRezultati.KRE_CdiKontrolniRezultat));

DROP TABLE tmpKontrolniRunovi;
DROP TABLE tmpKontrolnePoruke;
