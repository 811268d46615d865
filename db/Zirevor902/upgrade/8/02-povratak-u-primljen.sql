-- Whatever path changes a result (a rerun joined, a hand entry, a new value from the intake,
-- a changed flag), its header is no longer what was validated: it returns to 'primljen' and,
-- if it had been released, is marked corrected. Here and not in each path, so that no path
-- can forget it.

-- The return itself: who validated and released no longer holds.
CREATE TRIGGER trZRTPonovoPrimljen AFTER UPDATE OF ZRT_DssStanje ON tblZaglavljeRezultataTestova
WHEN OLD.ZRT_DssStanje <> 'primljen' AND NEW.ZRT_DssStanje = 'primljen'
BEGIN
    UPDATE tblZaglavljeRezultataTestova
    SET ZRT_OplIspravljen = CASE WHEN OLD.ZRT_DssStanje = 'izdat' THEN 1 ELSE ZRT_OplIspravljen END,
        ZRT_DssProverio = NULL, ZRT_VltProvereno = NULL, ZRT_DssIzdao = NULL, ZRT_VltIzdato = NULL
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.ZRT_CdiZaglavljeRezultataTestova;
END;

CREATE TRIGGER trSRTNovaStavka AFTER INSERT ON tblStavkeRezultataTestova
BEGIN
    UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'primljen'
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.SRT_CdiZaglavljeRezultataTestova AND ZRT_DssStanje <> 'primljen';
END;

CREATE TRIGGER trSRTIzmenaStavke AFTER UPDATE OF SRT_CosRezultat, SRT_CosKanal, SRT_OpiDisketa, SRT_CosPatVred
ON tblStavkeRezultataTestova
WHEN OLD.SRT_CosRezultat IS NOT NEW.SRT_CosRezultat OR OLD.SRT_CosKanal IS NOT NEW.SRT_CosKanal
  OR OLD.SRT_OpiDisketa IS NOT NEW.SRT_OpiDisketa OR OLD.SRT_CosPatVred IS NOT NEW.SRT_CosPatVred
BEGIN
    UPDATE tblStavkeRezultataTestova SET SRT_OplProvereno = 0
    WHERE SRT_CdiStavkeRezulataTestova = NEW.SRT_CdiStavkeRezulataTestova AND SRT_OplProvereno <> 0;
    UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'primljen'
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.SRT_CdiZaglavljeRezultataTestova AND ZRT_DssStanje <> 'primljen';
END;

-- The day close removes headers before their items, so it never meets this.
CREATE TRIGGER trSRTBrisanjeStavke AFTER DELETE ON tblStavkeRezultataTestova
BEGIN
    UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'primljen'
    WHERE ZRT_CdiZaglavljeRezultataTestova = OLD.SRT_CdiZaglavljeRezultataTestova AND ZRT_DssStanje <> 'primljen';
END;

-- Results moved to another number belong to another report: validated again.
CREATE TRIGGER trZRTDrugiBroj AFTER UPDATE OF ZRT_CosIdentNo ON tblZaglavljeRezultataTestova
WHEN OLD.ZRT_CosIdentNo IS NOT NEW.ZRT_CosIdentNo AND NEW.ZRT_DssStanje <> 'primljen'
BEGIN
    UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'primljen'
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.ZRT_CdiZaglavljeRezultataTestova;
END;

-- A new header of a number whose report was already released adds to that report.
CREATE TRIGGER trZRTDopunaIzdatog AFTER INSERT ON tblZaglavljeRezultataTestova
WHEN EXISTS (SELECT 1 FROM tblZaglavljeRezultataTestova o
             WHERE o.ZRT_CosIdentNo = NEW.ZRT_CosIdentNo
               AND o.ZRT_CdiZaglavljeRezultataTestova <> NEW.ZRT_CdiZaglavljeRezultataTestova
               AND (o.ZRT_DssStanje = 'izdat' OR o.ZRT_OplIspravljen = 1))
BEGIN
    UPDATE tblZaglavljeRezultataTestova SET ZRT_OplIspravljen = 1
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.ZRT_CdiZaglavljeRezultataTestova;
END;
