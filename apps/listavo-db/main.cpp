// listavo-db: creates Listavo databases from the schema, optionally with demo contacts, and
// brings databases made by earlier versions up to it.
#include "data/conversao.h"
#include "data/criacao.h"
#include "data/schema.h"
#include "platform/platform.h"
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

static int usage(QTextStream& err) {
    err << "uso: listavo-db create <base de dados> [--demo N]\n"
           "     listavo-db upgrade <base de dados>\n"
           "  <base de dados>  caminho local (motor embutido) ou servidor:/caminho/base.fdb\n"
           "  --demo N         preenche com N contatos de demonstração\n"
           "  upgrade          acrescenta a uma base existente o que lhe falta do esquema atual, ou\n"
           "                   converte uma base feita por uma versão anterior (todas as estações\n"
           "                   fechadas; a base anterior fica guardada ao lado)\n";
    return 2;
}

// The folder of a database name ("servidor:/srv/dados/base.fdb" -> "/srv/dados").
static QString folderOf(const QString& name) {
    const QString path = db::nomeRemoto(name) ? name.mid(name.indexOf(':') + 1) : name;
    const int slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QStringLiteral(".");
}

// database.ini: beside the program in a build folder, in /etc/listavo when installed.
static QString loginFolder() {
    return QFile::decodeName(QByteArray::fromStdString(platform::stationFolders().login));
}

// The embedded engine as listavo uses it, so both share one database file the same way.
static void useStationEngine(const QString& programDir) {
    platform::useUserLockFolder(platform::stationFolders());
    db::useEmbeddedConfig(programDir);
}

int main(int argc, char** argv) {
    // Ctrl+C, a logout or `kill` wait for the current step, then the half-made database is
    // removed: held before any library starts a thread, so no thread takes them earlier.
    platform::holdTerminationSignals();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("upgrade")) {
        const QString programDir = QCoreApplication::applicationDirPath();
        useStationEngine(programDir);
        try {
            const db::Login login = db::loadLogin(loginFolder());
            db::Database database;
            database.databaseName = args[1];
            database.login = login;
            database.connect();
            const int versao = db::versaoDoEsquema(database);
            if (versao > db::Versao_Esquema) {
                err << "A base de dados " << args[1] << " tem o esquema " << versao
                    << ", mais novo que o desta versão do Listavo (" << db::Versao_Esquema
                    << "). Atualize o Listavo; nada foi alterado.\n";
                return 1;
            }
            if (versao == db::Versao_Esquema) {
                const QStringList feitas = db::upgradeDatabase(database);
                for (const QString& f : feitas)
                    out << f << "\n";
                if (feitas.isEmpty()) out << "A base de dados já está atualizada: " << args[1] << "\n";
                database.disconnect();
                return 0;
            }
            database.disconnect();
            // Made anew beside the old one and put in its place only when complete and checked.
            out << "Convertendo " << args[1] << " para o esquema " << db::Versao_Esquema
                << " (texto em UTF-8, busca sem maiúsculas e acentos)...\n";
            out.flush();
            db::Conversao conversao;
            conversao.relata = [&out](const QString& linha) {
                out << linha << "\n";
                out.flush();
            };
            conversao.parar = [] { return platform::pendingTerminationSignal() != 0; };
            conversao.substitui = [](const QString& nova, const QString& atual, const QString& guarda) {
                QString erro;
                if (!platform::replaceFileKeepingOld(nova, atual, guarda, &erro))
                    throw db::Error(
                        QStringLiteral("A base convertida não pôde tomar o lugar da anterior (%1).")
                            .arg(erro));
            };
            for (const QString& f : db::converteBase(args[1], login, conversao))
                out << f << "\n";
        } catch (const db::Error& e) {
            err << e.text() << "\n";
            const int signo = platform::pendingTerminationSignal();
            return signo ? 128 + signo : 1;
        }
        return 0;
    }
    if (args.size() < 2 || args[0] != QLatin1String("create")) return usage(err);
    int demo = 0;
    if (args.size() == 4 && args[2] == QLatin1String("--demo")) {
        bool ok = false;
        demo = args[3].toInt(&ok);
        if (!ok || demo < 0) return usage(err);
    } else if (args.size() != 2) {
        return usage(err);
    }
    const QString name = args[1];
    const QString programDir = QCoreApplication::applicationDirPath();
    useStationEngine(programDir);
    const auto interrupted = [] { return platform::pendingTerminationSignal() != 0; };
    db::Database database;
    // Made under a temporary name and renamed when complete: a run that fails or dies midway
    // leaves nothing under the name the programs open.
    if (!db::nomeRemoto(name) && QFileInfo::exists(name)) {
        err << "O arquivo " << name << " já existe; nada foi alterado.\n";
        return 1;
    }
    const QString provisorio = db::nomeProvisorio(name);
    try {
        db::createDatabase(database, provisorio, db::loadLogin(loginFolder()));
        if (interrupted()) throw db::Error(QStringLiteral("Interrompido."));
        out << "Esquema criado em " << provisorio << "\n";
        out.flush();
        if (demo > 0) {
            QElapsedTimer timer;
            timer.start();
            db::fillDemo(database, demo, 2011, interrupted);
            out << demo << " contatos de demonstração incluídos em " << timer.elapsed() / 1000.0 << " s\n";
        }
        if (interrupted()) throw db::Error(QStringLiteral("Interrompido."));
        database.disconnect();
        if (provisorio != name) {
            // The engine lets go of the file before it changes its name.
            db::shutdownEngine();
            if (interrupted()) throw db::Error(QStringLiteral("Interrompido."));
            db::poeNoLugar(provisorio, name);
        }
        out << "Base de dados criada: " << name << "\n";
    } catch (const db::Error& e) {
        err << e.text() << "\n";
        if (e.text().contains(QLatin1String("Permission denied"))) {
            err << "A pasta " << folderOf(name)
                << " precisa pertencer ao usuário do serviço Firebird (firebird) ou permitir que ele "
                   "escreva nela; por exemplo: chown firebird:firebird "
                << folderOf(name) << " (veja docs/database.md).\n";
        }
        // Whatever was made of the database goes: a half-made one would look usable.
        if (database.connected()) {
            try {
                database.drop();
                err << "A base de dados incompleta foi removida: " << provisorio << "\n";
            } catch (const db::Error& d) {
                err << "A base de dados incompleta não pôde ser removida (" << d.text() << "): " << provisorio
                    << "\n";
            }
        } else if (provisorio != name && QFileInfo::exists(provisorio)) {
            if (QFile::remove(provisorio))
                err << "A base de dados incompleta foi removida: " << provisorio << "\n";
            else
                err << "A base de dados incompleta não pôde ser removida: " << provisorio << "\n";
        }
        const int signo = platform::pendingTerminationSignal();
        return signo ? 128 + signo : 1;
    }
    return 0;
}
