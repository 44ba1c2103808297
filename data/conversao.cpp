#include "data/conversao.h"

#include "data/criacao.h"
#include "data/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>

#include <cstring>

namespace db {

namespace {

// Rows between commits and between looks at the clock for a progress line.
constexpr int Lote = 20000;
constexpr qint64 Intervalo_Relato_Ms = 2000;

// The first column of every row of `sql`, trimmed (the catalogue pads names with blanks).
QStringList primeiraColuna(Transaction& t, const QString& sql, const QString& tabela = {}) {
    Query q(t, sql);
    if (!tabela.isEmpty()) q.bind(QStringLiteral("tabela"), tabela);
    q.open();
    QStringList r;
    while (q.next())
        r << q.value(0).toString().trimmed();
    q.close();
    return r;
}

QStringList colunas(Transaction& t, const QString& tabela) {
    return primeiraColuna(
        t,
        QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name "
                       "= :tabela order by rdb$field_position"),
        tabela);
}

// A checksum of a value (FNV-1a over its type and its bytes as the program reads it): equal
// texts in both databases, decoded from Windows-1252 on one side and UTF-8 on the other, give
// the same sum; a character lost or changed does not.
void soma(quint64& h, const void* dados, size_t n) {
    const auto* p = static_cast<const unsigned char*>(dados);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

quint64 somaDaLinha(const Query& q, int campos) {
    quint64 h = 14695981039346656037ull;
    for (int i = 0; i < campos; ++i) {
        const QVariant v = q.value(i);
        // An empty text and no text are one to the program (the consent text, empty, is kept as
        // null by the new schema).
        const bool nada = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        const unsigned char tipo = nada ? 0xFF : static_cast<unsigned char>(v.typeId());
        soma(h, &tipo, 1);
        if (nada) continue;
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QByteArray b = v.toString().toUtf8();
            soma(h, b.constData(), size_t(b.size()));
            break;
        }
        case QMetaType::QDate: {
            const qint64 d = v.toDate().toJulianDay();
            soma(h, &d, sizeof d);
            break;
        }
        case QMetaType::QDateTime: {
            const qint64 d = v.toDateTime().toMSecsSinceEpoch();
            soma(h, &d, sizeof d);
            break;
        }
        case QMetaType::Double: {
            const double d = v.toDouble();
            soma(h, &d, sizeof d);
            break;
        }
        default: {
            const qint64 n = v.toLongLong();
            soma(h, &n, sizeof n);
        }
        }
    }
    return h;
}

// What a table holds: its rows and the sum of their checksums (in any order).
struct Conteudo {
    qint64 linhas = 0;
    quint64 soma = 0;
    bool operator==(const Conteudo& o) const { return linhas == o.linhas && soma == o.soma; }
};

QString placeholders(int n) {
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral(":c%1").arg(i);
    return p.join(QStringLiteral(", "));
}

