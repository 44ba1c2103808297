// The e-mail editor's document file as "Abrir" reads it (HTML, or RTF known by its first bytes),
// then what "Enviar Email" makes of it: the copy with the fields, exported into a spool's message
// folder (HTML with its pictures, text, the references rewritten); and what "Salvar" writes.
#include "arquivo.h"
#include "compose/editor/campos.h"
#include "compose/editor/documento.h"
#include "compose/spool.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char nome[] = "fuzz_documento";
    static char* argv[] = {nome, nullptr};
    static const QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static QTemporaryDir pasta;
    const QString spoolDir = pasta.filePath(QStringLiteral("envio/"));
    // Gone before each send, so that the writer finds no earlier message folder to move to the
    // trash.
    QDir(spool::messageFolder(spoolDir)).removeRecursively();
    spool::CreatePath(spoolDir);

    QTextDocument doc;
    if (!compose::openDocument(doc, arquivoDaEntrada(data, size, "entrada.htm"), nullptr)) return 0;
    const std::unique_ptr<QTextDocument> copia = compose::documentoComCampos(doc);
    compose::DocumentoEmail exportacao(*copia);
    spool::Mensagem m;
    m.destinatarios = {QStringLiteral("ana@listavo.test")};
    m.assunto = QStringLiteral("Assunto");
    spool::Salvar_Email(spoolDir, m, exportacao, nullptr);
    compose::saveDocument(doc, pasta.filePath(QStringLiteral("salvo.htm")), nullptr);
    return 0;
}
