select RAZAO_SOCIAL NOME from KARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa
