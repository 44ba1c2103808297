// The main program's real start-up with the contacts page, "LGPD" and the backup copies, every
// message printed and every question answered "Sim". "--anonimiza <nome>" runs "Excluir e
// Anonimizar" on that contact once the window shows (and so the rebuild it offers, which restarts
// the program); without arguments the program closes once shown. Lines: "SHOWN\t<pid>",
// "MSG\t<kind>\t<text with CR as \r>", also appended to the file LISTAVO_TESTE_SAIDA names (the
// restarted program has no standard output of the test's).
#include "contacts/fr_contatos.h"
#include "contacts/titular/acoes.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "shell/application.h"
#include "shell/copias/copias.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/startup.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

static void say(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    QFile f(qEnvironmentVariable("LISTAVO_TESTE_SAIDA"));
    if (f.open(QIODevice::Append)) f.write(bytes);
}

int main(int argc, char** argv) {
    shell::Application app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--anonimiza"));
    const QString nome = i > 0 ? args.value(i + 1) : QString();
    shell::testing::setMessageResponder([](const shell::ShownMessage& m) {
        QString text = m.text;
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        say(QStringLiteral("MSG\t%1\t%2").arg(int(m.kind)).arg(text));
        return true;
    });
    contacts::registerPages();
    contacts::registerTitular();
    copias::registerCopias();
    return shell::runMainProgram(app, [nome](TFPrincipal& w) {
        say(QStringLiteral("SHOWN\t%1").arg(QCoreApplication::applicationPid()));
        if (nome.isEmpty()) {
            QTimer::singleShot(0, &w, [&w] { w.close(); });
            return;
        }
        QTimer::singleShot(0, &w, [&w, nome] {
            auto* pagina = w.findChild<TFrContatos*>();
            if (!pagina) {
                say(QStringLiteral("ERRO\tsem a página de contatos"));
                w.close();
                return;
            }
            pagina->EdNome->setText(nome);
            pagina->Atualiza_Lista();
            pagina->Grid->goToRow(0);
            say(QStringLiteral("ATUAL\t%1").arg(pagina->Qy->currentValue(QStringLiteral("NOME")).toString()));
            // The command, then the rebuild it offers: the program restarts; were it refused, it
            // closes here.
            pagina->findChild<QAction*>(QStringLiteral("MiExcluir_Anonimizar"))->trigger();
            w.close();
        });
    });
}
