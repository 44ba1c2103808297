#include "data/schema.h"

#include "data/criacao.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <vector>

static void initSchemaResource() {
    Q_INIT_RESOURCE(data);
}

namespace db {

QString schemaScript() {
    initSchemaResource();
    QFile f(QStringLiteral(":/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("O script do esquema não foi encontrado."));
    return QString::fromUtf8(f.readAll());
}

int versaoDoEsquema(Database& database) {
    Transaction t(database);
    Query q(t, QStringLiteral("select valor from opcoes where cod_opcao = 2"));
    q.open();
    const int versao = q.next() ? q.value(0).toString().trimmed().toInt() : 1;
    q.close();
    t.commit();
    // A row that is no number is no version this program made: taken as a newer one's.
    return versao > 0 ? versao : Versao_Esquema + 1;
}

void createDatabase(Database& database, const QString& name, const Login& login) {
    if (!nomeRemoto(name) && QFileInfo::exists(name))
        throw Error(QStringLiteral("O arquivo %1 já existe; nada foi alterado.").arg(name));
    database.databaseName = name;
    database.login = login;
    database.create();
    database.executeScript(schemaScript());
}

QStringList upgradeDatabase(Database& database) {
    // What was added to the schema after databases were made with it, each as the schema creates
    // it, with the catalogue query that tells whether a database has it already.
    struct Acrescimo {
        const char* existe;
        const char* nome;
        std::vector<const char*> criacao;
        const char* feito;
    };
    static const char* const tabela = "select 1 from rdb$relations where rdb$relation_name = :nome";
    static const char* const indice = "select 1 from rdb$indices where rdb$index_name = :nome";
    static const char* const gerador = "select 1 from rdb$generators where rdb$generator_name = :nome";
    static const char* const coluna =
        "select 1 from rdb$relation_fields where rdb$relation_name = 'CONTATOS' and rdb$field_name = :nome";
    static const Acrescimo acrescimos[] = {
        {tabela,
         "DESCADASTROS",
         {"CREATE TABLE DESCADASTROS (EMAIL VARCHAR(254) NOT NULL, DATA TIMESTAMP NOT NULL, "
          "MOTIVO VARCHAR(500) DEFAULT '', ESTACAO VARCHAR(60) DEFAULT '', "
          "CONSTRAINT PK_DESCADASTROS PRIMARY KEY (EMAIL))"},
         "Tabela criada: %1"},
        {indice,
         "IDX_CONTATOS_NOME_BUSCA_DESC",
         {"CREATE DESCENDING INDEX IDX_CONTATOS_NOME_BUSCA_DESC ON CONTATOS (NOME_BUSCA)"},
         "Índice criado: %1"},
        {coluna,
         "BASE_LEGAL",
         {"ALTER TABLE CONTATOS ADD BASE_LEGAL VARCHAR(40) DEFAULT ''"},
         "Coluna criada: CONTATOS.%1"},
        {coluna,
         "DATA_CONSENTIMENTO",
         {"ALTER TABLE CONTATOS ADD DATA_CONSENTIMENTO DATE"},
         "Coluna criada: CONTATOS.%1"},
        {coluna,
         "ORIGEM_CONSENTIMENTO",
         {"ALTER TABLE CONTATOS ADD ORIGEM_CONSENTIMENTO VARCHAR(100) DEFAULT ''"},
         "Coluna criada: CONTATOS.%1"},
        {coluna,
         "TEXTO_CONSENTIMENTO",
         {"ALTER TABLE CONTATOS ADD TEXTO_CONSENTIMENTO BLOB SUB_TYPE TEXT"},
         "Coluna criada: CONTATOS.%1"},
        // A generator left by a table dropped by hand is taken as it is.
        {gerador, "GEN_NAO_DUPLICADOS", {"CREATE GENERATOR GEN_NAO_DUPLICADOS"}, "Gerador criado: %1"},
        {tabela,
         "NAO_DUPLICADOS",
         {"CREATE TABLE NAO_DUPLICADOS (COD INTEGER NOT NULL, COD_CONTATO_1 INTEGER NOT NULL, "
          "COD_CONTATO_2 INTEGER NOT NULL, DATA TIMESTAMP, "
          "CONSTRAINT PK_NAO_DUPLICADOS PRIMARY KEY (COD), "
          "CONSTRAINT UK_NAO_DUPLICADOS UNIQUE (COD_CONTATO_1, COD_CONTATO_2), "
          "CONSTRAINT FK_NAODUP_CONTATO_1 FOREIGN KEY (COD_CONTATO_1) REFERENCES CONTATOS (COD_CONTATO) "
          "ON DELETE CASCADE, "
          "CONSTRAINT FK_NAODUP_CONTATO_2 FOREIGN KEY (COD_CONTATO_2) REFERENCES CONTATOS (COD_CONTATO) "
          "ON DELETE CASCADE)",
          "CREATE OR ALTER TRIGGER TBI_NAO_DUPLICADOS FOR NAO_DUPLICADOS ACTIVE BEFORE INSERT POSITION 0 AS "
          "BEGIN IF (NEW.COD IS NULL) THEN NEW.COD = GEN_ID(GEN_NAO_DUPLICADOS, 1); END"},
         "Tabela criada: %1"},
        // The return mailbox's messages read and temporary returns in a row.
        {tabela,
         "RETORNOS_LIDOS",
         {"CREATE TABLE RETORNOS_LIDOS (CAIXA VARCHAR(40) NOT NULL, IDENTIFICADOR VARCHAR(70) NOT NULL, "
          "DATA TIMESTAMP NOT NULL, ESTACAO VARCHAR(60) DEFAULT '', "
          "CONSTRAINT PK_RETORNOS_LIDOS PRIMARY KEY (CAIXA, IDENTIFICADOR))"},
         "Tabela criada: %1"},
        {tabela,
         "RETORNOS_TEMPORARIOS",
         {"CREATE TABLE RETORNOS_TEMPORARIOS (EMAIL VARCHAR(254) NOT NULL, SEGUIDOS INTEGER NOT NULL, "
          "ULTIMA VARCHAR(40) DEFAULT '', DATA TIMESTAMP NOT NULL, "
          "CONSTRAINT PK_RETORNOS_TEMPORARIOS PRIMARY KEY (EMAIL))"},
         "Tabela criada: %1"},
    };
    QStringList feitas;
    for (const Acrescimo& a : acrescimos) {
        Transaction t(database);
        Query existe(t, QString::fromLatin1(a.existe));
        existe.bind(QStringLiteral("nome"), QString::fromLatin1(a.nome));
        existe.open();
        const bool tem = existe.next();
        existe.close();
        if (tem) continue;
        t.commit();
        // Each definition on its own commit: the next one uses what the previous one made.
        for (const char* sql : a.criacao) {
            Query cria(t, QString::fromLatin1(sql));
            cria.exec();
            t.commit();
        }
        feitas << QString::fromUtf8(a.feito).arg(QString::fromLatin1(a.nome));
    }
    feitas << alargaColunas(database);
    return feitas;
}

QStringList alargaColunas(Database& database) {
    struct Largura {
        const char *tabela, *coluna;
        int caracteres;
    };
    static const Largura larguras[] = {
        {"CONTATOS", "CEP", 20},
        {"CONTATOS", "BAIRRO", 60},
        // A key holds what its trigger makes of the wider text (twice as wide: "ß" gives "ss").
        {"CONTATOS", "BAIRRO_BUSCA", 120},
        {"CONTATOS_TELEFONES", "TELEFONE", 40},
        // DDD_DDI and TELEFONE together.
        {"CONTATOS_TELEFONES", "DIGITOS", 50}};
    QStringList feitas, gatilhos;
    // The first values of a catalogue query about one column (:t, :c).
    auto daColuna = [&](const QString& sql, const Largura& l) {
        Transaction t(database);
        Query q(t, sql);
        q.bind(QStringLiteral("t"), QString::fromLatin1(l.tabela));
        q.bind(QStringLiteral("c"), QString::fromLatin1(l.coluna));
        q.open();
        QStringList valores;
        while (q.next())
            valores << q.value(0).toString();
        q.close();
        t.commit();
        return valores;
    };
    for (const Largura& l : larguras) {
        const QStringList tem = daColuna(
            QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf join rdb$fields f on "
                           "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = :t and "
                           "rf.rdb$field_name = :c"),
            l);
        if (tem.isEmpty() || tem.first().toInt() >= l.caracteres) continue;
        // Widening a VARCHAR keeps every value and every index on it.
        Transaction t(database);
        Query altera(t, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(%3)")
                            .arg(QString::fromLatin1(l.tabela), QString::fromLatin1(l.coluna))
                            .arg(l.caracteres));
        altera.exec();
        t.commit();
        feitas << QStringLiteral("Coluna alargada: %1.%2 (%3 caracteres)")
                      .arg(QString::fromLatin1(l.tabela), QString::fromLatin1(l.coluna))
                      .arg(l.caracteres);
        for (const QString& g :
             daColuna(QStringLiteral(
                          "select distinct trim(rdb$dependent_name) from rdb$dependencies where "
                          "rdb$dependent_type = 2 and rdb$depended_on_name = :t and rdb$field_name = :c"),
                      l))
            if (!gatilhos.contains(g)) gatilhos << g;
    }
    // A trigger keeps the old width of a column it passes to a function (the engine casts the
    // argument as the trigger was compiled): compiled again from its own source, it takes the new one.
    for (const QString& g : gatilhos) {
        Transaction t(database);
        Query fonte(
            t, QStringLiteral("select rdb$trigger_source from rdb$triggers where rdb$trigger_name = :g"));
        fonte.bind(QStringLiteral("g"), g);
        fonte.open();
        const QString corpo = fonte.next() ? fonte.value(0).toString().trimmed() : QString();
        fonte.close();
        t.commit();
        // Only a PSQL body ("AS ... END"); a check constraint's trigger names no function.
        if (corpo.size() < 3 || !corpo.startsWith(QLatin1String("AS"), Qt::CaseInsensitive) ||
            !corpo.at(2).isSpace())
            continue;
        QString nome = g;
        Query recompila(
            t, QStringLiteral("ALTER TRIGGER \"%1\" ").arg(nome.replace('"', QLatin1String("\"\""))) + corpo);
        recompila.exec();
        t.commit();
    }
    return feitas;
}

namespace {

const char* const Nomes[] = {"Ana",      "Bruno",   "Carla",   "Daniel",  "Eduarda", "Felipe",  "Gabriela",
                             "Henrique", "Isabela", "João",    "Larissa", "Marcos",  "Natália", "Otávio",
                             "Paula",    "Rafael",  "Sabrina", "Tiago",   "Vanessa", "Wagner",  "Yasmin",
                             "Lucas",    "Mariana", "Pedro",   "Beatriz", "Caio",    "Débora",  "Renato",
                             "Cecília",  "Gustavo", "Helena",  "Igor"};
const char* const Sobrenomes[] = {"Silva",   "Santos",     "Oliveira", "Souza",   "Rodrigues", "Ferreira",
                                  "Alves",   "Pereira",    "Lima",     "Gomes",   "Costa",     "Ribeiro",
                                  "Martins", "Carvalho",   "Araújo",   "Melo",    "Barbosa",   "Rocha",
                                  "Dias",    "Nascimento", "Moreira",  "Cardoso", "Teixeira",  "Mendes",
                                  "D'Ávila", "Freitas",    "Castro",   "Pinto"};
const char* const Ruas[] = {"Rua das Flores",         "Avenida Paulista",     "Rua XV de Novembro",
                            "Avenida Brasil",         "Rua Sete de Setembro", "Rua Barão do Rio Branco",
                            "Avenida Getúlio Vargas", "Rua Marechal Deodoro", "Rua Dom Pedro II",
                            "Avenida Afonso Pena",    "Rua da Consolação",    "Rua Augusta",
                            "Travessa do Comércio",   "Alameda Santos"};
struct Lugar {
    const char *bairro, *cidade, *uf, *cep, *ddd;
};
const Lugar Lugares[] = {{"Centro", "São Paulo", "SP", "01001-000", "11"},
                         {"Copacabana", "Rio de Janeiro", "RJ", "22020-001", "21"},
                         {"Savassi", "Belo Horizonte", "MG", "30140-071", "31"},
                         {"Batel", "Curitiba", "PR", "80420-090", "41"},
                         {"Moinhos de Vento", "Porto Alegre", "RS", "90570-020", "51"},
                         {"Boa Viagem", "Recife", "PE", "51020-000", "81"},
                         {"Meireles", "Fortaleza", "CE", "60165-080", "85"},
                         {"Asa Sul", "Brasília", "DF", "70390-025", "61"},
                         {"Pituba", "Salvador", "BA", "41810-011", "71"},
                         {"Trindade", "Florianópolis", "SC", "88036-000", "48"},
                         {"Setor Bueno", "Goiânia", "GO", "74210-010", "62"},
                         {"Ponta Negra", "Manaus", "AM", "69037-000", "92"}};
const char* const Empresas[] = {"Comercial Aurora Ltda.",
                                "Papelaria Central",
                                "Construtora Horizonte",
                                "Farmácia Bem-Estar",
                                "Padaria Pão Dourado",
                                "Escritório Contábil Exato",
                                "Transportes Rápido Sul",
                                "Clínica Vida Plena",
                                "Mercado São Jorge",
                                "Advocacia Lima & Costa",
                                "Ótica Visão Clara",
                                "Auto Peças Estrada",
                                ""};
const char* const Cargos[] = {"Gerente",
                              "Diretora",
                              "Assistente Administrativo",
                              "Comprador",
                              "Sócio",
                              "Coordenadora de Vendas",
                              "Analista Financeiro",
                              ""};
const char* const Categorias[] = {"Clientes", "Fornecedores",           "Amigos",     "Família", "Parceiros",
                                  "Imprensa", "Prestadores de Serviço", "Ex-clientes"};

template <typename T, size_t N> const T& pick(QRandomGenerator& r, const T (&a)[N]) {
    return a[r.bounded(int(N))];
}

QString ascii(QString s) {
    s = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : s)
        if (c.unicode() < 128 && (c.isLetterOrNumber())) out += c.toLower();
    return out;
}

// Valid CPF check digits, so demo data passes the editor's check.
QString cpf(QRandomGenerator& r) {
    int d[11];
    for (int i = 0; i < 9; ++i)
        d[i] = r.bounded(10);
    for (int k = 9; k < 11; ++k) {
        int s = 0;
        for (int i = 0; i < k; ++i)
            s += d[i] * (k + 1 - i);
        d[k] = (s * 10) % 11 % 10;
    }
    return QStringLiteral("%1%2%3.%4%5%6.%7%8%9-%10%11")
        .arg(d[0])
        .arg(d[1])
        .arg(d[2])
        .arg(d[3])
        .arg(d[4])
        .arg(d[5])
        .arg(d[6])
        .arg(d[7])
        .arg(d[8])
        .arg(d[9])
        .arg(d[10]);
}

} // namespace

void fillDemo(Database& database, int count, quint32 seed, const std::function<bool()>& stop) {
    QRandomGenerator r(seed);
    Transaction t(database);
    QVector<int> categorias;
    {
        Query ins(t, QStringLiteral("insert into categorias (nome) values (:nome)"));
        Query find(t, QStringLiteral("select cod_categoria from categorias where nome = :nome"));
        for (const char* c : Categorias) {
            find.bind(QStringLiteral("nome"), QString::fromUtf8(c));
            find.exec();
            if (find.eof()) {
                ins.bind(QStringLiteral("nome"), QString::fromUtf8(c));
                ins.exec();
                find.exec();
            }
            categorias << find.value(0).toInt();
        }
        t.commit();
    }
    QVector<int> tipos;
    {
        Query q(t,
                QStringLiteral("select cod_tipo from tipos_telefones where cod_tipo > 0 order by cod_tipo"));
        q.open();
        while (q.next())
            tipos << q.value(0).toInt();
        if (tipos.isEmpty()) throw Error(QStringLiteral("Não há tipos de telefone na base de dados."));
    }
    Query contato(
        t, QStringLiteral(
               "insert into contatos (nome, forma_tratamento, email, cnpj_cpf, endereco, cep, bairro, "
               "cidade, estado, pais, cargo, empresa, site, data_aniversario, obs) values (:nome, :trat, "
               ":email, :cpf, :endereco, :cep, :bairro, :cidade, :estado, 'Brasil', :cargo, :empresa, "
               ":site, :aniversario, '') returning cod_contato"));
    Query tel(t, QStringLiteral("insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, "
                                "principal) values (:c, :tel, :ddd, :tipo, :p)"));
    Query cat(
        t, QStringLiteral("insert into contatos_categorias (cod_contato, cod_categoria) values (:c, :cat)"));
    for (int i = 0; i < count; ++i) {
        const QString nome = QString::fromUtf8(pick(r, Nomes)) + ' ' +
                             QString::fromUtf8(pick(r, Sobrenomes)) + ' ' +
                             QString::fromUtf8(pick(r, Sobrenomes));
        const Lugar& l = pick(r, Lugares);
        const QString empresa = QString::fromUtf8(pick(r, Empresas));
        const QStringList partes = nome.split(' ');
        const QString email = QStringLiteral("%1.%2%3@%4")
                                  .arg(ascii(partes[0]), ascii(partes[2]))
                                  .arg(r.bounded(1000))
                                  .arg(empresa.isEmpty() ? QStringLiteral("exemplo.com.br")
                                                         : ascii(empresa.section(' ', 0, 0)) + ".com.br");
        contato.bind(QStringLiteral("nome"), nome);
        contato.bind(QStringLiteral("trat"), QString::fromUtf8(r.bounded(2) ? "Sr." : "Sra."));
        contato.bind(QStringLiteral("email"), email);
        contato.bind(QStringLiteral("cpf"), cpf(r));
        contato.bind(
            QStringLiteral("endereco"),
            QStringLiteral("%1, %2").arg(QString::fromUtf8(pick(r, Ruas))).arg(10 + r.bounded(2500)));
        contato.bind(QStringLiteral("cep"), QString::fromUtf8(l.cep));
        contato.bind(QStringLiteral("bairro"), QString::fromUtf8(l.bairro));
        contato.bind(QStringLiteral("cidade"), QString::fromUtf8(l.cidade));
        contato.bind(QStringLiteral("estado"), QString::fromUtf8(l.uf));
        contato.bind(QStringLiteral("cargo"), QString::fromUtf8(pick(r, Cargos)));
        contato.bind(QStringLiteral("empresa"), empresa);
        contato.bind(QStringLiteral("site"),
                     empresa.isEmpty() ? QString() : "www." + ascii(empresa.section(' ', 0, 0)) + ".com.br");
        contato.bind(QStringLiteral("aniversario"),
                     r.bounded(3)
                         ? QVariant(QDate(1950 + r.bounded(55), 1 + r.bounded(12), 1 + r.bounded(28)))
                         : QVariant());
        if (empresa.isEmpty()) contato.bind(QStringLiteral("site"), QString());
        contato.exec();
        const int cod = contato.value(0).toInt();
        const int telefones = 1 + r.bounded(3);
        for (int k = 0; k < telefones; ++k) {
            tel.bind(QStringLiteral("c"), cod);
            tel.bind(QStringLiteral("tel"), QStringLiteral("%1%2-%3")
                                                .arg(k == 0 ? QStringLiteral("9") : QString())
                                                .arg(1000 + r.bounded(9000))
                                                .arg(1000 + r.bounded(9000)));
            tel.bind(QStringLiteral("ddd"), QString::fromUtf8(l.ddd));
            tel.bind(QStringLiteral("tipo"), tipos[k % tipos.size()]);
            tel.bind(QStringLiteral("p"), k == 0 ? QStringLiteral("P") : QString());
            tel.exec();
        }
        const int ncat = r.bounded(3);
        const int first = r.bounded(int(categorias.size()));
        for (int k = 0; k < ncat; ++k) {
            cat.bind(QStringLiteral("c"), cod);
            cat.bind(QStringLiteral("cat"), categorias[(first + k) % categorias.size()]);
            cat.exec();
        }
        if (i % 5000 == 4999) t.commit();
        if (stop && i % 100 == 99 && stop()) throw Error(QStringLiteral("Interrompido."));
    }
    t.commit();
}

} // namespace db
