-- A result written in the day as the number SQLite's REAL affinity would store: a
-- well-formed decimal number (blanks around it allowed, point as decimal separator), else
-- NULL ("<0.1", "1,5", "", "***", "inf"); beyond the range of a double NULL as well, and
-- below it 0, as SQLite reads it.
CREATE OR REPLACE FUNCTION public.labhost_broj(t TEXT) RETURNS DOUBLE PRECISION
    LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
    IF t !~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN
        RETURN NULL;
    END IF;
    RETURN CAST(t AS DOUBLE PRECISION);
EXCEPTION WHEN numeric_value_out_of_range THEN
    RETURN CASE WHEN abs(CAST(t AS NUMERIC)) < 1 THEN 0 END;
END $$;
