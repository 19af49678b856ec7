select PKG_KARVO.Get_Empresa() EMPRESA
