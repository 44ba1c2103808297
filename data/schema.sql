-- Listavo database schema (Firebird 3, dialect 3, character set UTF8: any character is kept as
-- typed). Keys come from a generator through a before-insert trigger, so each new key is higher
-- than every existing one; a descending index on each key lets "select max(key)" read one entry.
-- Searches ignore case and accents and lists go in dictionary order through search keys: beside
-- each searched column a key (its text in lower case without accents, TEXTO_BUSCA) that a trigger
-- keeps, matched and ordered byte for byte, almost as fast as the text itself (an accent-insensitive
-- ICU collation made "like '%...%'" over a million contacts several times slower, and its collator
-- has crashed the server under load).
-- The schema's version is OPCOES row 2: a program refuses a database of a newer one.

-- The search key of a text: every letter in lower case (one for one, as LOWER does), without its
-- accents (the letters of the Latin, Greek and Cyrillic alphabets that are a letter and marks),
-- "ß", "æ" and "œ" written out; every other character as it is. The program's own copy of the rule
-- (data/texto_busca.cpp) gives the same key.
SET TERM ^ ;
CREATE FUNCTION TEXTO_BUSCA (T VARCHAR(254) CHARACTER SET UTF8) RETURNS VARCHAR(508) CHARACTER SET UTF8
DETERMINISTIC AS
  DECLARE R VARCHAR(508) CHARACTER SET UTF8 = '';
  DECLARE S VARCHAR(8) CHARACTER SET UTF8;
  DECLARE C VARCHAR(1) CHARACTER SET UTF8;
  DECLARE I INTEGER = 1;
  DECLARE N INTEGER;
  DECLARE P INTEGER;
BEGIN
  IF (T IS NULL) THEN RETURN NULL;
  T = LOWER(T);
  IF (OCTET_LENGTH(T) = CHAR_LENGTH(T)) THEN RETURN T;
  -- Portuguese text needs no more than these.
  T = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(T,
      'á', 'a'), 'à', 'a'), 'â', 'a'), 'ã', 'a'), 'é', 'e'), 'ê', 'e'), 'í', 'i'), 'ó', 'o'), 'ô', 'o'), 'õ', 'o'),
      'ú', 'u'), 'ü', 'u'), 'ç', 'c');
  IF (OCTET_LENGTH(T) = CHAR_LENGTH(T)) THEN RETURN T;
  -- Runs of 8 plain characters at once, the others one by one.
  N = CHAR_LENGTH(T);
  WHILE (I <= N) DO
  BEGIN
    S = SUBSTRING(T FROM I FOR 8);
    IF (OCTET_LENGTH(S) = CHAR_LENGTH(S)) THEN
    BEGIN
      R = R || S;
      I = I + 8;
    END
    ELSE
    BEGIN
      C = SUBSTRING(T FROM I FOR 1);
      IF (OCTET_LENGTH(C) > 1) THEN
      BEGIN
        P = POSITION(C IN 'àáâãäåçèéêëìíîïðñòóôõöøùúûüýÿāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįıĵķĺļľŀłńņňōŏőŕŗřśŝşšţťŧũūŭůűųŵŷźżžſơưǎǐǒǔǖǘǚǜǟǡǣǧǩǫǭǯǰǵǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȟȧȩȫȭȯȱȳΐάέήίΰϊϋόύώйѐёѓїќѝўѷӂӑӓӗӛӝӟӣӥӧӫӭӯӱӳӵӹḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇẉẋẍẏẑẓẕẖẗẘẙẛạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ');
        IF (P > 0) THEN C = SUBSTRING('aaaaaaceeeeiiiidnoooooouuuuyyaaaccccddeeeeegggghhiiiiijklllllnnnooorrrsssstttuuuuuuwyzzzsouaiouuuuuaaægkooʒjgnaæoaaeeiioorruusthaeooooyιαεηιυιυουωиеегікиуѵжааеәжзииоөэууучыabbbcdddddeeeeefghhhhhiikkkllllmmmnnnnoooopprrrrsssssttttuuuuuvvwwwwwxxyzzzhtwysaaaaaaaaaaaaeeeeeeeeiioooooooooooouuuuuuuyyyy' FROM P FOR 1);
      END
      R = R || C;
      I = I + 1;
    END
  END
  RETURN REPLACE(REPLACE(REPLACE(R, 'ß', 'ss'), 'æ', 'ae'), 'œ', 'oe');
