-- Reference rows every ERP database has.

INSERT INTO karvo.config_karvo (plano_contas_unificado) VALUES (0);

-- The loading user sees every company.
INSERT INTO karvo.usuario_empresa (usuario, codigo_empresa) VALUES (session_user, NULL);

INSERT INTO karvo.mensagem_erro (ordem, padrao, mensagem) VALUES
 (10, '%duplicate key value violates unique constraint%', 'Registro já cadastrado.'),
 (20, '%violates foreign key constraint%',                'Registro relacionado a outros cadastros: operação não permitida.'),
 (30, '%violates not-null constraint%',                   'Campo obrigatório não informado.'),
 (40, '%violates check constraint%',                      'Valor não permitido para o campo.'),
 (50, '%invalid input syntax for type numeric%',          'Valor numérico inválido.'),
 (51, '%invalid input syntax for type integer%',          'Valor numérico inválido.'),
 (52, '%date/time field value out of range%',             'Data inválida.'),
 (53, '%invalid input syntax for type timestamp%',        'Data inválida.'),
 (60, '%division by zero%',                               'Divisão por zero.'),
 (70, '%permission denied%',                              'Usuário sem permissão para esta operação.'),
 (80, '%could not serialize access%',                     'Registro alterado por outro usuário. Repita a operação.'),
 (81, '%deadlock detected%',                              'Registro bloqueado por outro usuário. Repita a operação.'),
 (90, '%server closed the connection%',                   'Conexão com o banco de dados perdida.'),
 (91, '%no connection to the server%',                    'Conexão com o banco de dados perdida.');
