-- The search by a range of birth dates.
CREATE INDEX IF NOT EXISTS ixArhivaZRT_DatumRodjenja ON ArhivaZRT (PAC_VldDatumRodjenja)
