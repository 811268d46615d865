-- The state of each archived header, who validated and released it and when, the
-- reviewer's comment and whether it corrected an earlier release.
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_DssStanje TEXT;
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_DssProverio TEXT;
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_VltProvereno TEXT;
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_DssIzdao TEXT;
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_VltIzdato TEXT;
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_DssKomentarProvere TEXT;
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_OplIspravljen INTEGER;