END^

-- The digits 0-9 of a text, in order (a telephone as its digits).
CREATE FUNCTION SO_DIGITOS (T VARCHAR(60) CHARACTER SET UTF8) RETURNS VARCHAR(60) CHARACTER SET UTF8
DETERMINISTIC AS
  DECLARE R VARCHAR(60) CHARACTER SET UTF8 = '';
  DECLARE C VARCHAR(1) CHARACTER SET UTF8;
  DECLARE I INTEGER = 1;
  DECLARE N INTEGER;
BEGIN
  IF (T IS NULL) THEN RETURN NULL;
  T = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(T, ' ', ''), '-', ''), '(', ''), ')', ''), '.', '');
  N = CHAR_LENGTH(T);
  WHILE (I <= N) DO
  BEGIN
    C = SUBSTRING(T FROM I FOR 1);
    IF (C BETWEEN '0' AND '9') THEN R = R || C;
    I = I + 1;
  END
  RETURN R;
END^
SET TERM ; ^


-- CEP holds a foreign postal code, BAIRRO the long districts real lists have, TELEFONE a number
-- with its extension ("3222-1234 ramal 21"): wider than the editor types, as imports bring them.
CREATE TABLE CONTATOS (
  COD_CONTATO        INTEGER NOT NULL,
  NOME               VARCHAR(70) NOT NULL,
  FORMA_TRATAMENTO   VARCHAR(50) DEFAULT '',
  EMAIL              VARCHAR(100) DEFAULT '',
  CNPJ_CPF           VARCHAR(20) DEFAULT '',
  INSCRICAO_ESTADUAL VARCHAR(20) DEFAULT '',
  ENDERECO           VARCHAR(70) DEFAULT '',
  CEP                VARCHAR(20) DEFAULT '',
  BAIRRO             VARCHAR(60) DEFAULT '',
  CIDADE             VARCHAR(40) DEFAULT '',
  ESTADO             VARCHAR(2) DEFAULT '',
  PAIS               VARCHAR(40) DEFAULT '',
  CARGO              VARCHAR(70) DEFAULT '',
  EMPRESA            VARCHAR(70) DEFAULT '',
  SITE               VARCHAR(100) DEFAULT '',
  DATA_ANIVERSARIO   DATE,
  CONTATO            VARCHAR(60) DEFAULT '',
  DADOS_BANCARIOS    VARCHAR(120) DEFAULT '',
  -- A long text kept apart from the row: as a VARCHAR its 32,000 bytes of UTF-8 would be unpacked
  -- for every contact a search reads.
  OBS                BLOB SUB_TYPE TEXT DEFAULT '',
  CONSTRAINT PK_CONTATOS PRIMARY KEY (COD_CONTATO)
);

CREATE TABLE TIPOS_TELEFONES (
  COD_TIPO INTEGER NOT NULL,
  NOME     VARCHAR(70) NOT NULL,
  CONSTRAINT PK_TIPOS_TELEFONES PRIMARY KEY (COD_TIPO)
);

CREATE TABLE CATEGORIAS (
  COD_CATEGORIA INTEGER NOT NULL,
  NOME          VARCHAR(70) NOT NULL,
  NOME_BUSCA    VARCHAR(140),
  CONSTRAINT PK_CATEGORIAS PRIMARY KEY (COD_CATEGORIA)
);

CREATE TABLE CONTATOS_TELEFONES (
  COD_TELEFONE INTEGER NOT NULL,
  COD_CONTATO  INTEGER NOT NULL,
  TELEFONE     VARCHAR(40) NOT NULL,
  DDD_DDI      VARCHAR(10) DEFAULT '',
  COD_TIPO     INTEGER NOT NULL,
  PRINCIPAL    CHAR(1) DEFAULT '' NOT NULL,
  -- The digits of DDD_DDI and TELEFONE together, which a telephone is searched by.
  DIGITOS      VARCHAR(50),
  CONSTRAINT PK_CONTATOS_TELEFONES PRIMARY KEY (COD_TELEFONE),
  CONSTRAINT FK_TELEFONES_CONTATO FOREIGN KEY (COD_CONTATO) REFERENCES CONTATOS (COD_CONTATO),
  CONSTRAINT FK_TELEFONES_TIPO FOREIGN KEY (COD_TIPO) REFERENCES TIPOS_TELEFONES (COD_TIPO)
);

