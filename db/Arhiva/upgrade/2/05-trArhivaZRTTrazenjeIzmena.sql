CREATE TRIGGER trArhivaZRTTrazenjeIzmena AFTER UPDATE OF AZR_Cdi, ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime
ON ArhivaZRT BEGIN
    INSERT INTO ArhivaZRTTrazenje (ArhivaZRTTrazenje, rowid, ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime)
    VALUES ('delete', old.AZR_Cdi, old.ZRT_CosIdentNo, old.PAC_DssIme, old.PAC_DssPrezime);
    INSERT INTO ArhivaZRTTrazenje (rowid, ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime)
    VALUES (new.AZR_Cdi, new.ZRT_CosIdentNo, new.PAC_DssIme, new.PAC_DssPrezime);
END
