-- @include nota.sql tipos=M.TIPO_MATERIAL='S' almoxarifado=material
UNION ALL
-- @include nota.sql tipos=M.TIPO_MATERIAL<>'S' almoxarifado=material
