-- Critical ("panic") limits beside the reference limits of each age band, for women and
-- for men. NULL is no limit: a band without them flags nothing beyond H and L.
ALTER TABLE tblMaxMinVrednosti ADD COLUMN MAX_NusKriticnoZeneOd DOUBLE;
ALTER TABLE tblMaxMinVrednosti ADD COLUMN MAX_NusKriticnoZeneDo DOUBLE;
ALTER TABLE tblMaxMinVrednosti ADD COLUMN MAX_NusKriticnoMuskarciOd DOUBLE;
ALTER TABLE tblMaxMinVrednosti ADD COLUMN MAX_NusKriticnoMuskarciDo DOUBLE;
