CREATE TRIGGER trRevizijaBezBrisanja BEFORE DELETE ON tblRevizija
FOR EACH ROW EXECUTE FUNCTION fnRevizijaSamoDodavanje()
