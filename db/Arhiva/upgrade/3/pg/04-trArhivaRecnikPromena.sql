CREATE FUNCTION fnArhivaRecnikPromena() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF new.ARE_DssVrednost <> '' THEN
        INSERT INTO ArhivaRecnik AS r (ARE_CosKolona, ARE_DssVrednost, ARE_NuiBroj)
        VALUES (new.ARE_CosKolona, new.ARE_DssVrednost, new.ARE_NuiBroj)
        ON CONFLICT (ARE_CosKolona, ARE_DssVrednost) DO UPDATE SET ARE_NuiBroj = r.ARE_NuiBroj + excluded.ARE_NuiBroj;
        DELETE FROM ArhivaRecnik
        WHERE ARE_CosKolona = new.ARE_CosKolona AND ARE_DssVrednost = new.ARE_DssVrednost AND ARE_NuiBroj <= 0;
    END IF;
    RETURN new;
END $$;
CREATE TRIGGER trArhivaRecnikPromena INSTEAD OF INSERT ON ArhivaRecnikPromena
FOR EACH ROW EXECUTE FUNCTION fnArhivaRecnikPromena();
