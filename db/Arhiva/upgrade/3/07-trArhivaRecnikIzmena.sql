-- A corrected number or name moves its header from the old value to the new one.
CREATE TRIGGER trArhivaRecnikIzmena AFTER UPDATE OF ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime ON ArhivaZRT BEGIN
    INSERT INTO ArhivaRecnikPromena VALUES ('ZRT_CosIdentNo', old.ZRT_CosIdentNo, -1),
        ('PAC_DssIme', old.PAC_DssIme, -1), ('PAC_DssPrezime', old.PAC_DssPrezime, -1),
        ('ZRT_CosIdentNo', new.ZRT_CosIdentNo, 1), ('PAC_DssIme', new.PAC_DssIme, 1),
        ('PAC_DssPrezime', new.PAC_DssPrezime, 1);
END
