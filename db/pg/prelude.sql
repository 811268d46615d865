-- What the schema's SQL needs on PostgreSQL beyond the rewrites: case-blind text, and
-- SQLite's julianday() for the age in days of the reference ranges.
CREATE EXTENSION IF NOT EXISTS citext SCHEMA public;
CREATE OR REPLACE FUNCTION public.julianday(d TEXT) RETURNS DOUBLE PRECISION
    LANGUAGE sql STABLE STRICT
    AS $$ SELECT to_char(CAST(substr(d, 1, 10) AS DATE), 'J')::DOUBLE PRECISION - 0.5 $$;
-- SQLite's typeof(): a column's type names the class of every value it holds.
CREATE OR REPLACE FUNCTION public.typeof(v anyelement) RETURNS TEXT
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN v IS NULL THEN 'null'
                      WHEN pg_typeof(v) IN ('double precision'::regtype, 'real'::regtype, 'numeric'::regtype) THEN 'real'
                      WHEN pg_typeof(v) IN ('bigint'::regtype, 'integer'::regtype, 'smallint'::regtype, 'boolean'::regtype) THEN 'integer'
                      WHEN pg_typeof(v) = 'bytea'::regtype THEN 'blob'
                      ELSE 'text' END $$;
-- SQLite's sqlite_sequence: the last key each auto-numbered table of this schema gave,
-- which no deletion takes back.
CREATE OR REPLACE VIEW sqlite_sequence AS
    SELECT CAST(t.relname AS public.citext) AS name, COALESCE(s.last_value, 0) AS seq
    FROM pg_class t
    JOIN pg_namespace n ON n.oid = t.relnamespace
    JOIN pg_depend d ON d.refobjid = t.oid AND d.classid = 'pg_class'::regclass AND d.deptype IN ('a', 'i')
    JOIN pg_class q ON q.oid = d.objid AND q.relkind = 'S'
    JOIN pg_sequences s ON s.schemaname = n.nspname AND s.sequencename = q.relname
    WHERE t.relkind = 'r' AND n.nspname = current_schema();
