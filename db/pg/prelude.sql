-- What the schema's SQL needs on PostgreSQL beyond the rewrites: case-blind text, and
-- SQLite's julianday() for the age in days of the reference ranges.
CREATE EXTENSION IF NOT EXISTS citext SCHEMA public;
CREATE OR REPLACE FUNCTION public.julianday(d TEXT) RETURNS DOUBLE PRECISION
    LANGUAGE sql STABLE STRICT
    AS $$ SELECT to_char(CAST(substr(d, 1, 10) AS DATE), 'J')::DOUBLE PRECISION - 0.5 $$;
