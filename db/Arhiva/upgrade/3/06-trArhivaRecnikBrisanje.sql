CREATE TRIGGER trArhivaRecnikBrisanje AFTER DELETE ON ArhivaZRT BEGIN
    INSERT INTO ArhivaRecnikPromena VALUES ('ZRT_CosIdentNo', old.ZRT_CosIdentNo, -1),
        ('PAC_DssIme', old.PAC_DssIme, -1), ('PAC_DssPrezime', old.PAC_DssPrezime, -1);
END
