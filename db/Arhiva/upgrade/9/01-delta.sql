-- The delta mark travels with its result into the archive: 'D' when the change against the
-- patient's previous result exceeded the channel's limit, '' when within it, NULL when not
-- checked; the previous value, its date, and how the patient was recognised.
ALTER TABLE ArhivaSRT ADD COLUMN SRT_CosDelta VARCHAR(1);
ALTER TABLE ArhivaSRT ADD COLUMN SRT_CosDeltaPrethodni VARCHAR(50);
ALTER TABLE ArhivaSRT ADD COLUMN SRT_VldDeltaPrethodni DATE;
ALTER TABLE ArhivaSRT ADD COLUMN SRT_DssDeltaPodudaranje VARCHAR(20);