CREATE TABLE CONTATOS_CATEGORIAS (
  COD           INTEGER NOT NULL,
  COD_CONTATO   INTEGER NOT NULL,
  COD_CATEGORIA INTEGER NOT NULL,
  CONSTRAINT PK_CONTATOS_CATEGORIAS PRIMARY KEY (COD),
  CONSTRAINT FK_CONTCAT_CONTATO FOREIGN KEY (COD_CONTATO) REFERENCES CONTATOS (COD_CONTATO),
  CONSTRAINT FK_CONTCAT_CATEGORIA FOREIGN KEY (COD_CATEGORIA) REFERENCES CATEGORIAS (COD_CATEGORIA)
);

CREATE TABLE ETIQUETAS (
  COD              INTEGER NOT NULL,
  NOME             VARCHAR(50) DEFAULT '',
  ENDERECO         VARCHAR(50) DEFAULT '',
  BAIRRO           VARCHAR(30) DEFAULT '',
  CIDADE           VARCHAR(20) DEFAULT '',
  ESTADO           VARCHAR(2) DEFAULT '',
  CEP              VARCHAR(10) DEFAULT '',
  PAIS             VARCHAR(40) DEFAULT '',
  EMPRESA          VARCHAR(50) DEFAULT '',
  FORMA_TRATAMENTO VARCHAR(30) DEFAULT '',
  CONSTRAINT PK_ETIQUETAS PRIMARY KEY (COD)
);

CREATE TABLE OPCOES (
  COD_OPCAO INTEGER NOT NULL,
  VALOR     VARCHAR(250) DEFAULT '',
  CONSTRAINT PK_OPCOES PRIMARY KEY (COD_OPCAO)
);

CREATE TABLE ATUALIZACOES_COMBOS (
  TABELA VARCHAR(40) CHARACTER SET ISO8859_1 NOT NULL COLLATE PT_BR,
  DATA   TIMESTAMP NOT NULL,
  CONSTRAINT PK_ATUALIZACOES_COMBOS PRIMARY KEY (TABELA)
);

-- Addresses that must not receive mass e-mail, kept apart from the contacts (normalised:
-- trimmed, lower case), with when, why and on which station each was recorded.
CREATE TABLE DESCADASTROS (
  EMAIL   VARCHAR(254) NOT NULL,
  DATA    TIMESTAMP NOT NULL,
  MOTIVO  VARCHAR(500) DEFAULT '',
  ESTACAO VARCHAR(60) DEFAULT '',
  CONSTRAINT PK_DESCADASTROS PRIMARY KEY (EMAIL)
);

CREATE GENERATOR GEN_CONTATOS;
CREATE GENERATOR GEN_TIPOS_TELEFONES;
CREATE GENERATOR GEN_CATEGORIAS;
CREATE GENERATOR GEN_CONTATOS_TELEFONES;
CREATE GENERATOR GEN_CONTATOS_CATEGORIAS;

SET TERM ^ ;
CREATE TRIGGER TBI_CONTATOS FOR CONTATOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_CONTATO IS NULL) THEN NEW.COD_CONTATO = GEN_ID(GEN_CONTATOS, 1);
END^
CREATE TRIGGER TBI_TIPOS_TELEFONES FOR TIPOS_TELEFONES ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_TIPO IS NULL) THEN NEW.COD_TIPO = GEN_ID(GEN_TIPOS_TELEFONES, 1);
END^
CREATE TRIGGER TBI_CATEGORIAS FOR CATEGORIAS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_CATEGORIA IS NULL) THEN NEW.COD_CATEGORIA = GEN_ID(GEN_CATEGORIAS, 1);
END^
CREATE TRIGGER TBI_CONTATOS_TELEFONES FOR CONTATOS_TELEFONES ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_TELEFONE IS NULL) THEN NEW.COD_TELEFONE = GEN_ID(GEN_CONTATOS_TELEFONES, 1);
END^
CREATE TRIGGER TBI_CONTATOS_CATEGORIAS FOR CONTATOS_CATEGORIAS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD IS NULL) THEN NEW.COD = GEN_ID(GEN_CONTATOS_CATEGORIAS, 1);
END^
SET TERM ; ^

