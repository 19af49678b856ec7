SELECT A,
       B
  FROM T
 WHERE X = 1
   -- @include partes/filtro.sql coluna=T.C
