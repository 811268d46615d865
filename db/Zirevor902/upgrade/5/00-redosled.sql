-- Keeps the steps contiguous on a branch where step 5 has not been merged yet; it changes
-- nothing and may stand beside the real step 5's scripts.
SELECT 1;