CREATE DESCENDING INDEX IDX_CONTATOS_MAX ON CONTATOS (COD_CONTATO);
CREATE DESCENDING INDEX IDX_TIPOS_TELEFONES_MAX ON TIPOS_TELEFONES (COD_TIPO);
CREATE DESCENDING INDEX IDX_CATEGORIAS_MAX ON CATEGORIAS (COD_CATEGORIA);
CREATE DESCENDING INDEX IDX_CONTATOS_TELEFONES_MAX ON CONTATOS_TELEFONES (COD_TELEFONE);
CREATE DESCENDING INDEX IDX_CONTATOS_CATEGORIAS_MAX ON CONTATOS_CATEGORIAS (COD);
CREATE INDEX IDX_CONTATOS_NOME ON CONTATOS (NOME);
CREATE INDEX IDX_CONTATOS_EMAIL ON CONTATOS (EMAIL);
CREATE INDEX IDX_CATEGORIAS_NOME ON CATEGORIAS (NOME);
CREATE INDEX IDX_TELEFONES_PRINCIPAL ON CONTATOS_TELEFONES (COD_CONTATO, PRINCIPAL);

-- The consent record of each contact: the legal basis for keeping it, when and where it was
-- given, and the text the person was shown.
ALTER TABLE CONTATOS ADD BASE_LEGAL VARCHAR(40) DEFAULT '';
ALTER TABLE CONTATOS ADD DATA_CONSENTIMENTO DATE;
ALTER TABLE CONTATOS ADD ORIGEM_CONSENTIMENTO VARCHAR(100) DEFAULT '';
-- The consent text is long and mostly empty: kept apart from the row, since the contacts list,
-- which shows it, is sorted whole for a command over it, and 8,000 bytes of UTF-8 in each sorted
-- row would make that sort four times as large. Empty, it is kept as null (the trigger below), so
-- that a list of a million contacts reads no text of its own for each.
ALTER TABLE CONTATOS ADD TEXTO_CONSENTIMENTO BLOB SUB_TYPE TEXT;

-- The search keys (TEXTO_BUSCA) of the searched columns, twice as wide as their texts ("ß" is
-- written "ss"). The contacts list goes in the order of NOME_BUSCA; walked backwards, its
-- descending index gives the last contacts without reading those before them (Ctrl+End).
ALTER TABLE CONTATOS ADD NOME_BUSCA VARCHAR(140);
ALTER TABLE CONTATOS ADD EMAIL_BUSCA VARCHAR(200);
ALTER TABLE CONTATOS ADD EMPRESA_BUSCA VARCHAR(140);
ALTER TABLE CONTATOS ADD ENDERECO_BUSCA VARCHAR(140);
ALTER TABLE CONTATOS ADD BAIRRO_BUSCA VARCHAR(120);
ALTER TABLE CONTATOS ADD CIDADE_BUSCA VARCHAR(80);
CREATE INDEX IDX_CONTATOS_NOME_BUSCA ON CONTATOS (NOME_BUSCA);
CREATE DESCENDING INDEX IDX_CONTATOS_NOME_BUSCA_DESC ON CONTATOS (NOME_BUSCA);
CREATE INDEX IDX_CONTATOS_EMAIL_BUSCA ON CONTATOS (EMAIL_BUSCA);
CREATE INDEX IDX_CATEGORIAS_NOME_BUSCA ON CATEGORIAS (NOME_BUSCA);

