-- Substring search over identification numbers and names without reading every header:
-- a trigram index over the three columns, kept beside the table (the text stays only in
-- ArhivaZRT). Letter case is folded for every letter, č and Č alike.
CREATE VIRTUAL TABLE ArhivaZRTTrazenje USING fts5(
    ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime,
    content = 'ArhivaZRT', content_rowid = 'AZR_Cdi',
    tokenize = 'trigram', columnsize = 0
)
