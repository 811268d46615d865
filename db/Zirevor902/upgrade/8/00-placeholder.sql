-- Holds the number of a step that another branch brings; dropped when that step arrives.
SELECT 1;