-- Every writer's text gets its key here, whoever writes it. A plain text (most e-mails, many
-- names) is only put in lower case, without the function's call.
SET TERM ^ ;
CREATE TRIGGER TBIU_CONTATOS_BUSCA FOR CONTATOS ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING OR NEW.NOME IS DISTINCT FROM OLD.NOME OR NEW.NOME_BUSCA IS DISTINCT FROM OLD.NOME_BUSCA) THEN
    NEW.NOME_BUSCA = IIF(OCTET_LENGTH(NEW.NOME) = CHAR_LENGTH(NEW.NOME), LOWER(NEW.NOME), TEXTO_BUSCA(NEW.NOME));
  IF (INSERTING OR NEW.EMAIL IS DISTINCT FROM OLD.EMAIL OR NEW.EMAIL_BUSCA IS DISTINCT FROM OLD.EMAIL_BUSCA) THEN
    NEW.EMAIL_BUSCA = IIF(OCTET_LENGTH(NEW.EMAIL) = CHAR_LENGTH(NEW.EMAIL), LOWER(NEW.EMAIL), TEXTO_BUSCA(NEW.EMAIL));
  IF (INSERTING OR NEW.EMPRESA IS DISTINCT FROM OLD.EMPRESA OR NEW.EMPRESA_BUSCA IS DISTINCT FROM OLD.EMPRESA_BUSCA) THEN
    NEW.EMPRESA_BUSCA = IIF(OCTET_LENGTH(NEW.EMPRESA) = CHAR_LENGTH(NEW.EMPRESA), LOWER(NEW.EMPRESA),
                            TEXTO_BUSCA(NEW.EMPRESA));
  IF (INSERTING OR NEW.ENDERECO IS DISTINCT FROM OLD.ENDERECO OR NEW.ENDERECO_BUSCA IS DISTINCT FROM OLD.ENDERECO_BUSCA) THEN
    NEW.ENDERECO_BUSCA = IIF(OCTET_LENGTH(NEW.ENDERECO) = CHAR_LENGTH(NEW.ENDERECO), LOWER(NEW.ENDERECO),
                             TEXTO_BUSCA(NEW.ENDERECO));
  IF (INSERTING OR NEW.BAIRRO IS DISTINCT FROM OLD.BAIRRO OR NEW.BAIRRO_BUSCA IS DISTINCT FROM OLD.BAIRRO_BUSCA) THEN
    NEW.BAIRRO_BUSCA = IIF(OCTET_LENGTH(NEW.BAIRRO) = CHAR_LENGTH(NEW.BAIRRO), LOWER(NEW.BAIRRO), TEXTO_BUSCA(NEW.BAIRRO));
  IF (INSERTING OR NEW.CIDADE IS DISTINCT FROM OLD.CIDADE OR NEW.CIDADE_BUSCA IS DISTINCT FROM OLD.CIDADE_BUSCA) THEN
    NEW.CIDADE_BUSCA = IIF(OCTET_LENGTH(NEW.CIDADE) = CHAR_LENGTH(NEW.CIDADE), LOWER(NEW.CIDADE), TEXTO_BUSCA(NEW.CIDADE));
  IF (NEW.TEXTO_CONSENTIMENTO IS NOT NULL AND OCTET_LENGTH(NEW.TEXTO_CONSENTIMENTO) = 0) THEN
    NEW.TEXTO_CONSENTIMENTO = NULL;
END^
CREATE TRIGGER TBIU_CATEGORIAS_BUSCA FOR CATEGORIAS ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING OR NEW.NOME IS DISTINCT FROM OLD.NOME OR NEW.NOME_BUSCA IS DISTINCT FROM OLD.NOME_BUSCA) THEN
    NEW.NOME_BUSCA = TEXTO_BUSCA(NEW.NOME);
END^
CREATE TRIGGER TBIU_TELEFONES_DIGITOS FOR CONTATOS_TELEFONES ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING OR NEW.TELEFONE IS DISTINCT FROM OLD.TELEFONE OR NEW.DDD_DDI IS DISTINCT FROM OLD.DDD_DDI OR
      NEW.DIGITOS IS DISTINCT FROM OLD.DIGITOS) THEN
    NEW.DIGITOS = SO_DIGITOS(COALESCE(NEW.DDD_DDI, '') || COALESCE(NEW.TELEFONE, ''));
END^
SET TERM ; ^

-- Pairs of contacts the user said are not duplicates (the lower key first), never offered again.
-- A pair goes with either of its contacts.
CREATE TABLE NAO_DUPLICADOS (
  COD           INTEGER NOT NULL,
  COD_CONTATO_1 INTEGER NOT NULL,
  COD_CONTATO_2 INTEGER NOT NULL,
  DATA          TIMESTAMP,
  CONSTRAINT PK_NAO_DUPLICADOS PRIMARY KEY (COD),
  CONSTRAINT UK_NAO_DUPLICADOS UNIQUE (COD_CONTATO_1, COD_CONTATO_2),
  CONSTRAINT FK_NAODUP_CONTATO_1 FOREIGN KEY (COD_CONTATO_1) REFERENCES CONTATOS (COD_CONTATO) ON DELETE CASCADE,
  CONSTRAINT FK_NAODUP_CONTATO_2 FOREIGN KEY (COD_CONTATO_2) REFERENCES CONTATOS (COD_CONTATO) ON DELETE CASCADE
);
CREATE GENERATOR GEN_NAO_DUPLICADOS;
SET TERM ^ ;
CREATE TRIGGER TBI_NAO_DUPLICADOS FOR NAO_DUPLICADOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD IS NULL) THEN NEW.COD = GEN_ID(GEN_NAO_DUPLICADOS, 1);
END^
SET TERM ; ^

