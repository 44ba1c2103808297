#include "contacts/titular/acoes.h"

#include "contacts/fr_contatos.h"
#include "contacts/titular/titular.h"
#include "contacts/transacao.h"
#include "data/forms/widgets.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/modules.h"
#include "shell/copias/copias.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace titular {

namespace {

// The page's current contact, or 0 (with the reason shown) when there is none or several are marked.
int contatoAtual(TFrContatos* page) {
    if (!page || !page->Qy || !page->Qy->isOpen() || page->Qy->isEmpty() || page->ocupado()) return 0;
    if (shell::Avisa_Se(page->Grid->severalMarked(), QStringLiteral("Selecione um contato de cada vez."),
                        nullptr, shell::MessageKind::Informacao))
        return 0;
    return page->Qy->currentValue(QStringLiteral("COD_CONTATO")).toInt();
}

QString& pastaInicial() {
    static QString pasta = QDir::homePath();
    return pasta;
}

} // namespace

bool Dados_Do_Titular(TFrContatos* page) {
    const int contato = contatoAtual(page);
    if (contato <= 0) return false;
    QJsonObject d;
    try {
        contacts::emTransacao(DmDB()->Db, [&](db::Transaction& t) { d = dados(t, contato); });
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return false;
    }
    if (shell::Avisa_Se(d.isEmpty(), QStringLiteral("O contato não existe mais."), nullptr,
                        shell::MessageKind::Informacao))
        return false;

    QFileDialog dialogo(page->window(), QStringLiteral("Dados do Titular"), pastaInicial());
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilter(QStringLiteral("PDF e JSON (*.pdf)"));
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    dialogo.selectFile(QStringLiteral("dados_do_titular_%1.pdf").arg(contato));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
    QString pdf = dialogo.selectedFiles().constFirst();
    if (!pdf.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) pdf += QStringLiteral(".pdf");
    // The JSON goes beside the PDF, under the same name.
    const QString json = pdf.left(pdf.size() - 4) + QStringLiteral(".json");
    if (QFileInfo::exists(json) &&
        !shell::Confirmar(QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(json),
                          nullptr, shell::Padrao::Nao))
        return false;
    QString erro;
    if (!gravaPdf(pdf, d, &erro) || !gravaJson(json, d, &erro)) {
        shell::Avisa_Se(true, QStringLiteral("Não foi possível gravar os dados do titular.\r") + erro,
                        nullptr, shell::MessageKind::Erro);
        return false;
    }
    pastaInicial() = QFileInfo(pdf).absolutePath();
    shell::Avisa_Se(true,
                    QStringLiteral("Dados do titular gravados em:\r") + pdf + QStringLiteral("\r") + json,
                    nullptr, shell::MessageKind::Informacao);
    return true;
}

bool Excluir_E_Anonimizar(TFrContatos* page) {
    const int contato = contatoAtual(page);
    if (contato <= 0) return false;
    const QString nome = page->Qy->currentValue(QStringLiteral("NOME")).toString().trimmed();
    if (!shell::Confirmar(
            QStringLiteral(
                "O contato \"%1\" será excluído com seus telefones, categorias e consentimento, seus "
                "textos apagados antes. Fica apenas o registro de descadastro do seu e-mail, quando "
                "houver, para que não volte a receber e-mails.\r\rO que foi copiado antes não muda: "
                "as cópias de segurança da base de dados, os arquivos exportados, os \"Dados do "
                "Titular\" gravados, as listas de envio de e-mails e as impressões continuam com os "
                "dados dele, até que sejam apagados ou destruídos. Deseja continuar?")
                .arg(nome),
            nullptr, shell::Padrao::Nao))
        return false;
    if (!shell::Confirmar(
            QStringLiteral("Esta operação não pode ser desfeita. Você realmente deseja excluir e "
                           "anonimizar este contato?"),
            nullptr, shell::Padrao::Nao))
        return false;
    try {
        contacts::emTransacao(DmDB()->Db, [&](db::Transaction& t) { excluiEAnonimiza(t, contato); });
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, QStringLiteral("O contato não foi excluído.\r\r") + e.text(), nullptr,
                        shell::MessageKind::Erro);
        return false;
    }
    if (Modulos* m = Dm()) m->contexto.atualizaPagina();
    page->Atualiza_Lista();
    shell::Avisa_Se(true, QStringLiteral("Contato excluído e anonimizado."), nullptr,
                    shell::MessageKind::Informacao);
    // The engine leaves the former bytes in the file's free space: only a database rebuilt from
    // a copy is free of them, and the database it replaces is wiped, not kept.
    if (shell::Confirmar(
            QStringLiteral(
                "Os textos excluídos ainda podem ser lidos no arquivo da base de dados, até que ela "
                "seja refeita. Deseja refazê-la agora?\r\rÉ feita uma cópia de segurança, que é "
                "restaurada no lugar da base atual; a base atual é apagada. Nenhuma outra estação "
                "pode estar conectada, e o Listavo é fechado e aberto de novo."),
            nullptr))
        copias::copiaERestaura(page->window(),
                               QStringLiteral("Limpeza da base de dados depois de excluir e "
                                              "anonimizar um contato."),
                               true);
    return true;
}

} // namespace titular

namespace contacts {

void registerTitular() {
    addContactsPageExtension([](TFrContatos* page) {
        auto* botao = forms::botao("BtLGPD", QStringLiteral("LGPD"),
                                   QStringLiteral("Dados do titular e exclusão com anonimização (LGPD)"), page->GbOpcoes);
        botao->setMinimumWidth(70);
        auto* menu = new QMenu(page);
        menu->setObjectName(QStringLiteral("Popup_LGPD"));
        QAction* dados = menu->addAction(QStringLiteral("Dados do Titular"));
        dados->setObjectName(QStringLiteral("MiDados_Titular"));
        QAction* exclui = menu->addAction(QStringLiteral("Excluir e Anonimizar"));
        exclui->setObjectName(QStringLiteral("MiExcluir_Anonimizar"));
        QObject::connect(dados, &QAction::triggered, page, [page] { titular::Dados_Do_Titular(page); });
        QObject::connect(exclui, &QAction::triggered, page, [page] { titular::Excluir_E_Anonimizar(page); });
        botao->setMenu(menu);
        if (auto* linha = qobject_cast<QHBoxLayout*>(page->GbOpcoes->layout()))
            linha->insertWidget(linha->count() - 1, botao); // before the closing stretch
    });
}

} // namespace contacts
