// "config_mail.ini" as the sending run reads it (lines, the protected password of line 6) and as
// the runner reads its pace lines.
#include "arquivo.h"
#include "runner/queue_run.h"
#include "sender/envio.h"
#include "sender/senha.h"
#include "sender/settings.h"

#include <QFileInfo>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool chave = [] {
        // A key folder of its own, so that no real key is read or made.
        static QTemporaryDir dir;
        qputenv("LISTAVO_KEY_DIR", dir.path().toLocal8Bit());
        return true;
    }();
    (void)chave;
    const QString arquivo = arquivoDaEntrada(data, size, "config_mail.ini");
    sender::Envio envio(QFileInfo(arquivo).path().toStdString(), {});
    envio.Carrega();
    if (envio.LsConfig_Email.size() >= 6) sender::unprotect(envio.LsConfig_Email[5]);
    QStringList linhas;
    for (const std::string& l : envio.LsConfig_Email)
        linhas << QString::fromStdString(l);
    runner::ritmoDasLinhas(linhas);
    if (linhas.size() >= 6) sender::unprotectPassword(linhas[5]);
    return 0;
}
