AND I.APLICACAO_DIRETA = 1
-- @include filtro_movimento.sql data=N.DATA_ENTRADA almoxarifado=I.CODIGO_ALMOXARIFADO
