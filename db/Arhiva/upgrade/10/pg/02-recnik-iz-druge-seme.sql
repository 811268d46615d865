-- The dictionary's trigger functions name their tables without a schema, and a function
-- resolves names by the writer's search path: the day close writes the archive from the
-- working day's connection, where the working day's schema comes first. Each function
-- keeps the search path of this upgrade (the archive's schema first) instead.
ALTER FUNCTION fnArhivaRecnik() SET search_path FROM CURRENT;
ALTER FUNCTION fnArhivaRecnikPromena() SET search_path FROM CURRENT;
