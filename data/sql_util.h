#pragma once
// Generic keyed reads, deletions, duplicate checks and single-field changes. The main program has
// one (shell::Sql()); screens never write this SQL themselves.

#include "data/db.h"

#include <QStringList>
#include <memory>

class QAction;

class SqlUtil {
public:
    // The key value that makes SQL_Up_Campo_Especifico change every row with a positive key.
    static constexpr int Chave_Sem_Filtro = -987654321;

    virtual ~SqlUtil();

    static QString Normaliza_Sql(const QString& texto);
    // "1.234,5" -> 1234.5 (dots are thousands separators, the comma is the decimal one).
    // Throws db::Error when the text is not a number.
    static double StrToReal(const QString& texto);
    // True when `name` may stand in a statement as a table or column name.
    static bool Nome_Valido(const QString& name);

    // The keyed reads return the shared query standing on its first row (eof() when none); it
    // stays valid until the next keyed read.
    QString SQL_Get_Nome_PK(const QString& tabela, db::Transaction& t);
    QString SQL_Get_Tipo_Campo(const QString& tabela, const QString& campo, db::Transaction& t);
    db::Query& SQL_Abre_Por_PK(const QString& tabela, int chave, db::Transaction& t);
    db::Query& SQL_Abre_Campo_Por_PK(const QString& tabela, const QString& campo, db::Transaction& t,
                                     int chave);
    // Opens the rows of `tabela` whose columns equal the values, on the shared query.
    db::Query& SQL_Abre_Por_Campos(const QString& tabela, const QStringList& campos, db::Transaction& t,
                                   const QStringList& valores);
    int SQL_Get_Max(const QString& tabela, const QString& campo, db::Transaction& t);
    double SQL_Get_Count(const QString& tabela, const QString& campo, const QString& condicao,
                         db::Transaction& t);
    bool SQL_Check_Campo_Duplicado(const QString& tabela, const QStringList& campos,
                                   const QStringList& valores, int chave, db::Transaction& t);
    bool SQL_Del(bool commit, const QString& tabela, int chave, QAction* comando, db::Transaction& t,
                 bool atualizaCombos, bool mostraMensagem);
    // Deletes the rows whose columns equal the values. False on a failure, with `erro` (when given)
    // set to the engine's text; the transaction is then rolled back.
    bool SQL_Del_Lixo(bool commit, const QString& tabela, const QStringList& campos,
                      const QStringList& valores, db::Transaction& t, QString* erro = nullptr);
    // Returns the number of rows changed (so a caller can refuse a change that missed its row).
    qint64 SQL_Up_Campo_Especifico(bool commit, const QString& tabela, const QString& campo,
                                   const QString& valor, int chave, db::Transaction& t);
    void SQL_Up_Foreign_Key(bool commit, const QString& tabela, const QString& campo, const QString& antigo,
                            const QString& novo, db::Transaction& t, const QString& condicao = {});

    // Opens a query, and once more when the first open fails.
    static void Abre_Com_Retentativa(db::Query& q);

protected:
    // Where the screens' notices go (an information box in the program).
    virtual void SQL_Mensagem(const QString& texto);
    // Reopens the lookup lists of a table after a deletion.
    virtual void SQL_Open_Combos(const QString& tabela);

private:
    db::Query& sharedQuery(db::Transaction& t);
    std::unique_ptr<db::Query> m_shared;
};
