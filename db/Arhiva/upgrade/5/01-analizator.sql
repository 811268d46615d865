-- The analyser of each archived header. Days archived before there were several analysers
-- came from analyser 1.
ALTER TABLE ArhivaZRT ADD COLUMN ZRT_OpiAnalizator INTEGER NOT NULL DEFAULT 1;
