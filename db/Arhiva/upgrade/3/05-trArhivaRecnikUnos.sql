-- A day close adds its headers' values; the transfer itself needs no change.
CREATE TRIGGER trArhivaRecnikUnos AFTER INSERT ON ArhivaZRT BEGIN
    INSERT INTO ArhivaRecnikPromena VALUES ('ZRT_CosIdentNo', new.ZRT_CosIdentNo, 1),
        ('PAC_DssIme', new.PAC_DssIme, 1), ('PAC_DssPrezime', new.PAC_DssPrezime, 1);
END
