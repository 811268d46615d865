-- Which analyser sent the text (its number in the program folder). Rows written before
-- there were several analysers came from the only one, analyser 1.
ALTER TABLE Buffer ADD COLUMN BUF_OpiAnalizator INTEGER NOT NULL DEFAULT 1;
