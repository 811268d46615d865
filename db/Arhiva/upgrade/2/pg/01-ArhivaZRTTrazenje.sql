-- Substring search over identification numbers and names without reading every header:
-- PostgreSQL's trigram indexes on the three columns, folded to lower case like SQLite's
-- trigram tokenizer folds them. The indexes keep themselves: no triggers.
CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;
CREATE INDEX ixArhivaZRT_TrazenjeIdentNo ON ArhivaZRT USING gin (lower(ZRT_CosIdentNo::text) public.gin_trgm_ops);
CREATE INDEX ixArhivaZRT_TrazenjeIme ON ArhivaZRT USING gin (lower(PAC_DssIme) public.gin_trgm_ops);
CREATE INDEX ixArhivaZRT_TrazenjePrezime ON ArhivaZRT USING gin (lower(PAC_DssPrezime) public.gin_trgm_ops);
