-- SQLite takes the unit as a bare column of the group; PostgreSQL wants it grouped (one
-- channel has one unit, so the rows are the same).
CREATE VIEW qryMinMaxRefVredZaArhivu AS
SELECT m.MAX_CdiSifrarnikKanala,
       MIN(m.MAX_NusZeneOd) AS ZeneOd, MAX(m.MAX_NusZeneDo) AS ZeneDo,
       MIN(m.MAX_NusMuskarciOd) AS MuskarciOd, MAX(m.MAX_NusMuskarciDo) AS MuskarciDo,
       s.SFK_CosJedinice
FROM tblMaxMinVrednosti m
INNER JOIN tblSifrarnikKanala s ON s.SFK_CdiSifrarnikKanala = m.MAX_CdiSifrarnikKanala
GROUP BY m.MAX_CdiSifrarnikKanala, s.SFK_CosJedinice
