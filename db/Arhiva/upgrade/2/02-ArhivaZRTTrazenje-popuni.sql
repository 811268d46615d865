-- The headers archived before this version.
INSERT INTO ArhivaZRTTrazenje (ArhivaZRTTrazenje) VALUES ('rebuild')