// The tables of a database (views aside).
QStringList tabelasDe(Transaction& t) {
    return primeiraColuna(t, QStringLiteral("select rdb$relation_name from rdb$relations where "
                                            "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                            "order by rdb$relation_name"));
}

// The tables of the new database in an order their rows can go in: a table after those its
// foreign keys refer to (whatever the schema holds, the tables other changes added too).
QStringList emOrdemDeCarga(Transaction& t) {
    QStringList faltam = tabelasDe(t);
    QMultiHash<QString, QString> maes;
    {
        Query q(t, QStringLiteral(
                       "select rc.rdb$relation_name, pk.rdb$relation_name from rdb$relation_constraints rc "
                       "join rdb$ref_constraints r on r.rdb$constraint_name = rc.rdb$constraint_name "
                       "join rdb$relation_constraints pk on pk.rdb$constraint_name = r.rdb$const_name_uq "
                       "where rc.rdb$constraint_type = 'FOREIGN KEY'"));
        q.open();
        while (q.next()) {
            const QString filha = q.value(0).toString().trimmed(), mae = q.value(1).toString().trimmed();
            if (filha != mae) maes.insert(filha, mae);
        }
    }
    QStringList ordem;
    while (!faltam.isEmpty()) {
        qsizetype pronta = -1;
        for (qsizetype i = 0; i < faltam.size() && pronta < 0; ++i) {
            bool livre = true;
            for (const QString& m : maes.values(faltam[i]))
                livre = livre && !faltam.contains(m);
            if (livre) pronta = i;
        }
        if (pronta < 0) pronta = 0; // a cycle: taken as it comes (the engine then says which row)
        ordem << faltam.takeAt(pronta);
    }
    return ordem;
}

// Refuses, before anything is touched, a database that holds what this conversion would not
// carry over: a table, view, trigger, procedure, function or generator the new schema lacks.
void confereObjetos(Transaction& antiga, Transaction& nova) {
    struct Tipo {
        const char* consulta;
        const char* nome;
    };
    static const Tipo Tipos[] = {
        {"select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0",
         "a tabela ou visão"},
        {"select rdb$trigger_name from rdb$triggers where coalesce(rdb$system_flag, 0) = 0", "o gatilho"},
        {"select rdb$procedure_name from rdb$procedures where coalesce(rdb$system_flag, 0) = 0",
         "o procedimento"},
        {"select rdb$function_name from rdb$functions where coalesce(rdb$system_flag, 0) = 0", "a função"},
        {"select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0",
         "o gerador"}};
    QStringList estranhos;
    for (const Tipo& tipo : Tipos) {
        const QString sql = QString::fromLatin1(tipo.consulta);
        const QStringList daqui = primeiraColuna(nova, sql);
        for (const QString& n : primeiraColuna(antiga, sql))
            if (!daqui.contains(n)) estranhos << QString::fromUtf8(tipo.nome) + QLatin1Char(' ') + n;
    }
    if (!estranhos.isEmpty())
        throw Error(
            QStringLiteral("A base de dados tem %1, que esta versão não conhece e não levaria para a base "
                           "convertida. Nada foi alterado.")
                .arg(estranhos.join(QStringLiteral(", "))));
}

// A connection to a database made before the schema's version 2: its text read as Windows-1252.
void daVersaoAnterior(Database& d, const QString& nome, const Login& login) {
    d.databaseName = nome;
    d.login = login;
    d.codificacao = Database::Codificacao::Windows1252;
}

} // namespace

QStringList converteBase(const QString& nome, const Login& login, const Conversao& c) {
    if (nomeRemoto(nome))
        throw Error(
            QStringLiteral("A base de dados %1 está num servidor, onde esta conversão não pode trocar o "
                           "arquivo. Rode-a no próprio servidor, com o caminho local do arquivo "
                           "(listavo-db upgrade /caminho/base.fdb), com o Listavo fechado em todas as "
                           "estações.")
                .arg(nome));
    if (!QFileInfo::exists(nome)) throw Error(QStringLiteral("O arquivo %1 não existe.").arg(nome));
    const auto relata = [&](const QString& l) {
        if (c.relata) c.relata(l);
    };
    const auto interrompido = [&] { return c.parar && c.parar(); };

    // Nobody else works on the old database while it is read: its last rows are the ones copied.
    Database antiga;
    daVersaoAnterior(antiga, nome, login);
    try {
        antiga.shutDownForOneUser();
    } catch (const Error& e) {
        throw Error(
            QStringLiteral("A base de dados %1 está em uso (%2). Feche o Listavo em todas as estações e "
                           "rode a conversão de novo; nada foi alterado.")
                .arg(nome, e.text().simplified()));
    }
    const QString provisoria = nomeProvisorio(nome);
    Database nova;
    bool posta = false;
    QStringList feito;
    try {
        antiga.paginasCache = 4096;
        antiga.connect();
        Transaction ta(antiga);

        // The new database writes without waiting for the disk while it is filled, and waits once
        // it is complete.
        nova.paginasCache = 16384;
        nova.escritaForcada = 0;
        createDatabase(nova, provisoria, login);
        Transaction tn(nova);
        confereObjetos(ta, tn);
        relata(QStringLiteral("Esquema novo criado em %1").arg(provisoria));
        const QStringList tabelas = emOrdemDeCarga(tn);
        const QStringList daAntiga = tabelasDe(ta);
        // The schema's own rows (types of telephone, the settings, the labels' samples) give way to
        // the old database's: taken out before any is copied, the referring tables first.
        for (qsizetype i = tabelas.size() - 1; i >= 0; --i) {
            if (!daAntiga.contains(tabelas[i])) continue; // made before the table was: it keeps its own
            Query(tn, QStringLiteral("delete from ") + tabelas[i]).exec();
            tn.commit();
        }

        // The indexes that no constraint needs are made once the rows are in (a sort of each), rather
        // than grown a row at a time (a random page read and write per row and index).
        const QStringList indices = primeiraColuna(
            tn, QStringLiteral(
                    "select i.rdb$index_name from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0 "
                    "and coalesce(i.rdb$index_inactive, 0) = 0 and not exists (select 1 from "
                    "rdb$relation_constraints rc where rc.rdb$index_name = i.rdb$index_name)"));
        for (const QString& i : indices) {
            Query(tn, QStringLiteral("alter index %1 inactive").arg(i)).exec();
            tn.commit();
        }

        QElapsedTimer relogio;
        relogio.start();
        qint64 ultimoRelato = 0;
        for (const QString& tabela : tabelas) {
            if (!daAntiga.contains(tabela)) continue;
            const QStringList deLa = colunas(ta, tabela);
            const QStringList daqui = colunas(tn, tabela);
            for (const QString& col : deLa)
                if (!daqui.contains(col))
                    throw Error(
                        QStringLiteral("A coluna %1.%2 da base de dados não existe nesta versão; nada foi "
                                       "alterado.")
                            .arg(tabela, col));
            qint64 total = 0;
            {
                Query n(ta, QStringLiteral("select count(*) from ") + tabela);
                n.open();
                n.next();
                total = n.value(0).toLongLong();
            }

            const QString lista = deLa.join(QStringLiteral(", "));
            Query le(ta, QStringLiteral("select ") + lista + QStringLiteral(" from ") + tabela);
            Query grava(tn, QStringLiteral("insert into ") + tabela + QStringLiteral(" (") + lista +
                                QStringLiteral(") values (") + placeholders(int(deLa.size())) +
                                QLatin1Char(')'));
            QStringList params;
            for (int i = 0; i < deLa.size(); ++i)
                params << QStringLiteral("c%1").arg(i);
            Conteudo lido;
            le.open();
            while (le.next()) {
                for (int i = 0; i < deLa.size(); ++i)
                    grava.bind(params[i], le.value(i));
                grava.exec();
                lido.soma += somaDaLinha(le, int(deLa.size()));
                ++lido.linhas;
                if (lido.linhas % Lote == 0) {
                    tn.commit();
                    if (interrompido()) throw Error(QStringLiteral("Interrompido."));
                    if (relogio.elapsed() - ultimoRelato >= Intervalo_Relato_Ms) {
                        ultimoRelato = relogio.elapsed();
                        relata(QStringLiteral("%1: %2 de %3 linhas").arg(tabela).arg(lido.linhas).arg(total));
                    }
                }
            }
            le.close();
            tn.commit();
            if (interrompido()) throw Error(QStringLiteral("Interrompido."));

            // Checked against the old table: every row, every value.
            Conteudo gravado;
            {
                Query confere(tn, QStringLiteral("select ") + lista + QStringLiteral(" from ") + tabela);
                confere.open();
                while (confere.next()) {
                    gravado.soma += somaDaLinha(confere, int(deLa.size()));
                    ++gravado.linhas;
                }
            }
            tn.commit();
            if (!(gravado == lido) || lido.linhas != total)
                throw Error(QStringLiteral(
                                "A tabela %1 convertida não confere com a original (%2 linhas lidas de %3, "
                                "%4 gravadas); nada foi alterado.")
                                .arg(tabela)
                                .arg(lido.linhas)
                                .arg(total)
                                .arg(gravado.linhas));
            relata(QStringLiteral("%1: %2 linhas convertidas e conferidas (%3 s)")
                       .arg(tabela)
                       .arg(lido.linhas)
                       .arg(relogio.elapsed() / 1000.0, 0, 'f', 1));
        }
        for (const QString& i : indices) {
            if (interrompido()) throw Error(QStringLiteral("Interrompido."));
            Query(tn, QStringLiteral("alter index %1 active").arg(i)).exec();
            tn.commit();
            relata(QStringLiteral("Índice %1 refeito").arg(i));
        }
        // The settings row of the schema's version is the new database's own.
        Query(tn, QStringLiteral("update or insert into opcoes (cod_opcao, valor) values (2, '%1') matching "
                                 "(cod_opcao)")
                      .arg(Versao_Esquema))
            .exec();
        // Each generator goes on from where it was, so new keys stay above every existing one.
        const QStringList geradores = primeiraColuna(
            ta, QStringLiteral(
                    "select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0"));
        for (const QString& g : geradores) {
            Query v(ta, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(g));
            v.open();
            v.next();
            const qint64 valor = v.value(0).toLongLong();
            v.close();
            Query(tn, QStringLiteral("set generator %1 to %2").arg(g).arg(valor)).exec();
        }
        tn.commit();
        // Every key made: a contact without one would be found by no search.
        {
            Query semChave(tn, QStringLiteral("select count(*) from contatos where nome_busca is null"));
            semChave.open();
            semChave.next();
            if (semChave.value(0).toLongLong() != 0)
                throw Error(
                    QStringLiteral("Há contatos sem chave de busca na base convertida; nada foi alterado."));
        }
        tn.commit();
        ta.commit();
        antiga.disconnect();
        nova.disconnect();
        // From now on its writes wait for the disk, as every database's do.
        nova.escritaForcada = 1;
        nova.paginasCache = 0;
        nova.connect();
        nova.disconnect();

        if (interrompido()) throw Error(QStringLiteral("Interrompido."));
        const QString guarda = nomeAoLado(nome, QStringLiteral("antes-da-conversao"));
        c.substitui(provisoria, nome, guarda);
        posta = true;
        // The old file, kept, is opened to all again (for someone who wants to look back).
        Database velha;
        daVersaoAnterior(velha, guarda, login);
        try {
            velha.bringOnline();
        } catch (const Error&) {
        }
        feito << QStringLiteral("Base de dados convertida: %1 (%2 s)")
                     .arg(nome)
                     .arg(relogio.elapsed() / 1000.0, 0, 'f', 1)
              << QStringLiteral("A base de dados anterior ficou em %1").arg(guarda);
        return feito;
    } catch (...) {
        if (!posta) {
            try {
                if (antiga.connected()) antiga.disconnect();
            } catch (const Error&) {
            }
            try {
                if (!nova.connected() && QFileInfo::exists(provisoria)) nova.connect();
                if (nova.connected()) nova.drop();
            } catch (const Error&) {
                QFile::remove(provisoria);
            }
            try {
                antiga.bringOnline();
            } catch (const Error&) {
            }
        }
        throw;
    }
}

} // namespace db
