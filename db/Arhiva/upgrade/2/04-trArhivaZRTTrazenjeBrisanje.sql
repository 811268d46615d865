-- The index must be told the values it holds, or it keeps stale entries.
CREATE TRIGGER trArhivaZRTTrazenjeBrisanje AFTER DELETE ON ArhivaZRT BEGIN
    INSERT INTO ArhivaZRTTrazenje (ArhivaZRTTrazenje, rowid, ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime)
    VALUES ('delete', old.AZR_Cdi, old.ZRT_CosIdentNo, old.PAC_DssIme, old.PAC_DssPrezime);
END