-- The return mailbox's messages already read (a mailbox identity and the message's UID or
-- UIDL), so that stations checking one mailbox record each return once; and, per address, the
-- temporary returns in a row and the last message counted.
CREATE TABLE RETORNOS_LIDOS (
  CAIXA         VARCHAR(40) NOT NULL,
  IDENTIFICADOR VARCHAR(70) NOT NULL,
  DATA          TIMESTAMP NOT NULL,
  ESTACAO       VARCHAR(60) DEFAULT '',
  CONSTRAINT PK_RETORNOS_LIDOS PRIMARY KEY (CAIXA, IDENTIFICADOR)
);
CREATE TABLE RETORNOS_TEMPORARIOS (
  EMAIL    VARCHAR(254) NOT NULL,
  SEGUIDOS INTEGER NOT NULL,
  ULTIMA   VARCHAR(40) DEFAULT '',
  DATA     TIMESTAMP NOT NULL,
  CONSTRAINT PK_RETORNOS_TEMPORARIOS PRIMARY KEY (EMAIL)
);

-- The temporary owner of the telephones and categories of a contact not saved yet.
INSERT INTO CONTATOS (COD_CONTATO, NOME) VALUES (0, '');

INSERT INTO OPCOES (COD_OPCAO, VALOR) VALUES (0, '2.00');
INSERT INTO OPCOES (COD_OPCAO, VALOR) VALUES (1, '');
INSERT INTO OPCOES (COD_OPCAO, VALOR) VALUES (2, '2');

INSERT INTO TIPOS_TELEFONES (NOME) VALUES ('Celular');
INSERT INTO TIPOS_TELEFONES (NOME) VALUES ('Residencial');
INSERT INTO TIPOS_TELEFONES (NOME) VALUES ('Comercial');
INSERT INTO TIPOS_TELEFONES (NOME) VALUES ('Fax');
INSERT INTO TIPOS_TELEFONES (NOME) VALUES ('Recado');

INSERT INTO ATUALIZACOES_COMBOS (TABELA, DATA) VALUES ('CATEGORIAS', CURRENT_TIMESTAMP);
INSERT INTO ATUALIZACOES_COMBOS (TABELA, DATA) VALUES ('TIPOS_TELEFONES', CURRENT_TIMESTAMP);

