-- Every distinct identification number, first name and surname of the headers, with the
-- number of headers that carry it. A search for one or two characters (too short for the
-- trigram index) reads this instead of every header, then finds the headers of the values
-- it matched through the index on the exact value.
CREATE TABLE ArhivaRecnik (
    ARE_CosKolona   VARCHAR(50) NOT NULL,
    ARE_DssVrednost VARCHAR(50) NOT NULL,
    ARE_NuiBroj     INTEGER NOT NULL,
    PRIMARY KEY (ARE_CosKolona, ARE_DssVrednost)
)
