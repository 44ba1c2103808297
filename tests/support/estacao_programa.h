#pragma once
// One station for a test that runs a copy of a test program of the real start-up, each start in a
// process of its own: a folder with the program, its database.ini and config.ini, a data folder
// for the database, a folder of copies (none made at start, so that only what the test does makes
// them) and the file every run appends its lines to (LISTAVO_TESTE_SAIDA; a restarted program has
// no standard output of the test's). Lines: "SHOWN\t<pid>", "MSG\t<kind>\t<text, CR as \r>", ...
// Users link listavo_copias_dados.
#include "data/copias/copias.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

namespace testprog {

struct EstacaoDePrograma {
    QTemporaryDir dir;
    QString program, data, copias, saida;

    // `programa`: the test program's file; `prefixo`: the start of the copy's name.
    EstacaoDePrograma(const QString& programa, const QString& prefixo) {
        // A name of its own keeps its single-instance lock apart from every other run.
        program = dir.filePath(prefixo + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8,
                                                                  16, QLatin1Char('0')));
        data = dir.filePath("dados");
        copias = dir.filePath("copias");
        saida = dir.filePath("saida.txt");
        QDir().mkpath(data);
        QFile::copy(programa, program);
        QFile::setPermissions(program, QFile::permissions(programa));
        QFile::copy(qEnvironmentVariable("LISTAVO_BIN") + "/database.ini", dir.filePath("database.ini"));
        QFile f(dir.filePath("config.ini"));
        f.open(QIODevice::WriteOnly);
        f.write((base() + "\r\n" + data + "/\r\n").toLocal8Bit());
        copias::Ajustes a;
        a.pasta = copias;
        a.automatica = copias::Automatica::Desligada;
        copias::gravaAjustes(salvo("copias.ini"), a);
    }
    QString base() const { return data + "/base.fdb"; }
    QString salvo(const QString& nome) const {
        return data + "/Listavo_" + QSysInfo::machineHostName().toLower() + "_" + nome;
    }
    // The lines of every run of the program so far (the restarted ones too).
    QStringList linhas() const {
        QFile f(saida);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QStringList mensagens(int tipo) const {
        QStringList m;
        for (const QString& l : linhas())
            if (l.startsWith(QStringLiteral("MSG\t%1\t").arg(tipo))) m << l.section('\t', 2);
        return m;
    }
    int inicios() const { return int(linhas().filter(QRegularExpression("^SHOWN\t")).size()); }

    // Runs the program until it ends (its restarted copies run on by themselves); its exit code,
    // or -1 when it crashed or did not end within three minutes. A start without arguments closes
    // once shown (LISTAVO_TESTE_FECHAR). `runtime`: the folder of the programs' channels.
    int roda(const QStringList& args, const QString& runtime) const {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LISTAVO_TESTE_SAIDA", saida);
        env.insert("LISTAVO_TESTE_FECHAR", "1");
        env.insert("XDG_RUNTIME_DIR", runtime);
        p.setProcessEnvironment(env);
        // A restarted program keeps the standard output it was given: not a pipe that closes here.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

} // namespace testprog