-- Sample addresses for the label preview.
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (1, 'Ana Costa', 'Rua da Consolação, 207', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Papelaria Central', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (2, 'Bruno Rocha', 'Avenida Afonso Pena, 247', 'Boa Viagem', 'Recife', 'PE', '51020-000', 'Brasil', 'Mercado São Jorge', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (3, 'Carla Alves', 'Avenida Getúlio Vargas, 1722', 'Copacabana', 'Rio de Janeiro', 'RJ', '22020-001', 'Brasil', 'Papelaria Central', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (4, 'Daniel Pereira', 'Avenida Getúlio Vargas, 252', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Advocacia Lima & Costa', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (5, 'Eduarda Souza', 'Rua da Consolação, 2397', 'Setor Bueno', 'Goiânia', 'GO', '74210-010', 'Brasil', 'Comercial Aurora Ltda.', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (6, 'Felipe Dias', 'Rua das Flores, 915', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Comercial Aurora Ltda.', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (7, 'Gabriela Rocha', 'Avenida Getúlio Vargas, 600', 'Moinhos de Vento', 'Porto Alegre', 'RS', '90570-020', 'Brasil', 'Mercado São Jorge', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (8, 'Henrique Souza', 'Rua Dom Pedro II, 750', 'Moinhos de Vento', 'Porto Alegre', 'RS', '90570-020', 'Brasil', 'Papelaria Central', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (9, 'Isabela Dias', 'Avenida Brasil, 1535', 'Setor Bueno', 'Goiânia', 'GO', '74210-010', 'Brasil', 'Papelaria Central', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (10, 'João Rocha', 'Avenida Afonso Pena, 254', 'Copacabana', 'Rio de Janeiro', 'RJ', '22020-001', 'Brasil', 'Advocacia Lima & Costa', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (11, 'Larissa Alves', 'Rua Dom Pedro II, 1761', 'Setor Bueno', 'Goiânia', 'GO', '74210-010', 'Brasil', 'Escritório Contábil Exato', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (12, 'Marcos Araújo', 'Rua Barão do Rio Branco, 1237', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Farmácia Bem-Estar', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (13, 'Natália Ferreira', 'Avenida Paulista, 2362', 'Batel', 'Curitiba', 'PR', '80420-090', 'Brasil', 'Padaria Pão Dourado', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (14, 'Otávio Barbosa', 'Rua Augusta, 1848', 'Boa Viagem', 'Recife', 'PE', '51020-000', 'Brasil', 'Padaria Pão Dourado', 'Dr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (15, 'Paula Nascimento', 'Rua Dom Pedro II, 1722', 'Copacabana', 'Rio de Janeiro', 'RJ', '22020-001', 'Brasil', 'Construtora Horizonte', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (16, 'Rafael Costa', 'Avenida Getúlio Vargas, 170', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Ótica Visão Clara', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (17, 'Sabrina Oliveira', 'Rua Barão do Rio Branco, 1403', 'Trindade', 'Florianópolis', 'SC', '88036-000', 'Brasil', 'Auto Peças Estrada', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (18, 'Tiago Ribeiro', 'Avenida Afonso Pena, 1878', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Papelaria Central', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (19, 'Vanessa Oliveira', 'Rua Augusta, 276', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Comercial Aurora Ltda.', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (20, 'Wagner Gomes', 'Rua da Consolação, 1835', 'Trindade', 'Florianópolis', 'SC', '88036-000', 'Brasil', 'Padaria Pão Dourado', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (21, 'Yasmin Martins', 'Rua das Flores, 1901', 'Boa Viagem', 'Recife', 'PE', '51020-000', 'Brasil', 'Escritório Contábil Exato', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (22, 'Lucas Ferreira', 'Rua Marechal Deodoro, 251', 'Copacabana', 'Rio de Janeiro', 'RJ', '22020-001', 'Brasil', 'Farmácia Bem-Estar', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (23, 'Mariana Gomes', 'Avenida Brasil, 1639', 'Ponta Negra', 'Manaus', 'AM', '69037-000', 'Brasil', 'Transportes Rápido Sul', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (24, 'Pedro Melo', 'Rua Marechal Deodoro, 1655', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Mercado São Jorge', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (25, 'Ana Lima', 'Rua Dom Pedro II, 1150', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Auto Peças Estrada', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (26, 'Bruno Carvalho', 'Avenida Getúlio Vargas, 955', 'Setor Bueno', 'Goiânia', 'GO', '74210-010', 'Brasil', 'Construtora Horizonte', 'Dr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (27, 'Carla Oliveira', 'Avenida Brasil, 965', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Comercial Aurora Ltda.', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (28, 'Daniel Melo', 'Rua Sete de Setembro, 1164', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Comercial Aurora Ltda.', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (29, 'Eduarda Rodrigues', 'Rua Barão do Rio Branco, 2329', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Escritório Contábil Exato', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (30, 'Felipe Rodrigues', 'Avenida Afonso Pena, 231', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Clínica Vida Plena', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (31, 'Gabriela Rocha', 'Avenida Getúlio Vargas, 1624', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Papelaria Central', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (32, 'Henrique Melo', 'Rua das Flores, 790', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Papelaria Central', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (33, 'Isabela Alves', 'Avenida Paulista, 1402', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Advocacia Lima & Costa', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (34, 'João Santos', 'Avenida Afonso Pena, 629', 'Centro', 'São Paulo', 'SP', '01001-000', 'Brasil', 'Mercado São Jorge', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (35, 'Larissa Souza', 'Rua das Flores, 298', 'Trindade', 'Florianópolis', 'SC', '88036-000', 'Brasil', 'Farmácia Bem-Estar', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (36, 'Marcos Nascimento', 'Rua da Consolação, 1043', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Escritório Contábil Exato', 'Dr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (37, 'Natália Nascimento', 'Avenida Paulista, 482', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Clínica Vida Plena', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (38, 'Otávio Araújo', 'Rua Sete de Setembro, 361', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Construtora Horizonte', 'Dr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (39, 'Paula Souza', 'Rua Augusta, 1094', 'Boa Viagem', 'Recife', 'PE', '51020-000', 'Brasil', 'Clínica Vida Plena', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (40, 'Rafael Ferreira', 'Avenida Brasil, 2173', 'Centro', 'São Paulo', 'SP', '01001-000', 'Brasil', 'Escritório Contábil Exato', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (41, 'Sabrina Rodrigues', 'Rua das Flores, 2173', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Padaria Pão Dourado', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (42, 'Tiago Oliveira', 'Rua Dom Pedro II, 1512', 'Moinhos de Vento', 'Porto Alegre', 'RS', '90570-020', 'Brasil', 'Construtora Horizonte', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (43, 'Vanessa Ribeiro', 'Rua Dom Pedro II, 2069', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Escritório Contábil Exato', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (44, 'Wagner Pereira', 'Avenida Brasil, 1651', 'Batel', 'Curitiba', 'PR', '80420-090', 'Brasil', 'Auto Peças Estrada', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (45, 'Yasmin Pereira', 'Rua Marechal Deodoro, 1466', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Auto Peças Estrada', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (46, 'Lucas Silva', 'Rua Marechal Deodoro, 1071', 'Moinhos de Vento', 'Porto Alegre', 'RS', '90570-020', 'Brasil', 'Farmácia Bem-Estar', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (47, 'Mariana Nascimento', 'Rua Augusta, 1441', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Escritório Contábil Exato', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (48, 'Pedro Oliveira', 'Avenida Brasil, 1935', 'Copacabana', 'Rio de Janeiro', 'RJ', '22020-001', 'Brasil', 'Farmácia Bem-Estar', 'Sr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (49, 'Ana Costa', 'Avenida Afonso Pena, 17', 'Asa Sul', 'Brasília', 'DF', '70390-025', 'Brasil', 'Clínica Vida Plena', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (50, 'Bruno Ribeiro', 'Rua da Consolação, 501', 'Copacabana', 'Rio de Janeiro', 'RJ', '22020-001', 'Brasil', 'Transportes Rápido Sul', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (51, 'Carla Alves', 'Avenida Getúlio Vargas, 1371', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Papelaria Central', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (52, 'Daniel Martins', 'Rua Augusta, 357', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Auto Peças Estrada', 'Dr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (53, 'Eduarda Ferreira', 'Rua das Flores, 629', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Advocacia Lima & Costa', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (54, 'Felipe Araújo', 'Avenida Afonso Pena, 2450', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', 'Brasil', 'Clínica Vida Plena', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (55, 'Gabriela Ribeiro', 'Rua Dom Pedro II, 546', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Comercial Aurora Ltda.', 'Sra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (56, 'Henrique Silva', 'Avenida Paulista, 2166', 'Setor Bueno', 'Goiânia', 'GO', '74210-010', 'Brasil', 'Auto Peças Estrada', 'Prof.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (57, 'Isabela Rodrigues', 'Avenida Brasil, 124', 'Batel', 'Curitiba', 'PR', '80420-090', 'Brasil', 'Padaria Pão Dourado', 'Dra.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (58, 'João Alves', 'Avenida Brasil, 2412', 'Pituba', 'Salvador', 'BA', '41810-011', 'Brasil', 'Escritório Contábil Exato', 'Dr.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (59, 'Larissa Lima', 'Rua XV de Novembro, 259', 'Meireles', 'Fortaleza', 'CE', '60165-080', 'Brasil', 'Auto Peças Estrada', 'Profa.');
INSERT INTO ETIQUETAS (COD, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, PAIS, EMPRESA, FORMA_TRATAMENTO) VALUES (60, 'Marcos Ribeiro', 'Avenida Afonso Pena, 2126', 'Setor Bueno', 'Goiânia', 'GO', '74210-010', 'Brasil', 'Transportes Rápido Sul', 'Dr.');
