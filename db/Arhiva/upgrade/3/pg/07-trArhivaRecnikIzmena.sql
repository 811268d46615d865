CREATE TRIGGER trArhivaRecnikIzmena AFTER UPDATE OF ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime ON ArhivaZRT
FOR EACH ROW EXECUTE FUNCTION fnArhivaRecnik();
