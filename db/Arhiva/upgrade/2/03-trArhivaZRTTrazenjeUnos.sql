CREATE TRIGGER trArhivaZRTTrazenjeUnos AFTER INSERT ON ArhivaZRT BEGIN
    INSERT INTO ArhivaZRTTrazenje (rowid, ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime)
    VALUES (new.AZR_Cdi, new.ZRT_CosIdentNo, new.PAC_DssIme, new.PAC_DssPrezime);
END
