CREATE TRIGGER trArhivaRecnikPromena INSTEAD OF INSERT ON ArhivaRecnikPromena
WHEN new.ARE_DssVrednost <> '' BEGIN
    INSERT INTO ArhivaRecnik (ARE_CosKolona, ARE_DssVrednost, ARE_NuiBroj)
    VALUES (new.ARE_CosKolona, new.ARE_DssVrednost, new.ARE_NuiBroj)
    ON CONFLICT (ARE_CosKolona, ARE_DssVrednost) DO UPDATE SET ARE_NuiBroj = ARE_NuiBroj + excluded.ARE_NuiBroj;
    DELETE FROM ArhivaRecnik
    WHERE ARE_CosKolona = new.ARE_CosKolona AND ARE_DssVrednost = new.ARE_DssVrednost AND ARE_NuiBroj <= 0;
END
