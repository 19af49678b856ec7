-- Whole numbers under one key of the scratch value list, in one statement;
-- the list is an array literal of numbers, so the values never enter the text.
INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , NUMERO )
SELECT :CHAVE , V.NUMERO
  FROM UNNEST(CAST(:NUMEROS AS NUMERIC[])) WITH ORDINALITY AS V (NUMERO, ORDEM)
 ORDER BY V.ORDEM
