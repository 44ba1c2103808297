#pragma once
// The data modules: for each table family its list query, its insert and update statements, and
// the writer that chooses between them.

#include "data/db.h"
#include "data/grid/list_query.h"

#include <QDateTime>
#include <QObject>

class ListaUtil;
class QAction;
class SqlUtil;
class Registro_Combos;

// What the modules share: the utility operations, the lookup registry, and the main window's
// hidden "Atualizar Listas" command that searches the visible page again.
struct ModulosContexto {
    // No destructor is declared, so the struct does not own what it points to, and copying it into
    // Modulos shares the same objects.
    SqlUtil* util = nullptr;
    ListaUtil* lista = nullptr; // the list runner, through which the copies read their rows
    Registro_Combos* registro = nullptr;
    QAction* atualizarListas = nullptr;
    void atualizaPagina() const;
};

class TDmContatos : public QObject {
    Q_OBJECT
public:
    TDmContatos(db::Transaction& trans, db::Transaction& transUp, ModulosContexto& ctx,
                QObject* parent = nullptr);

    ListQuery Qy_Lista;
    db::Query Qy_Ins;
    db::Query Qy_Up;

    // The list's ordering: by the name's search key, case and accents aside. The other is the same
    // order served by a sort of the matches instead of the key's index (few matches), names equal
    // but for case and accents in the index's order.
    static inline const QString Ordem_Padrao = QStringLiteral("order by c.nome_busca");
    static QString Ordem_Por_Ordenacao();
    // The list's statement (line 4 the conditions, line 5 the ordering) and its fields, as the
    // contacts page shows them; for whatever reads the list the page reads.
    static QStringList linhasDaLista();
    static QVector<ListField> camposDaLista();

    int Insere_Altera(bool atualiza, bool commit, bool alterar, int codigo, const QDateTime& aniversario,
                      const QString& BAIRRO, const QString& CARGO, const QString& CEP, const QString& CIDADE,
                      const QString& CNPJ_CPF, const QString& CONTATO, const QString& DADOS_BANCARIOS,
                      const QString& EMAIL, const QString& EMPRESA, const QString& ENDERECO,
                      const QString& ESTADO, const QString& FORMA_TRATAMENTO,
                      const QString& INSCRICAO_ESTADUAL, const QString& NOME, const QString& OBS,
                      const QString& PAIS, const QString& SITE);

private:
    ModulosContexto& m_ctx;
};

class TDmCategorias : public QObject {
    Q_OBJECT
public:
    TDmCategorias(db::Transaction& trans, db::Transaction& transUp, ModulosContexto& ctx,
                  QObject* parent = nullptr);

    // The lists' ordering, case and accents aside.
    static inline const QString Ordem_Padrao = QStringLiteral("order by nome_busca");
    // The list's statement (line 3 the condition, line 4 the ordering), as the categories page and
    // the lookup lists have it.
    static QStringList linhasDaLista();

    ListQuery Qy_Lista;
    ListQuery Qy_Combos;
    db::Query Qy_Ins;
    db::Query Qy_Up;

    int Insere_Altera(bool atualiza, bool commit, bool alterar, int codigo, const QString& nome);

private:
    ModulosContexto& m_ctx;
};

class TDmTipos_Telefones : public QObject {
    Q_OBJECT
public:
    TDmTipos_Telefones(db::Transaction& trans, ModulosContexto& ctx, QObject* parent = nullptr);
    ListQuery Qy_Combos;
};

class TDmContatos_Categorias : public QObject {
    Q_OBJECT
public:
    TDmContatos_Categorias(db::Database& database, ModulosContexto& ctx, QObject* parent = nullptr);

    // Declared ahead of the queries, so it is constructed before them and destroyed after them.
    // Keep this order if members are added.
    db::Transaction Trans_Categorias;
    ListQuery Qy_Lista;
    db::Query Qy_Ins;
    db::Query Qy_Up;

    int Insere_Altera(bool commit, bool alterar, int codigo, int codCategoria, int codContato);
    void Copia(int origem, int destino);

private:
    ModulosContexto& m_ctx;
};

class TDmContatos_Telefones : public QObject {
    Q_OBJECT
public:
    TDmContatos_Telefones(db::Database& database, ModulosContexto& ctx, QObject* parent = nullptr);

    // The same order rule as for Trans_Categorias: the four queries below come after the
    // transaction.
    db::Transaction Trans_Telefones;
    ListQuery Qy_Lista;
    db::Query Qy_Ins;
    db::Query Qy_Up;
    db::Query Qy_Zera_Principal;

    int Insere_Altera(bool commit, bool alterar, int codigo, int codContato, int codTipo,
                      const QString& DDD_DDI, const QString& PRINCIPAL, const QString& TELEFONE);
    void Copia(int origem, int destino);
    void Zera_Principal(bool commit, int codContato);

private:
    ModulosContexto& m_ctx;
};

class TDmEtiquetas : public QObject {
    Q_OBJECT
public:
    explicit TDmEtiquetas(db::Transaction& trans, QObject* parent = nullptr);
    ListQuery Qy_Lista;
};

// The modules of the program, created in start-up order on the connection module's database.
struct Modulos {
    Modulos(db::Database& database, db::Transaction& trans, db::Transaction& transUp, ModulosContexto ctx);
    // Members are constructed in the order declared here, whatever order the constructor lists
    // them in. It stays first so that the modules can be given a reference to a context that
    // already exists. The QObject members make this struct impossible to copy or move, which keeps
    // such references valid for its whole life.
    ModulosContexto contexto;
    TDmCategorias DmCategorias;
    TDmContatos DmContatos;
    TDmContatos_Categorias DmContatos_Categorias;
    TDmContatos_Telefones DmContatos_Telefones;
    TDmEtiquetas DmEtiquetas;
    TDmTipos_Telefones DmTipos_Telefones;
};
