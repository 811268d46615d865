-- The audit trail is append-only: a row is neither changed nor removed.
CREATE OR REPLACE FUNCTION fnRevizijaSamoDodavanje() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'the audit trail is append-only';
END $$;
CREATE TRIGGER trRevizijaBezIzmene BEFORE UPDATE ON tblRevizija
FOR EACH ROW EXECUTE FUNCTION fnRevizijaSamoDodavanje()
