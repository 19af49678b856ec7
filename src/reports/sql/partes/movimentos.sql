-- The movements a statement sums: the four branches with the statement's own
-- key columns, each valued as the filter asks, and the value at last purchase.
--   colunas           the key columns taken from the branches (REL.…)
--   aplicacao         a direct application's unit value at last purchase
--   estoque, produto  the key columns of the stock branches (requisitions and
--                     returns; product requisitions)
--   chaves_aplicacao  those of the direct applications
--   valor_local, busca_local, notas   as aplicacao_direta.sql takes them
SELECT CASE WHEN :TIPO = 0 THEN NULL ELSE REL.TIPO END TIPO,
       CASE WHEN :TIPO = 0 THEN NULL ELSE REL.DOCUMENTO END DOCUMENTO,
       CASE WHEN :TIPO = 0 THEN NULL ELSE REL.USUARIO END USUARIO,
{{colunas}}
       REL.CODIGO_MATERIAL,
       REL.QUANTIDADE,
       -- @begin valor.sql
       -- @aplicacao
{{aplicacao}}
       -- @end
  FROM (
    -- @begin requisicao_material.sql
    -- @chaves
{{estoque}}
    -- @end
    UNION ALL
    -- @begin requisicao_produto.sql
    -- @chaves
{{produto}}
    -- @end
    UNION ALL
    -- @begin devolucao.sql
    -- @chaves
{{estoque}}
    -- @end
    UNION ALL
    -- @begin aplicacao_direta.sql
    -- @chaves
{{chaves_aplicacao}}
    -- @valor_local
{{valor_local}}
    -- @busca_local
{{busca_local}}
    -- @notas
{{notas}}
    -- @end
       ) REL

-- @include ultima_entrada.sql
