-- The headers archived before this version.
INSERT INTO ArhivaRecnik (ARE_CosKolona, ARE_DssVrednost, ARE_NuiBroj)
SELECT 'ZRT_CosIdentNo', ZRT_CosIdentNo, count(*) FROM ArhivaZRT WHERE ZRT_CosIdentNo <> '' GROUP BY ZRT_CosIdentNo COLLATE BINARY
UNION ALL
SELECT 'PAC_DssIme', PAC_DssIme, count(*) FROM ArhivaZRT WHERE PAC_DssIme <> '' GROUP BY PAC_DssIme COLLATE BINARY
UNION ALL
SELECT 'PAC_DssPrezime', PAC_DssPrezime, count(*) FROM ArhivaZRT WHERE PAC_DssPrezime <> '' GROUP BY PAC_DssPrezime COLLATE BINARY
