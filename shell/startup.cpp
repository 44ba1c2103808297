#include "shell/startup.h"

#include "shell/modulos.h"

#include "data/db.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "shell/config_file.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/senha.h"
#include "shell/util.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

namespace shell {

static void loadTranslations(QApplication& app) {
    // The standard dialogs (file, colour, print) in Brazilian Portuguese.
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
    else
        delete qt;
}

// A logout, `kill` or Ctrl+C ends the program as "Sair" does: the open editor's changes rolled
// back, layouts and placement saved, the engine stopped, exit code 0. Before the main window is up
// there is nothing to save yet.
static void endOnSignal() {
    TFPrincipal* principal = FPrincipal();
    if (principal && principal->isVisible())
        principal->Encerra();
    else
        FUtil()->Encerrar_Programa();
}

int runMainProgram(QApplication& app, std::function<void(TFPrincipal&)> afterShow) {
    QObject::connect(platform::TerminationSignals::instance(), &platform::TerminationSignals::received, &app,
                     [](int) { endOnSignal(); });
    // 1. The start-up object comes first.
    TFUtil* util = FUtil();
    // 2. A second start only brings the first one forward.
    if (util->Nao_Abrir_2_Vezes()) return 0;
    // 3. The application's own title (the single-instance test used the default one).
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    loadTranslations(app);
    const QString programDir = QCoreApplication::applicationDirPath();
    const platform::StationFolders folders = platform::stationFolders();
    platform::useUserLockFolder(folders);
    db::useEmbeddedConfig(programDir);
    const StationPaths station = stationPaths();
    // An installed copy started by a user for the first time gets a database of the user's own.
    QString erro;
    if (!prepareOwnStation(station, db::loadLogin(station.loginFolder), &erro))
        shell::Avisa_Se(true, msgOwnStationFailed(erro), nullptr, shell::MessageKind::Erro);
    // 4. Data modules: the connection first (still closed), then the table families' modules.
    auto* dm = new TDmDB(station.loginFolder, &app);
    criaModulos(*dm, &app);
    // 5. The main window; every failing check has ended the process already.
    TFPrincipal::setAccessCheck(senha::Verifica_Senha_Acesso);
    auto* principal = new TFPrincipal;
    principal->setAttribute(Qt::WA_DeleteOnClose, false);
    // The writers search the visible page again through the window's hidden command.
    Dm()->contexto.atualizarListas = principal->Atualizar_Listas;
    if (!principal->Inicia()) return 0;
    principal->Mostra();
    if (afterShow) QTimer::singleShot(0, principal, [principal, afterShow] { afterShow(*principal); });
    return app.exec();
}

} // namespace shell
