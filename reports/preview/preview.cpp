#include "reports/preview/preview.h"

#include "shell/messages.h"
#include "shell/util.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <cstdio>

namespace reports::preview {

bool Salva_PDF(QPrinter& printer, const Render& render, const QString& arquivo, QString* erro) {
    const QString temporario = arquivo + QStringLiteral(".parcial");
    const QPrinter::OutputFormat formato = printer.outputFormat();
    const QString nomeAntigo = printer.outputFileName();
    const QString impressora = printer.printerName();
    QFile::remove(temporario);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporario);
    render(&printer);
    // Back to where the preview prints.
    printer.setOutputFileName(nomeAntigo);
    if (formato == QPrinter::NativeFormat) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!impressora.isEmpty()) printer.setPrinterName(impressora);
    }
    if (QFileInfo(temporario).size() <= 0) {
        QFile::remove(temporario);
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo);
        return false;
    }
    return Poe_No_Lugar(temporario, arquivo, erro);
}

bool Poe_No_Lugar(const QString& temporario, const QString& arquivo, QString* erro) {
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(arquivo).constData()) != 0) {
        QFile::remove(temporario);
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo);
        return false;
    }
    return true;
}

void Abre_Preview(QPrinter& printer, const Render& render, const QString& titulo, QWidget* parent,
                  const Planilha& planilha) {
    QPrintPreviewDialog dialogo(&printer, parent);
    dialogo.setObjectName(QStringLiteral("FPreview"));
    dialogo.setWindowTitle(titulo);
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                     [&render](QPrinter* p) { render(p); });
    // "Fit page" is the dialog's own action; triggering it keeps its buttons in step.
    if (auto* ajustar = dialogo.findChild<QAction*>(QStringLiteral("fitPageAction")))
        ajustar->trigger();
    else if (auto* vista = dialogo.findChild<QPrintPreviewWidget*>())
        vista->setZoomMode(QPrintPreviewWidget::FitInView);
    if (auto* barra = dialogo.findChild<QToolBar*>()) {
        barra->addSeparator();
        QAction* pdf = barra->addAction(QStringLiteral("Salvar PDF"));
        pdf->setObjectName(QStringLiteral("AcSalvar_PDF"));
        pdf->setToolTip(QStringLiteral("Salvar a listagem em um arquivo PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialogo, [&] {
            QString arquivo = QFileDialog::getSaveFileName(&dialogo, QStringLiteral("Salvar PDF"), QString(),
                                                           QStringLiteral("Arquivos PDF (*.pdf)"));
            if (arquivo.isEmpty()) return;
            if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                arquivo += QStringLiteral(".pdf");
            QString erro;
            if (!Salva_PDF(printer, render, arquivo, &erro))
                FUtil()->Avisa_Se(true, erro, nullptr, shell::Erro);
        });
        if (planilha) {
            QAction* xlsx = barra->addAction(QStringLiteral("Salvar Planilha"));
            xlsx->setObjectName(QStringLiteral("AcSalvar_Planilha"));
            xlsx->setToolTip(QStringLiteral("Salvar a listagem em uma planilha do Excel"));
            QObject::connect(xlsx, &QAction::triggered, &dialogo, [&] {
                QString arquivo = QFileDialog::getSaveFileName(&dialogo, QStringLiteral("Salvar Planilha"), QString(),
                                                               QStringLiteral("Planilhas do Excel (*.xlsx)"));
                if (arquivo.isEmpty()) return;
                if (!arquivo.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
                    arquivo += QStringLiteral(".xlsx");
                QString erro;
                if (!planilha(arquivo, &erro)) FUtil()->Avisa_Se(true, erro, nullptr, shell::Erro);
            });
        }
    }
    dialogo.setWindowState(dialogo.windowState() | Qt::WindowMaximized);
    dialogo.exec();
}

} // namespace reports::preview
