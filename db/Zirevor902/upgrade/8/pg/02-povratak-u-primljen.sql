-- Whatever path changes a result, its header is no longer what was validated: it returns
-- to 'primljen' and, if it had been released, is marked corrected. PostgreSQL's form of the
-- same triggers: the bodies are functions, and a condition with a subquery moves into one.

CREATE FUNCTION fnZRTPonovoPrimljen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE tblZaglavljeRezultataTestova
    SET ZRT_OplIspravljen = CASE WHEN OLD.ZRT_DssStanje = 'izdat' THEN 1 ELSE ZRT_OplIspravljen END,
        ZRT_DssProverio = NULL, ZRT_VltProvereno = NULL, ZRT_DssIzdao = NULL, ZRT_VltIzdato = NULL
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.ZRT_CdiZaglavljeRezultataTestova;
    RETURN NULL;
END $$;
CREATE TRIGGER trZRTPonovoPrimljen AFTER UPDATE OF ZRT_DssStanje ON tblZaglavljeRezultataTestova
FOR EACH ROW WHEN (OLD.ZRT_DssStanje <> 'primljen' AND NEW.ZRT_DssStanje = 'primljen')
EXECUTE FUNCTION fnZRTPonovoPrimljen();

-- A result added, changed or removed: its header is received again.
CREATE FUNCTION fnSRTPromena() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        UPDATE tblStavkeRezultataTestova SET SRT_OplProvereno = 0
        WHERE SRT_CdiStavkeRezulataTestova = NEW.SRT_CdiStavkeRezulataTestova AND SRT_OplProvereno <> 0;
    END IF;
    UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'primljen'
    WHERE ZRT_CdiZaglavljeRezultataTestova =
              CASE WHEN TG_OP = 'DELETE' THEN OLD.SRT_CdiZaglavljeRezultataTestova
                   ELSE NEW.SRT_CdiZaglavljeRezultataTestova END
      AND ZRT_DssStanje <> 'primljen';
    RETURN NULL;
END $$;
CREATE TRIGGER trSRTNovaStavka AFTER INSERT ON tblStavkeRezultataTestova
FOR EACH ROW EXECUTE FUNCTION fnSRTPromena();
CREATE TRIGGER trSRTIzmenaStavke AFTER UPDATE OF SRT_CosRezultat, SRT_CosKanal, SRT_OpiDisketa, SRT_CosPatVred
ON tblStavkeRezultataTestova
FOR EACH ROW WHEN (OLD.SRT_CosRezultat IS DISTINCT FROM NEW.SRT_CosRezultat
                   OR OLD.SRT_CosKanal IS DISTINCT FROM NEW.SRT_CosKanal
                   OR OLD.SRT_OpiDisketa IS DISTINCT FROM NEW.SRT_OpiDisketa
                   OR OLD.SRT_CosPatVred IS DISTINCT FROM NEW.SRT_CosPatVred)
EXECUTE FUNCTION fnSRTPromena();
CREATE TRIGGER trSRTBrisanjeStavke AFTER DELETE ON tblStavkeRezultataTestova
FOR EACH ROW EXECUTE FUNCTION fnSRTPromena();

-- Results moved to another number belong to another report: validated again.
CREATE FUNCTION fnZRTDrugiBroj() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'primljen'
    WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.ZRT_CdiZaglavljeRezultataTestova;
    RETURN NULL;
END $$;
CREATE TRIGGER trZRTDrugiBroj AFTER UPDATE OF ZRT_CosIdentNo ON tblZaglavljeRezultataTestova
FOR EACH ROW WHEN (OLD.ZRT_CosIdentNo IS DISTINCT FROM NEW.ZRT_CosIdentNo AND NEW.ZRT_DssStanje <> 'primljen')
EXECUTE FUNCTION fnZRTDrugiBroj();

-- A new header of a number whose report was already released adds to that report.
CREATE FUNCTION fnZRTDopunaIzdatog() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM tblZaglavljeRezultataTestova o
               WHERE o.ZRT_CosIdentNo = NEW.ZRT_CosIdentNo
                 AND o.ZRT_CdiZaglavljeRezultataTestova <> NEW.ZRT_CdiZaglavljeRezultataTestova
                 AND (o.ZRT_DssStanje = 'izdat' OR o.ZRT_OplIspravljen = 1)) THEN
        UPDATE tblZaglavljeRezultataTestova SET ZRT_OplIspravljen = 1
        WHERE ZRT_CdiZaglavljeRezultataTestova = NEW.ZRT_CdiZaglavljeRezultataTestova;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER trZRTDopunaIzdatog AFTER INSERT ON tblZaglavljeRezultataTestova
FOR EACH ROW EXECUTE FUNCTION fnZRTDopunaIzdatog();
