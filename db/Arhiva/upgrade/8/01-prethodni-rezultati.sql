-- A patient's earlier days, found by names and birth date (the personal number has its
-- own index), newest first.
CREATE INDEX ixArhivaZRT_ImeDatum ON ArhivaZRT
    (PAC_DssPrezime COLLATE NOCASE, PAC_DssIme COLLATE NOCASE, PAC_VldDatumRodjenja, ZRT_VldDatum);
