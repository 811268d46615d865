-- A day close adds its headers' values, a delete takes them away, a corrected number or
-- name moves its header from the old value to the new one: one function for the three.
CREATE FUNCTION fnArhivaRecnik() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        INSERT INTO ArhivaRecnikPromena VALUES ('ZRT_CosIdentNo', old.ZRT_CosIdentNo, -1),
            ('PAC_DssIme', old.PAC_DssIme, -1), ('PAC_DssPrezime', old.PAC_DssPrezime, -1);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO ArhivaRecnikPromena VALUES ('ZRT_CosIdentNo', new.ZRT_CosIdentNo, 1),
            ('PAC_DssIme', new.PAC_DssIme, 1), ('PAC_DssPrezime', new.PAC_DssPrezime, 1);
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER trArhivaRecnikUnos AFTER INSERT ON ArhivaZRT
FOR EACH ROW EXECUTE FUNCTION fnArhivaRecnik();
